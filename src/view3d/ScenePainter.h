#pragma once

// Draws a scene with fixed-function OpenGL into the framebuffer bound in the
// current context, whichever context that is: the view's widget context, or
// the surfaceless one of a picture made without a display. Both therefore draw
// the same pixels for the same scene, size and options.
//
//   TScenePainter painter;
//   painter.Init(scene.FontExtrusion);     // context current, once per context
//   painter.Paint(scene, {w, h, w});       // into the bound framebuffer
//   painter.Release();                     // before the context goes

#include <array>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "view3d/PointSetArrays.h"
#include "view3d/Scene3D.h"
#include "view3d/SceneMath.h"
#include "view3d/SceneView.h"

struct GLUquadric;

// How point sets and quadrics reach OpenGL. Cached keeps converted vertex and
// colour arrays per point set and compiled quadrics, and divides a sphere only
// as finely as its size on screen shows (its outline within 1/16 pixel of the
// sphere divided as asked). CachedAsAsked divides every quadric as asked;
// Immediate sends every vertex with its own call on every paint. These two
// draw the same pixels; Cached differs from them at most along a ball's edge.
enum class TGeometryDrawing { Cached, CachedAsAsked, Immediate };

// The size drawn. Tick lengths follow ClientWidth, the width of the view the
// picture belongs to, so a picture of another size keeps the view's ticks.
// Left and Bottom place a framebuffer smaller than the picture (a tile of
// it): the picture's pixel there is the framebuffer's lower-left one.
struct TPaintSize {
    int Width = 0;
    int Height = 0;
    int ClientWidth = 0;
    int Left = 0;
    int Bottom = 0;
};

// A view that keeps pixels between its frames: Keep copies the colour and
// depth of the framebuffer being drawn into its kept frame, PutBack copies
// them back.
struct TStillLayerHooks {
    std::function<void()> Keep;
    std::function<void()> PutBack;
};

struct TPaintOptions {
    TColor Background = 0;
    bool LargeLabels = false;  // tick labels larger on screen
    TGeometryDrawing Drawing = TGeometryDrawing::Cached;
    // Cached point sets go in batches with a flush after each (the same
    // pixels); off, each range is one draw call, the way of before.
    bool Batches = true;
    // Larger sets are converted batch by batch as they are drawn rather
    // than kept converted (memory against a little time per frame).
    std::size_t LargestCachedSet = kLargestCachedPointSet;
    // Set by a view while it paints a frame of its own (never for a picture):
    // the jobs up to the first point set of StillLayerPoints points or more
    // are drawn once and put back as pixels on the next frames while
    // nothing they depend on changes, so that a ball moving over a curve of
    // millions of points costs only the ball. The pixels are the same.
    TStillLayerHooks StillLayer;
    std::size_t StillLayerPoints = kLargestCachedPointSet;
};

class TScenePainter {
public:
    TScenePainter() = default;
    ~TScenePainter();
    TScenePainter(const TScenePainter&) = delete;
    TScenePainter& operator=(const TScenePainter&) = delete;

    // Sets the context's drawing state and builds the outline font and the
    // quadric object in the current context, releasing earlier ones first.
    // A font that cannot be read leaves text empty; its message is returned
    // (empty when all went well).
    std::string Init(float fontExtrusion);
    // Frees the lists and the quadric; the context they were made in must be current.
    void Release();
    bool Ready() const { return m_ready; }

    // Line smoothing with alpha blending in the current context.
    static void ApplyAntiAliasing(bool on, unsigned int hint);

    TPaintOptions Options;

    // Projection, light and camera, then every draw job in order, after
    // clearing to the background. Paint errors propagate.
    void Paint(const TSceneView3D& scene, TPaintSize size);
    // Projection, light and camera only.
    void SetupView(const TSceneView3D& scene, TPaintSize size);
    // Moves the picture by a fraction of a pixel (right and up) in the
    // projections that follow, for anti-aliasing by jittered passes.
    void SetSubpixelOffset(double dx, double dy) { m_subpixelOffset = {dx, dy}; }
    // Drops the converted point arrays: the content of a drawn set changed.
    void PointSetChanged()
    {
        m_pointArrays.Invalidate();
        ++m_pointSetChanges;
    }
    // Arrays built from the set off this thread (BuildPointArrays), drawn in
    // place of converting it, until the set changes.
    void AdoptPointArrays(const TNuSet& set, TPointArrays arrays) { m_pointArrays.Adopt(set, std::move(arrays)); }
    std::size_t PointArrayBuilds() const { return m_pointArrays.Builds(); }
    std::size_t StillLayerPutBacks() const { return m_stillPutBacks; }
    const TGlyphMetricsArray& GlyphMetrics() const { return m_GlyphMetrics; }
    unsigned int ListBase() const { return m_ListBase; }

private:
    struct TQuadricKey {
        int Shape = 0;  // 0 sphere, 1 cylinder
        double A = 0, B = 0, C = 0;
        int Slices = 0, Stacks = 0;
        bool operator==(const TQuadricKey&) const = default;
    };

    void SetupView();
    // Draws or puts back the still layer; returns how many jobs it holds (0: none).
    std::size_t PaintStillLayer();
    void PaintJob(const TDrawJob3D& job);
    void PaintLayer(const TSceneLayer& layer);
    void DrawAxis(const TAxisStyle3D& axis, double Min, double Max);
    PNuSet RequestPointSet(const TDrawJob3D& job);
    void DrawPointSet(const TDrawJob3D& job, unsigned int mode, bool colored);
    void DrawArcs(const TDrawJob3D& job, bool colored);
    void DrawRanges(const TNuSet& set, unsigned int mode, bool colored, std::span<const TArcRange> ranges);
    void DrawTriangles(const TDrawJob3D& job);
    void DrawArrow(const TDrawJob3D& job);
    void DrawGrid(const TDrawJob3D& job);
    void DrawGridWalls(const TDrawJob3D& job);
    void DrawQuadric(TQuadricKey key);
    double SphereRadiusOnScreen(double radius) const;
    void DrawLabel(const std::string& text);
    double LabelPixels(double windowPixels) const;
    enum class TTextPlace { RightOf, CentredOn };
    void DrawScreenText(const std::string& text, std::array<double, 3> at, double emPixels, TTextPlace place);

    // The scene and size of the paint in progress.
    const TSceneView3D* m_scene = nullptr;
    TPaintSize m_size;
    std::array<double, 2> m_subpixelOffset{0, 0};

    bool m_ready = false;
    PNuSet m_CurrentSet = nullptr;
    unsigned int m_ListBase = 0;
    TGlyphMetricsArray m_GlyphMetrics{};
    TPointSetArrayCache m_pointArrays;
    std::size_t m_pointSetChanges = 0;
    // The key of the still layer kept (empty: none) and the drawing state its jobs left.
    std::string m_stillKey;
    struct TCurrentState {
        std::array<float, 4> Color{};
        std::array<float, 3> Normal{};
        float LineWidth = 1, PointSize = 1;
    };
    TCurrentState m_stillState;
    std::size_t m_stillPutBacks = 0;
    GLUquadric* m_quadric = nullptr;
    std::vector<std::pair<TQuadricKey, unsigned int>> m_quadricLists;
};
