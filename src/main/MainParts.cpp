/*
 * Both special members are defined here, where the included headers complete the types the
 * unique_ptr members destroy.
 */
#include "main/MainParts.h"

#include "main/ExplorationFiles.h"
#include "main/FileDialogs.h"
#include "main/ImageCommands.h"
#include "main/WindowScene.h"
#include "main/MainActions.h"
#include "main/RecordingSession.h"
#include "main/WindowSettings.h"
#include "session/BackgroundExecutor.h"

TMainParts::TMainParts() = default;
TMainParts::~TMainParts() = default;
