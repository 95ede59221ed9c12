/*
 * Turns a computed orbit diagram into a density image and into CSV text. OrbitDiagramPicture takes
 * the value axis (a given zoom, or else OrbitValueAxis) and places the density image with
 * OrbitDiagramArea. It counts the values landing in each pixel with CountOrbitHits, maps each
 * count through OrbitHitPosition onto the inferno map, and then adds the axes, a colour bar and,
 * when the settings ask for it, the exponent's line plot below. The window calls OrbitDiagramArea,
 * OrbitExponentArea and OrbitValueAxis itself, so its pointer read-out uses the same pixel mapping
 * as the drawing. OrbitDiagramCsv writes the columns as rows and does no painting.
 */
#include "dialogs/OrbitDiagramPicture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/ColorMaps.h"
#include "common/CsvWriter.h"

namespace {

// Colour of an empty pixel in a column where some value's trajectory blew up; a pixel with hits
// keeps its hit colour.
constexpr QRgb kBlownUp = qRgb(128, 128, 128);
// One hit sits a quarter up the scale, so a single visit stands out from
// inferno's black.
constexpr double kOneHit = 0.25;
// The exponent's plot takes this share of the plot area's height; between
// it and the density go the density's ticks and name.
constexpr double kExponentShare = 0.33;
// Pixels between the density image's bottom edge and the exponent's plot, kept free for the
// density's ticks and axis name.
constexpr int kExponentGap = 64;
const QColor kExponentColour(31, 119, 180);

// Looks the map up on every call and dereferences the result without a check, so a colour map
// named "inferno" must be registered.
const TColorMap& OrbitColours()
{
    return *FindColorMap("inferno");
}

}  // namespace

// The parameter axis always spans the settings' From…To, whatever values were actually computed.
TPlotAxis OrbitParameterAxis(const TOrbitDiagramSettings& settings)
{
    return {settings.Parameter, static_cast<double>(settings.From), static_cast<double>(settings.To)};
}

std::string OrbitValueName(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings)
{
    // Coordinate 0, 1, 2 gives 'x', 'y', 'z'; for example, Coordinate 2 with Maxima gives "maxima
    // of z".
    const std::string c(1, static_cast<char>('x' + diagram.Coordinate));
    return settings.Record == TOrbitRecord::Maxima ? "maxima of " + c : c + " at the crossings";
}

TPlotAxis OrbitValueAxis(const TOrbitDiagram& diagram)
{
    // Starting from ±infinity means the first finite value sets both ends; NaN and infinite values
    // are skipped.
    double low = INFINITY, high = -INFINITY;
    for (const TOrbitColumn& column : diagram.Columns)
        for (const TNuR v : column.Values)
            if (std::isfinite(v)) {
                low = std::min(low, static_cast<double>(v));
                high = std::max(high, static_cast<double>(v));
            }
    // When no finite value exists, low stays +inf and high stays −inf, so the test fails and the
    // fixed [−1, 1] is used.
    if (!(low <= high))
        return {{}, -1, 1};
    // A diagram of one fixed value still needs a span.
    const double pad = high > low ? (high - low) * 0.02 : std::max(1e-6, std::fabs(high) * 0.02);
    // Example: a single value 5 gives pad max(1e-6, 0.1) = 0.1 and the axis [4.9, 5.1]; a single 0
    // gives [−1e-6, 1e-6].
    return {{}, low - pad, high + pad};
}

