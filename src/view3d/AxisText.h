#pragma once

#include <string>

#include "common/NuTypes.h"

// Text drawn with the outline font is single-byte Latin-1: one display list per code.

// The label of an axis value: the general format with 15 significant digits in
// the user's number format (QLocale()), without digit grouping, as Latin-1.
std::string AxisLabelText(TNuR value);
// UTF-8 text as Latin-1; characters outside Latin-1 become "?".
std::string ToSingleByteText(const std::string& utf8);
