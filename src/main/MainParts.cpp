#include "main/MainParts.h"

#include "main/MainActions.h"
#include "main/RecordingSession.h"
#include "session/BackgroundExecutor.h"

TMainParts::TMainParts() = default;
TMainParts::~TMainParts() = default;
