#pragma once

// Parameters and initial points as the user types and reads them: in the
// user's number format for a parameter, in the fixed "(x, y, z)" form for an
// initial point, each value read in the full precision of TNuR. The dialogs,
// the panel and the analysis windows all convert through here.

#include <QString>

#include "common/NuTypes.h"

// A parameter as text in the user's number format: the general format with 15
// significant digits (8/3 reads 2.66666666666667, or 2,66666666666667 where the
// decimal separator is a comma).
QString ParameterToText(TNuR value);
// The inverse, in the user's number format; group separators are refused so that
// "2.5" is never read as 25 where "." groups thousands. Raises EConvertError
// "'<text>' is not a valid floating point value".
TNuR TextToParameter(const QString& text);
// Why `text` is no value for the parameter called `name`, and what it takes
// instead; empty when TextToParameter reads it.
QString ParameterTextError(const QString& name, const QString& text);

// The initial point as the input box shows it: "(1, 1, 1)".
QString InitialPointToText(const TNuRArray& point);
// Reads an initial point typed as "x, y, z", with or without one pair of round
// brackets, items separated by commas or blanks and numbers always written with
// "." whatever the locale. Returns false for anything else (the caller shows
// kInvalidCoordinates), leaving `point` unchanged.
bool TextToInitialPoint(const QString& text, TNuRArray& point);
inline constexpr const char* kInvalidCoordinates = "Invalid coordinates.";
// Empty when TextToInitialPoint reads `text`; otherwise kInvalidCoordinates
// followed by what is wrong and the form expected, "(x, y, z)".
QString InitialPointTextError(const QString& text);