TOrbitHits CountOrbitHits(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings, const TPlotAxis& values,
                          int width, int height)
{
    TOrbitHits hits;
    hits.Width = width;
    hits.Height = height;
    // One count per pixel, row-major, all starting at zero; Max stays 0 when nothing lands.
    hits.Hits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    hits.BlownUp.assign(static_cast<std::size_t>(width), 0);
    const double from = static_cast<double>(settings.From), to = static_cast<double>(settings.To);
    // Value k covers the columns whose centres lie within half a value's
    // spacing of it: [f − half, f + half).
    const double half = (width - 1) / (2.0 * std::max(1, settings.Count - 1));
    for (const TOrbitColumn& column : diagram.Columns) {
        const double f = (static_cast<double>(column.Parameter) - from) / (to - from) * (width - 1);
        // Example: width 801 and Count 401 give half 1.0, so f = 10 covers columns 9…10. With
        // width 101 and Count 801, half is 0.0625 and f = 10.5 gives lo 11 and hi 10.
        int lo = static_cast<int>(std::ceil(f - half)), hi = static_cast<int>(std::ceil(f + half)) - 1;
        // An empty span happens when values are denser than pixels; the value then takes its
        // nearest column (10.5 rounds to 11).
        if (hi < lo)
            lo = hi = static_cast<int>(std::lround(f));
        // Values off either end of From…To are pinned to the edge columns, not dropped.
        lo = std::clamp(lo, 0, width - 1);
        hi = std::clamp(hi, 0, width - 1);
        for (int x = lo; x <= hi; ++x) {
            // OR-ing the flag keeps a column grey-capable once any value covering it blew up.
            hits.BlownUp[static_cast<std::size_t>(x)] |= static_cast<char>(column.BlewUp);
            for (const TNuR v : column.Values) {
                // Row 0 is values.To, row height−1 is values.From. A NaN value makes y NaN, and
                // the range test below rejects it because every comparison with NaN is false.
                const double y = (values.To - static_cast<double>(v)) / (values.To - values.From) * (height - 1);
                if (!(y > -0.5 && y < height - 0.5))
                    continue;  // outside a zoomed value range, or not finite
                int& n = hits.Hits[static_cast<std::size_t>(std::lround(y)) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)];
                // Max is tracked while counting, so the colour scale needs no second pass.
                hits.Max = std::max(hits.Max, ++n);
            }
        }
    }
    return hits;
}

double OrbitHitPosition(int hits, int max)
{
    if (hits <= 0)
        return 0;
    if (max <= 1)
        return 1;
    // The log scale maps hits to a position. Example: max 100 gives 0.25 for 1 hit, 0.25 +
    // 0.75·ln10/ln100 = 0.625 for 10 hits, and 1 for 100 hits.
    return kOneHit + (1 - kOneHit) * std::log(double(hits)) / std::log(double(max));
}

QRect OrbitDiagramArea(QSize size, bool withExponent)
{
    const QRect whole = PlotArea(size, true);
    if (!withExponent)
        return whole;
    // The density area loses the exponent plot's height plus the gap at its bottom, so the two
    // never overlap.
    return whole.adjusted(0, 0, 0, -(OrbitExponentArea(size).height() + kExponentGap));
}

QRect OrbitExponentArea(QSize size)
{
    const QRect whole = PlotArea(size, true);
    // The plot takes at least one pixel of height, so a tiny picture still yields a valid
    // rectangle.
    const int height = std::max(1, static_cast<int>(whole.height() * kExponentShare));
    return QRect(whole.left(), whole.bottom() + 1 - height, whole.width(), height);
}

TPlotLine OrbitExponentLine(const TOrbitDiagram& diagram)
{
    // Sorts pointers, so the diagram's own column order is left untouched.
    std::vector<const TOrbitColumn*> columns;
    for (const TOrbitColumn& column : diagram.Columns)
        columns.push_back(&column);
    // Columns arrive in any order while the diagram is computed.
    std::sort(columns.begin(), columns.end(),
              [](const TOrbitColumn* a, const TOrbitColumn* b) { return a->Parameter < b->Parameter; });
    TPlotLine line{"λ1", kExponentColour, {}, {}};
    for (const TOrbitColumn* column : columns) {
        line.Across.push_back(static_cast<double>(column->Parameter));
        line.Up.push_back(static_cast<double>(column->LargestExponent));
    }
    return line;
}

