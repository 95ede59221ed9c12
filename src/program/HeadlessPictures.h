#pragma once

// --export and --record: the window's start scene drawn without a window or a
// display, through the same painter and off-screen road as the window's
// "Export as bitmap..." and GIF recording.

#include <cstdint>
#include <stdexcept>

#include "program/CommandLine.h"
#include "simulation/Trajectory.h"
#include "view3d/SceneView.h"

// The scene the windowless pictures show: the system framed as the window
// first shows it, seen by the line's camera (a document's, else the
// framing's at the window's start angles). Its point-set callback is not set.
struct THeadlessView {
    TSceneView3D Scene;
    TExplorationCamera Camera;
};
THeadlessView HeadlessView(const TCommandLine& line, const TTrajectoryResult& trajectories);

class THeadlessRenderer;

// What a recording may hold: VORTIQ_RECORDING_MEMORY_MB when set, else nine
// tenths of the memory available when it starts; 0 when neither is known.
std::uint64_t RecordingMemoryLimit();

// Stops a recording once the process has grown by more than the limit since
// the watchdog was made, so that a recording too long for the machine ends
// with a message (std::runtime_error) instead of the system's out-of-memory
// killer. A limit of 0 never stops it.
class TRecordingWatchdog {
public:
    explicit TRecordingWatchdog(std::uint64_t limit);
    void Check(int frames, int total) const;

private:
    std::uint64_t m_limit;
    std::uint64_t m_start;
};

// A picture size the machine cannot render: a usage error of the command line.
class EPictureSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Before any work: raises the error of a --record target that cannot be
// written (EInOutError naming it): a file that cannot be replaced, or a
// folder of PNG frames that exists already or has no parent folder.
void CheckRecordingTarget(const std::string& recordingFile);

// Before any work: refuses a picture or recording larger than OpenGL renders
// here (EPictureSizeError) and a recording whose every
// frame needs more memory than it may hold (std::runtime_error); states on
// the standard error the bound a long recording runs against.
void CheckHeadlessPictures(const TCommandLine& line, THeadlessRenderer& renderer);

// Writes line.PictureFile and/or line.RecordingFile from the first trajectory.
// Raises the error of the step that failed (EInOutError for a file or for no
// OpenGL context, EInvalidArgument for a size OpenGL cannot render).
void MakeHeadlessPictures(const TCommandLine& line, TTrajectoryResult& trajectories, THeadlessRenderer& renderer);
