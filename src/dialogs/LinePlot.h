#pragma once

// Lines of values against a shared axis, drawn with QPainter into a plot's
// rectangle (PlotArea), with a level line (such as 0) and a key. Together
// with DrawPlotAxes they make a line plot:
//
//   const std::vector<TPlotLine> lines = {{"λ1", Qt::red, times, first}, {"λ2", Qt::blue, times, second}};
//   const QRect plot = PlotArea(picture.size(), false);
//   const TPlotAxis up = LinePlotValueAxis(lines, "exponent", 0);
//   DrawPlotLevel(painter, plot, up, 0);
//   DrawPlotLines(painter, plot, across, up, lines);
//   DrawPlotAxes(painter, plot, across, up);
//   DrawPlotKey(painter, plot, lines);
//
// A value that is not finite breaks its line, so a blow-up shows as a gap.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/PlotPicture.h"

struct TPlotLine {
    std::string Name;
    QColor Colour;
    std::vector<double> Across, Up;  // the same length
    Qt::PenStyle Style = Qt::SolidLine;
};

// The lines' finite values (and `include`, if given) widened by 5 % each
// side, named `name`; [−1, 1] round `include` (or 0) when there are none.
TPlotAxis LinePlotValueAxis(const std::vector<TPlotLine>& lines, const std::string& name,
                            std::optional<double> include = std::nullopt);

// The lines inside `plot`, clipped to it.
void DrawPlotLines(QPainter& painter, const QRect& plot, const TPlotAxis& across, const TPlotAxis& up,
                   const std::vector<TPlotLine>& lines);

// A dashed grey line across `plot` at `value` of `up`, when it is inside.
void DrawPlotLevel(QPainter& painter, const QRect& plot, const TPlotAxis& up, double value);

// A key in one row above `plot`, ending at its right edge (in the room
// PlotArea leaves there, so it never hides a line): a stroke of each line's
// colour and style, and its name.
void DrawPlotKey(QPainter& painter, const QRect& plot, const std::vector<TPlotLine>& lines);