namespace {

void DrawOrbitExponent(QPainter& painter, const QRect& plot, const TOrbitDiagram& diagram,
                       const TOrbitDiagramSettings& settings)
{
    const std::vector<TPlotLine> lines = {OrbitExponentLine(diagram)};
    // The name "λ1" matches the line's own name from OrbitExponentLine.
    TPlotAxis up = LinePlotValueAxis(lines, "λ1", 0);
    // A short plot may get only the tick at 0: widen the range upwards until
    // a second tick gives the scale (the axes ask for one tick per 70 pixels).
    for (int k = 0; k < 4 && PlotTicks(up.From, up.To, std::max(2, plot.height() / 70)).size() < 2; ++k)
        up.To = up.From + (up.To - up.From) * 1.5;
    // The level line at 0 is drawn first, so the exponent's line and the axes paint over it.
    DrawPlotLevel(painter, plot, up, 0);
    DrawPlotLines(painter, plot, OrbitParameterAxis(settings), up, lines);
    DrawPlotAxes(painter, plot, OrbitParameterAxis(settings), up);
}

}  // namespace

QImage OrbitDiagramPicture(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings, int width, int height,
                           const std::optional<TPlotAxis>& values)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QRect plot = OrbitDiagramArea(picture.size(), settings.LargestExponent);
    TPlotAxis up = values ? *values : OrbitValueAxis(diagram);
    up.Name = OrbitValueName(diagram, settings);
    const TOrbitHits hits = CountOrbitHits(diagram, settings, up, plot.width(), plot.height());
    const TColorMap& colours = OrbitColours();
    // The colours of 0…Max hits, worked out once.
    std::vector<QRgb> shade(static_cast<std::size_t>(hits.Max) + 1);
    for (int n = 0; n <= hits.Max; ++n)
        shade[static_cast<std::size_t>(n)] = ColourOf(colours, OrbitHitPosition(n, hits.Max)).rgb();
    QImage density(plot.width(), plot.height(), QImage::Format_RGB32);
    for (int y = 0; y < hits.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(density.scanLine(y));
        for (int x = 0; x < hits.Width; ++x) {
            const int n = hits.At(x, y);
            // Only empty pixels of a blown-up column turn grey; pixels that got hits keep their
            // colour.
            line[x] = n == 0 && hits.BlownUp[static_cast<std::size_t>(x)] ? kBlownUp : shade[static_cast<std::size_t>(n)];
        }
    }
    painter.drawImage(plot.topLeft(), density);
    DrawPlotAxes(painter, plot, OrbitParameterAxis(settings), up);
    // Ticks at 1, 10, 100… hits and at the most, on the bar's log scale.
    std::vector<std::pair<double, std::string>> ticks;
    if (hits.Max > 0) {
        for (int n = 1; n < hits.Max; n *= 10)
            if (n == 1 || OrbitHitPosition(hits.Max, hits.Max) - OrbitHitPosition(n, hits.Max) > 0.08)
                ticks.emplace_back(OrbitHitPosition(n, hits.Max), std::to_string(n));
        ticks.emplace_back(1.0, std::to_string(hits.Max));
    }
    QRect bar = ColourBarArea(picture.size());
    // The bar matches the density image's height, not the exponent plot beneath it.
    bar.setHeight(plot.height());
    DrawColourBar(painter, bar, colours, ticks, "hits per pixel");
    if (settings.LargestExponent)
        DrawOrbitExponent(painter, OrbitExponentArea(picture.size()), diagram, settings);
    // Ends painting before the image is returned.
    painter.end();
    return picture;
}

// Columns are written in the order diagram.Columns holds them, and each recorded value becomes one
// row.
std::string OrbitDiagramCsv(const TOrbitDiagram& diagram, const TOrbitDiagramSettings& settings)
{
    const bool exponent = settings.LargestExponent;
    // The header uses the parameter's name and the coordinate letter, for example "r,z,lambda1".
    std::string text = settings.Parameter + "," + std::string(1, static_cast<char>('x' + diagram.Coordinate)) +
                       (exponent ? ",lambda1\n" : "\n");
    for (const TOrbitColumn& column : diagram.Columns) {
        const std::string parameter = CsvReal(column.Parameter);
        const std::string end = exponent ? "," + CsvReal(column.LargestExponent) + "\n" : "\n";
        for (const TNuR v : column.Values)
            text += parameter + "," + CsvReal(v) + end;
        if (column.BlewUp)
            text += parameter + ",nan" + end;
        else if (exponent && column.Values.empty())
            text += parameter + "," + end;
    }
    return text;
}
