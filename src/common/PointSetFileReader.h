#pragma once

// Reads a point-set data file back (the layout is described in
// common/PointSetFile.h): 4-, 8- and 10-byte reals, any component count from 3.
//
//   TPointSetFileContents file = LoadPointSetFile("trajectory.nrd");
//   const TNuSet& points = file.Set;   // (x, y, z, colour) per point
//
// Every point becomes (x, y, z, colour) as the trajectory generator stores
// it: the colour is the 4th component, or white ($FFFFFF) when the file has
// only three; components after the 4th are read over. 10-byte reals keep all
// their bits.
//
// A file that cannot be shown raises EInOutError "Cannot open "<name>": …"
// naming what is wrong: not a point-set file, a truncated or overlong file, a
// component count below 3, a real size other than 4, 8 or 10, no points, more
// than kMaxPointsOpened points, or a file above kMaxDataFileBytes. Nothing is
// allocated before the point count has been checked against the file's size.

#include <cstdint>
#include <string>

#include "common/DataFileInput.h"
#include "common/NuTypes.h"

struct TPointSetFileContents {
    TNuSet Set;           // Count and Vectors.size() are the point count
    int Components = 0;   // per point in the file
    int RealSize = 0;     // bytes per real in the file: 4, 8 or 10
};

TPointSetFileContents LoadPointSetFile(const std::string& FileName);
TPointSetFileContents ReadPointSetFile(TByteSource& source);
