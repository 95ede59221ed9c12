#pragma once

// An orbit diagram as a picture and as CSV rows: the same bytes from the
// command line's --export and --save-data and from the window's exports.
//
//   const QImage picture = OrbitDiagramPicture(diagram, settings, 800, 500);
//   const std::string rows = OrbitDiagramCsv(diagram, settings);   // parameter,value
//
// The picture is a density image: each pixel counts the values recorded in
// it (its hits), drawn through inferno on a logarithmic scale, so a branch
// that every maximum of a periodic orbit lands on glows and the thin spread
// of a chaotic band still shows. No hit is inferno's black; a value whose
// trajectory blew up is a grey column.
//
// When the settings ask for the largest exponent, a line plot of it sits
// under the density image on the same parameter axis, with a dashed line at
// 0: periodic windows dip to 0 or below, chaos lies above.

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "analysis/OrbitDiagram.h"
#include "dialogs/LinePlot.h"
#include "dialogs/PlotPicture.h"

// The recorded values' range over the whole diagram, widened by 2 % each
// side so the extremes sit inside the frame; [−1, 1] when nothing was recorded.
TPlotAxis OrbitValueAxis(const TOrbitDiagram& diagram);
TPlotAxis OrbitParameterAxis(const TOrbitDiagramSettings& settings);

// Hits per pixel of a width × height image (row 0 at the top): the
// parameter axis across, `values` up. Value k of Count covers the pixel
// columns nearest to it, so fewer values than columns leave no gaps.
struct TOrbitHits {
    int Width = 0, Height = 0;
    std::vector<int> Hits;          // row-major
    std::vector<char> BlownUp;      // per column
    int Max = 0;
    int At(int x, int y) const { return Hits[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)]; }
};
TOrbitHits CountOrbitHits(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings, const TPlotAxis& values,
                          int width, int height);

// Where `hits` sits on the colour scale, 0 for none, from 0.25 for one hit
// to 1 for `max` on a log scale.
double OrbitHitPosition(int hits, int max);

// Where the density image and the exponent's plot go in a picture of
// `size`: the density alone in PlotArea(size, true), or the upper part of it
// with the exponent's plot below, room for the density's ticks between.
QRect OrbitDiagramArea(QSize size, bool withExponent);
QRect OrbitExponentArea(QSize size);
// The smallest picture with the exponent's plot.
inline constexpr int kMinOrbitExponentHeight = 400;

// λ₁ against the parameter, in parameter order (gaps where it is NaN).
TPlotLine OrbitExponentLine(const TOrbitDiagram& diagram);

// The diagram as the --export picture: the density in PlotArea(size, true),
// axes named by the parameter and the coordinate, a colour bar of hits.
// `values` narrows the value axis (a zoom); by default OrbitValueAxis.
// Needs a QGuiApplication.
QImage OrbitDiagramPicture(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings, int width, int height,
                           const std::optional<TPlotAxis>& values = std::nullopt);

// The value axis's name: "maxima of z" or "x at the crossings".
std::string OrbitValueName(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings);

// The --save-data CSV: "parameter,coordinate", then one row per recorded
// value in parameter order, 21 significant digits; a value whose trajectory
// blew up adds a row with "nan". With the largest exponent a third column
// "lambda1" holds it on every row of its value ("nan" where its tangent run
// blew up), and a value that recorded nothing has one row with an empty
// coordinate.
std::string OrbitDiagramCsv(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings);
