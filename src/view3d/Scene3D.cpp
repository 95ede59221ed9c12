/*
 * Holds the anchor name table, the test for point-set kinds, the enumerator names of the draw
 * kinds and the default axis styles of a new view.
 */
#include "view3d/Scene3D.h"

// Each name maps to a TAnchor of (horizontal, vertical), 0 to 2 each; for example "bottom-center"
// is (1, 2).
const std::array<TMapElement, 9> AnchorMap{{
    {"top-left", {0, 0}},
    {"top-center", {1, 0}},
    {"top-right", {2, 0}},
    {"middle-left", {0, 1}},
    {"middle-center", {1, 1}},
    {"middle-right", {2, 1}},
    {"bottom-left", {0, 2}},
    {"bottom-center", {1, 2}},
    {"bottom-right", {2, 2}},
}};

bool IsPointSetKind(TDrawItem3D kind)
{
    // Kinds 2 to 10 and 22 to 26. Point (1), Arrow and the solids and grids (11 to 21) are
    // excluded, as are unnamed values.
    return (kind >= di3PointSet && kind <= di3Polygon) || (kind >= di3ColoredPointSet && kind <= di3SColoredparcs);
}

std::string DrawItemName(TDrawItem3D kind)
{
    switch (kind) {
    case di3None: return "di3None";
    case di3Point: return "di3Point";
    case di3PointSet: return "di3PointSet";
    case di3Lines: return "di3Lines";
    case di3LineStrip: return "di3LineStrip";
    case di3LineLoop: return "di3LineLoop";
    case di3Triangle: return "di3Triangle";
    case di3TriangleFan: return "di3TriangleFan";
    case di3TriangleStrip: return "di3TriangleStrip";
    case di3Rectangle: return "di3Rectangle";
    case di3Polygon: return "di3Polygon";
    case di3Arrow: return "di3Arrow";
    case di3Axes: return "di3Axes";
    case di3Line: return "di3Line";
    case di3Box: return "di3Box";
    case di3Sphere: return "di3Sphere";
    case di3Cylinder: return "di3Cylinder";
    case di3Cone: return "di3Cone";
    case di3Grid: return "di3Grid";
    case di3GridWalls: return "di3GridWalls";
    case di3ColoredPointSet: return "di3ColoredPointSet";
    case di3ColoredLines: return "di3ColoredLines";
    case di3ColoredLineStrip: return "di3ColoredLineStrip";
    case di3Sparcs: return "di3Sparcs";
    case di3SColoredparcs: return "di3SColoredparcs";
    }
    // Values with no enumerator (12, 14 and 27 to 255) fall through the switch and give an empty
    // name.
    return {};
}

TDrawJob3D DefaultDrawJob3D()
{
    return {};
}

namespace {
// Sets only the caption and the line, arrow and tick colours; LabelColor and every other field
// keep their defaults, so labels stay 0xFFFFFF.
TAxisStyle3D AxisStyle(const char* caption, TColor color)
{
    TAxisStyle3D axis;
    axis.Caption = caption;
    axis.LineColor = color;
    axis.ArrowColor = color;
    axis.TickColor = color;
    return axis;
}
}  // namespace

TAxisStyle3D DefaultXAxis3D() { return AxisStyle("x", 0x0000FF); }
TAxisStyle3D DefaultYAxis3D() { return AxisStyle("y", 0x008000); }
TAxisStyle3D DefaultZAxis3D() { return AxisStyle("z", 0xFF0000); }
