#pragma once

// A point set read from a file to be shown in place of the computed
// trajectory: a point-set data file (.nrd) or comma-separated values (.csv).

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "common/NuTypes.h"
#include "common/WorkControl.h"

struct TOpenedPointSet {
    QString FileName;
    TNuSet Points;  // (x, y, z, colour) per point, at least one point
    // What the caption names: the file's name, and which trajectory when a
    // CSV file holds several (the curve shows one of them).
    QString Description;
    // The speeds coloured blue and red when the file has speeds (CSV): the
    // file's own lowest and highest, whatever system it holds.
    std::optional<std::pair<double, double>> SpeedRange;
};

// The open dialog's filters; the first is the default.
QStringList PointSetOpenFilters();

// Reads `fileName`: as CSV when its extension is .csv (any case), else as a
// point-set data file. CSV points are coloured by speed when the file has a
// speed column, from blue at the file's lowest speed to red at its highest.
// Raises EInOutError naming the file and what is wrong; nothing is handed
// back then. `control` sees the share of the file read, and its flag ends the
// reading with EWorkCancelled.
TOpenedPointSet OpenPointSetFile(const QString& fileName, const TWorkControl& control = {});
