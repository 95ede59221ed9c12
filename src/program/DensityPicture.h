#pragma once

// --render density: the picture of --export, or the frames of --record, as the density of many points of
// the attractor, seen by the camera the curve's picture takes, so that both
// frame the attractor alike.

#include <optional>
#include <string>

#include "program/CommandLine.h"
#include "simulation/Trajectory.h"

// Why a density picture of the line's size cannot be made here, naming the
// size: its histogram and picture need more memory than the machine has
// free. None when it fits (or the free memory cannot be read).
std::optional<std::string> DensityMemoryRefusal(const TCommandLine& line);

// Accumulates line.Density.Points points and writes line.PictureFile; the
// trajectory gives the system and the framing. Progress goes to the standard
// error when that is a terminal. Raises EInOutError for a file that cannot be
// written (nothing is then written) and EInvalidArgument when no point falls
// in the picture (the trajectories left every bound, or the camera looks
// elsewhere): a picture of nothing is not written either.
void MakeDensityPicture(const TCommandLine& line, const TTrajectoryResult& trajectories);

// --render density --record: each frame accumulates line.Density.Points
// points seen by the camera of that tick of the animation (the camera turns
// as the curve's recording turns it), and the frames are written as the
// recording's name asks. The same options give the same bytes whatever the
// number of threads. Raises as MakeDensityPicture does, and nothing is
// written then.
void MakeDensityRecording(const TCommandLine& line, const TTrajectoryResult& trajectories);
