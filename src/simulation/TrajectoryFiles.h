#pragma once

// Saving computed trajectories.
//
// A name ending in ".csv" (any case) gets comma-separated values: the header
// "t,x,y,z,speed" and one row per stored point, where t is the point's grid
// time and speed is |f(t, x, y, z)| at that point. With more than one
// trajectory a leading column "trajectory" numbers them from 0, the rows of
// each trajectory in turn.
//
// Any other name gets the point-set data file of the first trajectory with
// 10-byte reals, byte for byte the file "Save Numira set..." writes.
//
// The file appears complete or not at all; EInOutError names it when it
// cannot be written, and an existing file of that name is then left as it was.

#include <string>

#include "simulation/Trajectory.h"

bool IsCsvFileName(const std::string& fileName);
void SaveTrajectoryData(const TTrajectoryResult& result, const std::string& fileName);
