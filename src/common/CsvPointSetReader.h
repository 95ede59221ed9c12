#pragma once

// Reads points from comma-separated values: a header line naming the columns,
// then one point per line.
//
//   TCsvPointSets csv = LoadCsvPointSets("points.csv", Lorenz::SpeedColour);
//   const TNuSet& curve = csv.Trajectories[0].Points;   // (x, y, z, colour)
//
// Columns x, y and z are needed; t, speed and trajectory are optional; names
// in any order and case, other columns are read over. Numbers use '.' as the
// decimal separator whatever the locale and are read as the nearest 80-bit
// value, so a file of 21-significant-digit values reads back bit for bit.
// Lines end in "\n" or "\r\n"; blank lines are passed over.
//
// With a trajectory column (whole numbers from 0) the points are grouped by
// it, in ascending order of the number; the rows of one trajectory keep their
// order. Without it, all points form trajectory 0.
//
// A point's colour is speedColour(speed) when the file has a speed column and
// a colouring is given, otherwise white ($FFFFFF).
//
// Anything else raises EInOutError "Cannot open "<name>": …": a missing
// header or x, y, z column, a column named twice, a line with another field
// count than the header ("line 7 has 4 fields; the header names 5") or a field
// that is not a number ("line 7, column 3 (y): "1,5" is not a number"), no
// points, more than kMaxPointsOpened points or kMaxCsvTrajectories
// trajectories, a line above kMaxCsvLineLength bytes, a file above
// kMaxDataFileBytes. Memory grows with the lines actually read.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/DataFileInput.h"
#include "common/NuTypes.h"

inline constexpr int kMaxCsvTrajectories = 1024;
inline constexpr std::size_t kMaxCsvLineLength = 64 * 1024;

using TSpeedColour = std::function<std::uint32_t(TNuR speed)>;

struct TCsvTrajectory {
    std::int64_t Number = 0;
    TNuSet Points;  // one (x, y, z, colour) per line
};

struct TCsvPointSets {
    std::vector<std::string> Columns;  // the header's names, as written
    bool HasTime = false;
    bool HasSpeed = false;
    std::vector<TCsvTrajectory> Trajectories;  // at least one, none empty

    std::int64_t PointCount() const;
};

TCsvPointSets LoadCsvPointSets(const std::string& FileName, const TSpeedColour& speedColour = {});
TCsvPointSets ReadCsvPointSets(TByteSource& source, const TSpeedColour& speedColour = {});
