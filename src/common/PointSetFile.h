#pragma once

#include <cstdint>
#include <string>

#include "common/FileWriter.h"
#include "common/NuTypes.h"

// Writes the vectors of a point set as a "Numira data" file (all little-endian):
//   "POINTSET", then, when there is at least one point, the point count N, the
//   dimension D of the first point and the real size R as 32-bit integers,
//   then N·D reals of R bytes (4: single, 8: double, 10: the 80-bit value as
//   it is). Any other R writes only the 20-byte header.
// Raises EIncompatibleVectorDimensions for a point of another dimension than
// the first (the file keeps what was written before it) and EInOutError with
// the system's message when the file cannot be created or written. The file is
// closed on every path.
void SavePointSetFile(const TNuSet& Set, const std::string& FileName, std::uint8_t RealSize);
// The same bytes through a writer the caller opened and closes (or commits).
void WritePointSet(const TNuSet& Set, TFileWriter& file, std::uint8_t RealSize);
