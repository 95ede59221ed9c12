#pragma once

// The scene types of the 3-D view. This header pulls in no OpenGL or Qt
// headers, so code that only builds scenes stays free of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/Colors.h"
#include "common/Helpers.h"
#include "common/NuTypes.h"

// What a draw job draws. The ordinals are fixed; 12, 14 and 27 to 255 are
// valid values that draw nothing.
enum TDrawItem3D : std::uint8_t {
    di3None = 0,
    di3Point = 1,
    di3PointSet = 2,
    di3Lines = 3,
    di3LineStrip = 4,
    di3LineLoop = 5,
    di3Triangle = 6,
    di3TriangleFan = 7,
    di3TriangleStrip = 8,
    di3Rectangle = 9,
    di3Polygon = 10,
    di3Arrow = 11,
    di3Axes = 13,
    di3Line = 15,
    di3Box = 16,
    di3Sphere = 17,
    di3Cylinder = 18,
    di3Cone = 19,
    di3Grid = 20,
    di3GridWalls = 21,
    di3ColoredPointSet = 22,
    di3ColoredLines = 23,
    di3ColoredLineStrip = 24,
    di3Sparcs = 25,
    di3SColoredparcs = 26,
};

// True for the kinds that obtain their points through the point-set request.
bool IsPointSetKind(TDrawItem3D kind);
// The kind's name as written in paint error messages ("di3LineStrip"); empty
// for values without a name.
std::string DrawItemName(TDrawItem3D kind);

// Text anchor: horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom.
struct TAnchor {
    std::uint8_t Horizontal = 0;
    std::uint8_t Vertical = 0;
    bool operator==(const TAnchor&) const = default;
};

struct TMapElement {
    const char* Name;
    TAnchor Value;
};
extern const std::array<TMapElement, 9> AnchorMap;

// Grid wall selection bits of TDrawJobGeneralStyle::Flags for di3GridWalls.
inline constexpr std::int32_t kGridWallXMin = 0x01;
inline constexpr std::int32_t kGridWallXMax = 0x02;
inline constexpr std::int32_t kGridWallYMin = 0x04;
inline constexpr std::int32_t kGridWallYMax = 0x08;
inline constexpr std::int32_t kGridWallZMin = 0x10;
inline constexpr std::int32_t kGridWallZMax = 0x20;

struct TDrawJobGeneralStyle {
    TColor Color = 0xFFFFFF;
    TColor Color2 = 0xFFFFFF;  // arrow head
    TColor Color3 = 0xFFFFFF;  // not read by the 3-D view
    // Point size or line width in pixels; slices of a sphere.
    std::int32_t Size = 1;
    // Stacks of a sphere; slices of a cylinder or cone; arrow head base radius in 1/20 world unit.
    std::int32_t Size2 = 1;
    // Arrow head length in 1/20 world unit.
    std::int32_t Size3 = 1;
    std::int32_t Flags = 0;  // grid walls (kGridWall*)
    // The text fields below are kept for scenes shared with text-drawing views;
    // the 3-D view does not read them.
    std::string FontName = "Arial";
    TNuR FontSize = 10;
    std::uint8_t FontStyle = 0;
    std::int32_t m_Reserved1 = 0;
    bool m_Reserved2 = true;
    TAnchor Anchor;
};

struct TDrawJob3D {
    std::string Name;  // passed to the point-set request
    TDrawItem3D Kind = di3None;
    TDrawJobGeneralStyle Style;
    // Position, corner or start point. The defaults have two components; every
    // kind that reads these vectors needs three, so the owner replaces them.
    TNuRArray Vector1{0, 0};
    TNuRArray Vector2{1, 1};  // end point, extent or dimensions
    TNuR Radius = 4;          // of a sphere
    TIntPoint m_Reserved1;
    bool m_Reserved2 = false;
    bool m_Reserved3 = true;
};
// A 2-D view would draw the same records; none is drawn in this program.
using TDrawJob2D = TDrawJob3D;
using TDrawJobs3D = std::vector<TDrawJob3D>;

TDrawJob3D DefaultDrawJob3D();

// Points coloured one by one, each with its earlier positions drawn smaller
// and fainter behind it (a particle cloud and its trails). The arrays belong
// to the layer's owner, who keeps them alive and unchanged while the scene
// can be drawn, and replaces the layer when they move.
struct TSceneCloud {
    std::size_t Count = 0;
    // x, y, z per point: [0] the positions now, then older ones.
    std::vector<const float*> Positions;
    // Bytes R, G, B, A per point; alpha 0 hides the point and its trail.
    const std::uint32_t* Colours = nullptr;
    int PointSize = 2;  // pixels; the trails are 1 pixel
};

// Drawn over the jobs, for an instrument that shows something in the scene
// for a while (a section's plane and crossings): its owner adds it and takes
// it away by name, without keeping track of job indices. The polygon is
// blended over what is behind it and hides nothing; the points are opaque.
struct TSceneLayer {
    std::vector<std::array<double, 3>> Polygon;  // convex, its corners in order round it
    TColor PolygonColor = 0xFFFFFF;
    double PolygonOpacity = 0.25;  // 0 transparent, 1 opaque
    std::vector<std::array<double, 3>> Points;
    TColor PointColor = 0xFFFFFF;
    int PointSize = 3;  // pixels
    // Drawn over everything before it, without depth, so that the curve
    // never hides it.
    TSceneCloud Cloud;
};

struct TAxisStyle3D {
    bool Visible = true;
    std::string Caption;  // drawn beyond the end of the axis
    TColor m_Reserved1 = 0xFFFFFF;
    std::int32_t LineWidth = 1;
    TColor LineColor = 0xFFFFFF;
    bool Arrow = true;
    TColor ArrowColor = 0xFFFFFF;
    TNuR ArrowRadius = 1.0L / 6;
    TNuR ArrowLength = 1.0L / 3;
    bool Ticks = true;
    TNuR TickSpacing = 1;  // also the spacing of grid lines along this axis
    bool Labels = true;
    TNuR LabelSpacing = 10;
    TNuR m_Reserved2 = 5;
    TColor TickColor = 0xFFFFFF;
    std::int32_t TickSize = 8;  // half-length of a tick, in pixels of the client width
    std::int32_t m_Reserved3 = 10;
    std::int32_t m_Reserved4 = 0;
    TColor LabelColor = 0xFFFFFF;
    TNuR m_Reserved5 = std::numeric_limits<TNuR>::infinity();
};

// The axis styles a new view starts with.
TAxisStyle3D DefaultXAxis3D();
TAxisStyle3D DefaultYAxis3D();
TAxisStyle3D DefaultZAxis3D();

struct TViewBox3D {
    TNuR XMin = -10, XMax = 10;
    TNuR YMin = -10, YMax = 10;
    TNuR ZMin = -10, ZMax = 10;
};

// Asked once per paint for every point-set job; the handler sets PointSet to a
// set that stays valid and unchanged until the paint is over (or to null to
// draw nothing). Leaving PointSet alone keeps the previously returned set.
using TPointSetRequest = std::function<void(const std::string& SetName, PNuSet& PointSet)>;
// Declared for owners that share scene code with pixel-matrix views; never raised.
using TPixelMatrixRequest = std::function<void(const std::string& MatrixName, TNuPM*& PixelMatrix)>;

using TGLVector3f = std::array<float, 3>;
