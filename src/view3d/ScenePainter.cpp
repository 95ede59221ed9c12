// The paint pipeline: projection, light and camera, then every draw job in
// order. Index: set-up and teardown; Paint and the still layer; the draw
// jobs; axes and labels; grids; quadrics.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <cstdint>

#include "common/Exceptions.h"
#include "view3d/AxisText.h"
#include "view3d/CloudPainter.h"
#include "view3d/CameraFit.h"
#include "view3d/GLPrimitives.h"
#include "view3d/SceneMath.h"
#include "view3d/OutlineFont.h"
#include "view3d/ScenePainter.h"
#include "view3d/StillLayerKey.h"

namespace {

constexpr int kFontLists = kOutlineGlyphCount;  // codes 0 … 254
constexpr int kQuadricListLimit = 32;
constexpr int kHeadSlices = 32;
constexpr int kHeadStacks = 32;
constexpr double kSphereOutlineTolerance = 1.0 / 16;  // pixels
// Axis text in the view's pixels per em, whatever the system's units and the zoom.
constexpr double kLabelPixels = 13;
constexpr double kLargeLabelPixels = 22;
constexpr double kCaptionPixels = 18;

// Components the owner did not supply read as 0 instead of reading past the vector.
double Component(std::span<const TNuR> v, std::size_t i)
{
    return i < v.size() ? static_cast<double>(v[i]) : 0.0;
}

void SetColor(TColor c)
{
    glColor3ub(RedOf(c), GreenOf(c), BlueOf(c));
}

void Vertex(std::span<const TNuR> v)
{
    glVertex3d(Component(v, 0), Component(v, 1), Component(v, 2));
}

// One line from v1 to v2 in the style's colour and width (the style's size).
void DrawSegment(const TDrawJobGeneralStyle& style, std::span<const TNuR> v1, std::span<const TNuR> v2)
{
    SetColor(style.Color);
    glLineWidth(static_cast<float>(style.Size));
    glBegin(GL_LINES);
    Vertex(v1);
    Vertex(v2);
    glEnd();
}

void ColoredVertex(std::span<const TNuR> v)
{
    SetColor(v.size() > 3 ? PointColor(v[3]) : 0);
    Vertex(v);
}

// Calls v = first, first ± step, … while the value stays strictly inside the
// bound, accumulating in extended precision. A step that is not positive, or
// that no longer changes the value, ends the walk instead of looping forever.
template <typename Draw>
void Walk(TNuR first, TNuR step, bool upwards, TNuR bound, Draw draw)
{
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(bound))
        return;
    TNuR v = first;
    while (upwards ? v < bound : v > bound) {
        draw(v);
        const TNuR next = upwards ? v + step : v - step;
        if (next == v)
            break;
        v = next;
    }
}

// A software renderer (Mesa's) sets up every primitive of a draw before it
// rasterises any of it; a flush after each batch lets its raster threads draw
// one batch while the next is set up. Each segment of a strip is rasterised on
// its own, so batches that share their end points draw the same pixels.
constexpr std::size_t kBatchVertices = 8192;  // even: GL_LINES pairs stay whole

bool SplitsIntoBatches(GLenum mode) { return mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_STRIP; }

// Calls draw(first, end) for the batches of a range, each sharing its first
// point with the previous one's last where the mode joins them.
template <typename TDrawBatch>
void ForEachBatch(GLenum mode, TArcRange range, bool flush, TDrawBatch draw)
{
    const std::size_t shared = mode == GL_LINE_STRIP ? 1 : 0;
    const std::size_t end = range.First + range.Count;
    for (std::size_t first = range.First;;) {
        const std::size_t last = std::min(first + kBatchVertices, end);
        draw(first, last);
        if (last == end)
            return;
        if (flush)
            glFlush();
        first = last - shared;
    }
}

void DrawRange(GLenum mode, TArcRange range, bool inBatches)
{
    if (!inBatches || !SplitsIntoBatches(mode) || range.Count <= kBatchVertices) {
        glDrawArrays(mode, static_cast<GLint>(range.First), static_cast<GLsizei>(range.Count));
        return;
    }
    ForEachBatch(mode, range, true, [mode](std::size_t first, std::size_t last) {
        glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
    });
}

// Draws ranges of cached point arrays with client arrays. The current colour
// after a colour array is undefined; it is left at the last drawn point's
// colour, as drawing the points one by one would leave it.
void DrawCachedRanges(const TPointArrays& arrays, GLenum mode, bool colored, std::span<const TArcRange> ranges,
                      bool inBatches)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, arrays.Vertices.data());
    if (colored) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, arrays.Colors.data());
    }
    const float* lastColor = nullptr;
    for (const TArcRange& range : ranges) {
        if (range.Count == 0)
            continue;
        DrawRange(mode, range, inBatches);
        lastColor = arrays.Colors.data() + 3 * (range.First + range.Count - 1);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    if (colored) {
        glDisableClientState(GL_COLOR_ARRAY);
        if (lastColor)
            glColor3fv(lastColor);
    }
}

// The same for a set too large to keep converted: each batch is converted
// into one reused buffer just before it is drawn (client arrays are read
// during the draw call, so the buffer may change right after it).
void DrawConvertedRanges(const TNuSet& set, GLenum mode, bool colored, std::span<const TArcRange> ranges,
                         bool inBatches)
{
    TPointArrays batch;
    glEnableClientState(GL_VERTEX_ARRAY);
    if (colored)
        glEnableClientState(GL_COLOR_ARRAY);
    for (const TArcRange& range : ranges) {
        if (range.Count == 0)
            continue;
        ForEachBatch(mode, range, inBatches, [&](std::size_t first, std::size_t last) {
            FillPointArrays(set, first, last - first, batch);
            glVertexPointer(3, GL_FLOAT, 0, batch.Vertices.data());
            if (colored)
                glColorPointer(3, GL_FLOAT, 0, batch.Colors.data());
            glDrawArrays(mode, 0, static_cast<GLsizei>(batch.Count));
        });
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    if (colored) {
        glDisableClientState(GL_COLOR_ARRAY);
        if (batch.Count > 0)
            glColor3fv(batch.Colors.data() + 3 * (batch.Count - 1));
    }
}

// The outline font is the same for every context: read it once.
const TOutlineFont& SharedOutlineFont()
{
    static std::optional<TOutlineFont> font;
    if (!font)
        font = LoadOutlineFont(ResolveFontFile("Arial"));
    return *font;
}

}  // namespace

TScenePainter::~TScenePainter()
{
    // The owner releases while its context is current; a quadric object is
    // plain memory and goes in any case.
    if (m_quadric)
        gluDeleteQuadric(m_quadric);
}

std::string TScenePainter::Init(float fontExtrusion)
{
    Release();
    glEnable(GL_DEPTH_TEST);
    // The current colour is the material's ambient and diffuse colour.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    m_ready = true;
    m_quadric = gluNewQuadric();
    m_ListBase = glGenLists(kFontLists);
    m_GlyphMetrics = {};
    try {
        const TOutlineFont& font = SharedOutlineFont();
        CompileOutlineFont(font, m_ListBase, fontExtrusion);
        m_GlyphMetrics = font.Metrics;
    } catch (const std::exception& error) {
        // Text then draws nothing: the lists exist but are empty.
        for (int code = 0; code < kFontLists; ++code) {
            glNewList(m_ListBase + code, GL_COMPILE);
            glEndList();
        }
        return error.what();
    }
    return {};
}

void TScenePainter::Release()
{
    if (m_ListBase != 0)
        glDeleteLists(m_ListBase, kFontLists);
    m_ListBase = 0;
    for (const auto& [key, list] : m_quadricLists)
        glDeleteLists(list, 1);
    m_quadricLists.clear();
    if (m_quadric)
        gluDeleteQuadric(m_quadric);
    m_quadric = nullptr;
    m_pointArrays.Invalidate();
    m_stillKey.clear();
    m_ready = false;
}

void TScenePainter::ApplyAntiAliasing(bool on, unsigned int hint)
{
    if (on) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glHint(GL_LINE_SMOOTH_HINT, hint);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
}

void TScenePainter::SetupView(const TSceneView3D& scene, TPaintSize size)
{
    m_scene = &scene;
    m_size = size;
    SetupView();
}

void TScenePainter::Paint(const TSceneView3D& scene, TPaintSize size)
{
    m_scene = &scene;
    m_size = size;
    if (!m_ready)
        return;
    const int w = m_size.Width;
    const int h = m_size.Height;
    if (w <= 0 || h <= 0)
        return;
    glViewport(-m_size.Left, -m_size.Bottom, w, h);
    SetupView();
    glClearColor(RedOf(Options.Background) / 255.0f, GreenOf(Options.Background) / 255.0f,
                 BlueOf(Options.Background) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    try {
        // By index and by copy: a point-set handler may change the jobs.
        for (std::size_t i = PaintStillLayer(); i < m_scene->DrawJobs.size(); ++i) {
            const TDrawJob3D job = m_scene->DrawJobs[i];
            PaintJob(job);
        }
        for (const auto& [name, layer] : m_scene->Layers)
            PaintLayer(layer);
    } catch (...) {
        m_pointArrays.EndFrame();
        glMatrixMode(GL_MODELVIEW);
        GLint depth = 1;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        for (; depth > 1; --depth)
            glPopMatrix();
        throw;
    }
    m_pointArrays.EndFrame();
}

std::size_t TScenePainter::PaintStillLayer()
{
    const TStillLayerHooks& hooks = Options.StillLayer;
    // Pictures and jittered passes draw everything; the layer kept stays
    // for the view's next frame, whose key then says whether it still holds.
    if (!hooks.Keep || !hooks.PutBack || m_subpixelOffset != std::array<double, 2>{0, 0} ||
        !m_scene->OnPointSetRequest)
        return 0;
    // The layer ends with the first large point set; the sets up to it are
    // part of its key. Drawing the jobs asks for their sets again, from the
    // set the frame began with (a request may leave the set as it was).
    const PNuSet setBefore = m_CurrentSet;
    std::vector<PNuSet> sets;
    std::size_t jobs = 0;
    try {
        for (std::size_t i = 0; i < m_scene->DrawJobs.size() && jobs == 0; ++i) {
            const TDrawJob3D job = m_scene->DrawJobs[i];
            if (!IsPointSetKind(job.Kind))
                continue;
            sets.push_back(RequestPointSet(job));
            if (sets.back() && sets.back()->Vectors.size() >= Options.StillLayerPoints)
                jobs = i + 1;
        }
    } catch (...) {
        // The jobs are drawn one by one, and the request raises again in its
        // place, after the jobs before it are drawn.
        m_CurrentSet = setBefore;
        return 0;
    }
    if (jobs == 0) {
        m_CurrentSet = setBefore;
        m_stillKey.clear();
        return 0;
    }
    TStillLayerKey key;
    key.PutScene(*m_scene, jobs);
    for (const int v : {m_size.Width, m_size.Height, m_size.ClientWidth, m_size.Left, m_size.Bottom})
        key.Put(v);
    key.Put(Options.Background);
    key.Put(Options.LargeLabels);
    key.Put(Options.Drawing);
    key.Put(Options.Batches);
    key.Put(Options.LargestCachedSet);
    key.Put(m_pointSetChanges);
    for (const PNuSet set : sets) {
        key.Put(reinterpret_cast<std::uintptr_t>(set));
        if (set)
            for (const TNuR v : PointSetFingerprint(*set))
                key.Put(v);
    }
    // The drawing state the layer starts from: the light's position in eye
    // space (set through the model-view matrix the previous frame left) and
    // the current colour, normal, line width and point size, which the
    // layer's first jobs may draw with.
    std::array<float, 4> light{}, color{};
    std::array<float, 3> normal{};
    float lineWidth = 1, pointSize = 1;
    glGetLightfv(GL_LIGHT0, GL_POSITION, light.data());
    glGetFloatv(GL_CURRENT_COLOR, color.data());
    glGetFloatv(GL_CURRENT_NORMAL, normal.data());
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    for (const float v : light)
        key.Put(v);
    for (const float v : color)
        key.Put(v);
    for (const float v : normal)
        key.Put(v);
    key.Put(lineWidth);
    key.Put(pointSize);
    for (const GLenum capability : {GL_LIGHTING, GL_DEPTH_TEST, GL_COLOR_MATERIAL, GL_BLEND, GL_LINE_SMOOTH,
                                    GL_POINT_SMOOTH, GL_CULL_FACE})
        key.Put(glIsEnabled(capability));

    if (key.Bytes() == m_stillKey) {
        hooks.PutBack();
        glColor4fv(m_stillState.Color.data());
        glNormal3fv(m_stillState.Normal.data());
        glLineWidth(m_stillState.LineWidth);
        glPointSize(m_stillState.PointSize);
        // The arrays of the layer's sets stay for the frames that draw it again.
        for (const PNuSet set : sets)
            if (set)
                m_pointArrays.Find(*set);
        ++m_stillPutBacks;
        return jobs;
    }
    m_stillKey.clear();  // a paint error leaves no layer behind
    m_CurrentSet = setBefore;
    for (std::size_t i = 0; i < jobs; ++i) {
        const TDrawJob3D job = m_scene->DrawJobs[i];
        PaintJob(job);
    }
    hooks.Keep();
    glGetFloatv(GL_CURRENT_COLOR, m_stillState.Color.data());
    glGetFloatv(GL_CURRENT_NORMAL, m_stillState.Normal.data());
    glGetFloatv(GL_LINE_WIDTH, &m_stillState.LineWidth);
    glGetFloatv(GL_POINT_SIZE, &m_stillState.PointSize);
    m_stillKey = key.Bytes();
    return jobs;
}

void TScenePainter::SetupView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A shift of 2/W in normalised coordinates is one pixel of the picture.
    if (m_subpixelOffset != std::array<double, 2>{0, 0} && m_size.Width > 0 && m_size.Height > 0)
        glTranslated(2 * m_subpixelOffset[0] / m_size.Width, 2 * m_subpixelOffset[1] / m_size.Height, 0);
    if (m_scene->Orto) {
        const TNuR k = 1.3L;
        glOrtho(static_cast<double>(k * m_scene->View.XMin), static_cast<double>(k * m_scene->View.XMax),
                static_cast<double>(k * m_scene->View.YMin), static_cast<double>(k * m_scene->View.YMax),
                static_cast<double>(k * m_scene->View.ZMin), static_cast<double>(k * m_scene->View.ZMax));
    } else {
        const int h = m_size.Height;
        const double extraDepth = static_cast<double>(std::fabs(m_scene->View.ZMax) + std::fabs(m_scene->View.ZMin));
        gluPerspective(kViewFieldOfView, h > 0 ? static_cast<double>(m_size.Width) / h : 1.0, kViewNear,
                       ViewFarPlane(m_scene->View, m_scene->Eye, extraDepth));
    }
    if (m_scene->Light) {
        // The position goes through the model-view matrix as it is now, which
        // still holds the previous frame's camera: with the camera unchanged
        // the light stays at (10, 10, 10) in the world.
        static constexpr GLfloat kBlackLight[4] = {0, 0, 0, 1};
        glEnable(GL_LIGHTING);
        glLightfv(GL_LIGHT0, GL_POSITION, m_scene->LightPosition.data());
        glLightfv(GL_LIGHT0, GL_SPECULAR, m_scene->LightSpecular.data());
        glLightfv(GL_LIGHT0, GL_DIFFUSE, m_scene->LightDiffuse.data());
        glLightfv(GL_LIGHT0, GL_AMBIENT, kBlackLight);
        glEnable(GL_LIGHT0);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, m_scene->SceneAmbient.data());
    } else {
        glDisable(GL_LIGHTING);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!m_scene->Orto)
        glTranslated(0, 0, -static_cast<double>(std::fabs(m_scene->View.ZMax) + std::fabs(m_scene->View.ZMin)));
    gluLookAt(m_scene->Eye[0], m_scene->Eye[1], m_scene->Eye[2], m_scene->Center[0], m_scene->Center[1], m_scene->Center[2], m_scene->Up[0], m_scene->Up[1], m_scene->Up[2]);
}

PNuSet TScenePainter::RequestPointSet(const TDrawJob3D& job)
{
    if (!m_scene->OnPointSetRequest)
        throw EAccessViolation("VisualizationControl3D.PaintJob (" + DrawItemName(job.Kind) +
                               "): Callback function PointSetRequest not defined.");
    PNuSet set = m_CurrentSet;
    m_scene->OnPointSetRequest(job.Name, set);
    m_CurrentSet = set;
    return set;
}

void TScenePainter::PaintLayer(const TSceneLayer& layer)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    if (!layer.Points.empty()) {
        SetColor(layer.PointColor);
        glPointSize(static_cast<float>(layer.PointSize));
        glBegin(GL_POINTS);
        for (const auto& p : layer.Points)
            glVertex3d(p[0], p[1], p[2]);
        glEnd();
    }
    if (layer.Polygon.size() >= 3) {
        // After everything opaque, and without writing depth, so that the
        // curve behind the polygon shows through it and nothing is cut away.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        const auto alpha = static_cast<GLubyte>(std::lround(std::clamp(layer.PolygonOpacity, 0.0, 1.0) * 255));
        glColor4ub(RedOf(layer.PolygonColor), GreenOf(layer.PolygonColor), BlueOf(layer.PolygonColor), alpha);
        glBegin(GL_POLYGON);
        for (const auto& p : layer.Polygon)
            glVertex3d(p[0], p[1], p[2]);
        glEnd();
    }
    glPopAttrib();
    PaintCloud(layer.Cloud);
}

void TScenePainter::PaintJob(const TDrawJob3D& job)
{
    const TDrawJobGeneralStyle& style = job.Style;
    const std::span<const TNuR> v1 = job.Vector1;
    const std::span<const TNuR> v2 = job.Vector2;
    switch (job.Kind) {
    case di3Point:
        SetColor(style.Color);
        glPointSize(static_cast<float>(style.Size));
        glBegin(GL_POINTS);
        Vertex(v1);
        glEnd();
        break;
    case di3PointSet: DrawPointSet(job, GL_POINTS, false); break;
    case di3Lines: DrawPointSet(job, GL_LINES, false); break;
    case di3LineStrip: DrawPointSet(job, GL_LINE_STRIP, false); break;
    case di3LineLoop: DrawPointSet(job, GL_LINE_LOOP, false); break;
    case di3Triangle: DrawTriangles(job); break;
    case di3TriangleFan: DrawPointSet(job, GL_TRIANGLE_FAN, false); break;
    case di3TriangleStrip: DrawPointSet(job, GL_TRIANGLE_STRIP, false); break;
    case di3Rectangle: DrawPointSet(job, GL_QUADS, false); break;
    case di3Polygon: DrawPointSet(job, GL_POLYGON, false); break;
    case di3ColoredPointSet: DrawPointSet(job, GL_POINTS, true); break;
    case di3ColoredLines: DrawPointSet(job, GL_LINES, true); break;
    case di3ColoredLineStrip: DrawPointSet(job, GL_LINE_STRIP, true); break;
    case di3Sparcs: DrawArcs(job, false); break;
    case di3SColoredparcs: DrawArcs(job, true); break;
    case di3Arrow: DrawArrow(job); break;
    case di3Axes:
        DrawAxis(m_scene->ZAxis, static_cast<double>(m_scene->View.ZMin), static_cast<double>(m_scene->View.ZMax));
        glPushMatrix();
        glRotated(-90, 1, 0, 0);  // local +z along world +y
        DrawAxis(m_scene->YAxis, static_cast<double>(m_scene->View.YMin), static_cast<double>(m_scene->View.YMax));
        glRotated(90, 0, 1, 0);  // local +z along world +x
        DrawAxis(m_scene->XAxis, static_cast<double>(m_scene->View.XMin), static_cast<double>(m_scene->View.XMax));
        glPopMatrix();
        break;
    case di3Line: DrawSegment(style, v1, v2); break;
    case di3Box:
        SetColor(style.Color);
        DrawBox(Component(v1, 0), Component(v1, 1), Component(v1, 2), Component(v2, 0), Component(v2, 1),
                Component(v2, 2));
        break;
    case di3Sphere:
        SetColor(style.Color);
        glPushMatrix();
        glTranslated(Component(v1, 0), Component(v1, 1), Component(v1, 2));
        DrawQuadric({0, static_cast<double>(job.Radius), 0, 0, style.Size, style.Size2});
        glPopMatrix();
        break;
    case di3Cylinder:
        SetColor(style.Color);
        glPushMatrix();
        glTranslated(Component(v1, 0), Component(v1, 1), Component(v1, 2));
        DrawQuadric({1, Component(v2, 0), Component(v2, 0), Component(v2, 1), style.Size2, 1});
        glPopMatrix();
        break;
    case di3Cone:
        SetColor(style.Color);
        glPushMatrix();
        glTranslated(Component(v1, 0), Component(v1, 1), Component(v1, 2));
        DrawQuadric({1, Component(v2, 0), Component(v2, 1), Component(v2, 2), style.Size2, style.Size2});
        glPopMatrix();
        break;
    case di3Grid: DrawGrid(job); break;
    case di3GridWalls: DrawGridWalls(job); break;
    default: break;  // di3None, 12, 14 and 27 … 255 draw nothing
    }
}

void TScenePainter::DrawPointSet(const TDrawJob3D& job, unsigned int mode, bool colored)
{
    const PNuSet set = RequestPointSet(job);
    if (!colored)
        SetColor(job.Style.Color);
    if (mode == GL_POINTS)
        glPointSize(static_cast<float>(job.Style.Size));
    else if (mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP)
        glLineWidth(static_cast<float>(job.Style.Size));
    if (!set || set->Vectors.empty())
        return;
    if (Options.Drawing == TGeometryDrawing::Immediate) {
        glBegin(mode);
        for (const std::span<const TNuR> v : set->Vectors)
            colored ? ColoredVertex(v) : Vertex(v);
        glEnd();
        return;
    }
    const TArcRange all{0, set->Vectors.size()};
    DrawRanges(*set, mode, colored, {&all, 1});
}

void TScenePainter::DrawRanges(const TNuSet& set, unsigned int mode, bool colored, std::span<const TArcRange> ranges)
{
    if (const TPointArrays* cached = m_pointArrays.Find(set))
        DrawCachedRanges(*cached, mode, colored, ranges, Options.Batches);
    else if (set.Vectors.size() > Options.LargestCachedSet && SplitsIntoBatches(mode))
        DrawConvertedRanges(set, mode, colored, ranges, Options.Batches);
    else
        DrawCachedRanges(m_pointArrays.Get(set), mode, colored, ranges, Options.Batches);
}

void TScenePainter::DrawArcs(const TDrawJob3D& job, bool colored)
{
    const PNuSet set = RequestPointSet(job);
    if (!colored)
        SetColor(job.Style.Color);
    glLineWidth(static_cast<float>(job.Style.Size));
    if (!set)
        return;
    const std::vector<TArcRange> arcs = ArcRanges(set->Name, set->Vectors.size());
    if (arcs.empty())
        return;
    if (Options.Drawing == TGeometryDrawing::Immediate) {
        for (const TArcRange& arc : arcs) {
            glBegin(GL_LINE_STRIP);
            for (std::size_t i = arc.First; i < arc.First + arc.Count; ++i)
                colored ? ColoredVertex(set->Vectors[i]) : Vertex(set->Vectors[i]);
            glEnd();
        }
        return;
    }
    DrawRanges(*set, GL_LINE_STRIP, colored, arcs);
}

void TScenePainter::DrawTriangles(const TDrawJob3D& job)
{
    const PNuSet set = RequestPointSet(job);
    SetColor(job.Style.Color);
    if (!set)
        return;
    const TNuVectorList& v = set->Vectors;
    if (v.size() % 3 != 0)
        throw EInvalidArgument("VisualizationControl3D.PaintJob (di3Trangle): Number of vectors not an integral multiple of 3.");
    // Every normal first: a vector error then leaves before anything is drawn.
    std::vector<std::array<double, 3>> normals;
    normals.reserve(v.size() / 3);
    for (std::size_t i = 0; i < v.size(); i += 3)
        normals.push_back(TriangleNormal(v[i], v[i + 1], v[i + 2]));
    glBegin(GL_TRIANGLES);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i % 3 == 0) {
            const std::array<double, 3>& n = normals[i / 3];
            // A zero-area triangle has no normal; it covers no pixels either,
            // and keeping the current normal leaves later lit drawing intact.
            if (std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]))
                glNormal3dv(n.data());
        }
        Vertex(v[i]);
    }
    glEnd();
}

void TScenePainter::DrawArrow(const TDrawJob3D& job)
{
    const TDrawJobGeneralStyle& style = job.Style;
    const std::span<const TNuR> v1 = job.Vector1;
    const std::span<const TNuR> v2 = job.Vector2;
    DrawSegment(style, v1, v2);

    const auto component = [](std::span<const TNuR> v, std::size_t i) { return i < v.size() ? v[i] : TNuR{0}; };
    const TNuR dx = component(v2, 0) - component(v1, 0);
    const TNuR dy = component(v2, 1) - component(v1, 1);
    const TNuR dz = component(v2, 2) - component(v1, 2);
    // Coinciding ends give the head no direction: draw the line only.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz) || (dx == 0 && dy == 0 && dz == 0))
        return;
    glPushMatrix();
    SetColor(style.Color2);
    glTranslated(Component(v2, 0), Component(v2, 1), Component(v2, 2));
    if (dx == 0 && dy == 0) {
        if (dz < 0) {
            const TGLMatrix mirror = GLMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
            glMultMatrixd(mirror.data());
        }
    } else {
        const TGLMatrix rotation = GLMatrixFrom3x3(ArrowRotation(dx, dy, dz));
        glMultMatrixd(rotation.data());
    }
    DrawQuadric({1, style.Size2 / 20.0, 0, style.Size3 / 20.0, kHeadSlices, kHeadStacks});
    glPopMatrix();
}

void TScenePainter::DrawAxis(const TAxisStyle3D& axis, double Min, double Max)
{
    if (!axis.Visible)
        return;
    SetColor(axis.LineColor);
    glLineWidth(static_cast<float>(axis.LineWidth));
    glBegin(GL_LINES);
    glVertex3d(0, 0, Min);
    glVertex3d(0, 0, Max);
    glEnd();

    if (axis.Arrow) {
        glPushMatrix();
        SetColor(axis.ArrowColor);
        glTranslated(0, 0, Max);
        DrawQuadric({1, static_cast<double>(axis.ArrowRadius), 0, static_cast<double>(axis.ArrowLength), kHeadSlices,
                     kHeadStacks});
        glPopMatrix();
    }

    if (axis.Ticks) {
        // A tick is TickSize pixels long on screen when the axis spans the
        // client width; off-screen pictures keep the window's proportions.
        const int clientWidth = std::max(1, m_size.ClientWidth);
        const TNuR t = (static_cast<TNuR>(Max) - Min) * axis.TickSize / clientWidth;
        const auto cross = [t](TNuR v) {
            const double z = static_cast<double>(v), d = static_cast<double>(t);
            glVertex3d(-d, 0, z);
            glVertex3d(d, 0, z);
            glVertex3d(0, -d, z);
            glVertex3d(0, d, z);
        };
        glPushMatrix();
        SetColor(axis.TickColor);
        glBegin(GL_LINES);
        Walk(axis.TickSpacing, axis.TickSpacing, true, Max, cross);
        glEnd();
        glPopMatrix();
        glPushMatrix();
        glBegin(GL_LINES);
        Walk(-axis.TickSpacing, axis.TickSpacing, false, Min, cross);
        glEnd();
        glPopMatrix();
    }

    if (axis.Labels) {
        SetColor(axis.LabelColor);
        const double em = LabelPixels(Options.LargeLabels ? kLargeLabelPixels : kLabelPixels);
        // Right of the axis, its capitals' middle at the value.
        const auto label = [this, em](TNuR v) {
            DrawScreenText(AxisLabelText(v), {0, 0, static_cast<double>(v)}, em, TTextPlace::RightOf);
        };
        Walk(axis.LabelSpacing, axis.LabelSpacing, true, Max, label);
        Walk(-axis.LabelSpacing, axis.LabelSpacing, false, Min, label);
    }

    if (!axis.Caption.empty()) {
        // Centred beyond the axis' end, in the colour last set for this axis.
        DrawScreenText(ToSingleByteText(axis.Caption), {0, 0, Max + 1.1 * static_cast<double>(axis.ArrowLength)},
                       LabelPixels(kCaptionPixels), TTextPlace::CentredOn);
    }
}

double TScenePainter::LabelPixels(double windowPixels) const
{
    // A picture of another size than the view keeps the view's proportions.
    return m_size.ClientWidth > 0 ? windowPixels * m_size.Width / m_size.ClientWidth : windowPixels;
}

void TScenePainter::DrawScreenText(const std::string& text, std::array<double, 3> at, double emPixels, TTextPlace place)
{
    // The anchor goes through the model-view matrix; the glyphs are then laid
    // out in eye space, facing the viewer and emPixels tall per em at the
    // anchor's depth, so text reads the same from every side and at every zoom.
    GLdouble modelView[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double eye[3];
    for (int i = 0; i < 3; ++i)
        eye[i] = modelView[i] * at[0] + modelView[4 + i] * at[1] + modelView[8 + i] * at[2] + modelView[12 + i];
    const double w = projection[11] * eye[2] + projection[15];  // the clip w: the depth in perspective, 1 in parallel
    if (!(w > 0) || m_size.Height <= 0)
        return;  // behind the eye
    const double pixelsPerUnit = std::fabs(projection[5]) * m_size.Height / 2 / w;
    const double scale = emPixels / pixelsPerUnit;
    const double width = GlyphTextWidth(m_GlyphMetrics, text);
    const double height = GlyphTextHeight(m_GlyphMetrics, text);
    const double left = place == TTextPlace::RightOf ? 0.5 : -width / 2;
    glPushMatrix();
    glLoadIdentity();
    glTranslated(eye[0], eye[1], eye[2]);
    glScaled(scale, scale, scale);
    glTranslated(left, -height / 2, static_cast<double>(m_scene->FontExtrusion) / 2);
    glListBase(m_ListBase);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawLabel(text);
    glPopMatrix();
}

void TScenePainter::DrawLabel(const std::string& text)
{
    // Code 255 has no glyph list; the list after the font may belong to something else.
    std::string codes;
    codes.reserve(text.size());
    for (const char c : text)
        if (static_cast<unsigned char>(c) != 0xFF)
            codes.push_back(c);
    if (!codes.empty())
        glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_BYTE, codes.data());
}

void TScenePainter::DrawGrid(const TDrawJob3D& job)
{
    SetColor(job.Style.Color);
    glLineWidth(static_cast<float>(job.Style.Size));
    const double xMin = static_cast<double>(m_scene->View.XMin), xMax = static_cast<double>(m_scene->View.XMax);
    const double yMin = static_cast<double>(m_scene->View.YMin), yMax = static_cast<double>(m_scene->View.YMax);
    glBegin(GL_LINES);
    Walk(m_scene->View.XMin, m_scene->XAxis.TickSpacing, true, m_scene->View.XMax, [&](TNuR x) {
        glVertex3d(static_cast<double>(x), yMin, 0);
        glVertex3d(static_cast<double>(x), yMax, 0);
    });
    Walk(m_scene->View.YMin, m_scene->YAxis.TickSpacing, true, m_scene->View.YMax, [&](TNuR y) {
        glVertex3d(xMin, static_cast<double>(y), 0);
        glVertex3d(xMax, static_cast<double>(y), 0);
    });
    glEnd();
}

void TScenePainter::DrawGridWalls(const TDrawJob3D& job)
{
    SetColor(job.Style.Color);
    glLineWidth(static_cast<float>(job.Style.Size));
    const std::int32_t flags = job.Style.Flags;
    const double x0 = static_cast<double>(m_scene->View.XMin), x1 = static_cast<double>(m_scene->View.XMax);
    const double y0 = static_cast<double>(m_scene->View.YMin), y1 = static_cast<double>(m_scene->View.YMax);
    const double z0 = static_cast<double>(m_scene->View.ZMin), z1 = static_cast<double>(m_scene->View.ZMax);
    const auto line = [](double ax, double ay, double az, double bx, double by, double bz) {
        glVertex3d(ax, ay, az);
        glVertex3d(bx, by, bz);
    };
    const auto forX = [&](auto draw) { Walk(m_scene->View.XMin, m_scene->XAxis.TickSpacing, true, m_scene->View.XMax, [&](TNuR x) { draw(static_cast<double>(x)); }); };
    const auto forY = [&](auto draw) { Walk(m_scene->View.YMin, m_scene->YAxis.TickSpacing, true, m_scene->View.YMax, [&](TNuR y) { draw(static_cast<double>(y)); }); };
    const auto forZ = [&](auto draw) { Walk(m_scene->View.ZMin, m_scene->ZAxis.TickSpacing, true, m_scene->View.ZMax, [&](TNuR z) { draw(static_cast<double>(z)); }); };
    glBegin(GL_LINES);
    for (const auto& [bit, z] : {std::pair{kGridWallZMin, z0}, std::pair{kGridWallZMax, z1}})
        if (flags & bit) {
            forX([&](double x) { line(x, y0, z, x, y1, z); });
            forY([&](double y) { line(x0, y, z, x1, y, z); });
        }
    for (const auto& [bit, x] : {std::pair{kGridWallXMin, x0}, std::pair{kGridWallXMax, x1}})
        if (flags & bit) {
            forY([&](double y) { line(x, y, z0, x, y, z1); });
            forZ([&](double z) { line(x, y0, z, x, y1, z); });
        }
    for (const auto& [bit, y] : {std::pair{kGridWallYMin, y0}, std::pair{kGridWallYMax, y1}})
        if (flags & bit) {
            forX([&](double x) { line(x, y, z0, x, y, z1); });
            forZ([&](double z) { line(x0, y, z, x1, y, z); });
        }
    glEnd();
}

double TScenePainter::SphereRadiusOnScreen(double radius) const
{
    GLdouble modelView[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // The largest stretch of the model-view's 3 × 3 block bounds the radius in eye space.
    double scale = 0;
    for (int column = 0; column < 3; ++column)
        scale = std::max(scale, std::hypot(modelView[4 * column], modelView[4 * column + 1], modelView[4 * column + 2]));
    const double r = radius * scale;
    // The centre in eye space, and its clip w; the nearest point of the sphere
    // is r closer, which bounds the outline also for a ball near the eye.
    const double z = modelView[14];
    const double w = projection[11] * z + projection[15];
    const double nearestW = projection[11] != 0 ? w - r : w;
    if (!(nearestW > 0))
        return std::numeric_limits<double>::infinity();
    const double pixelsPerUnit = std::max(std::fabs(projection[0]) * m_size.Width, std::fabs(projection[5]) * m_size.Height) / 2;
    return r * pixelsPerUnit / nearestW;
}

void TScenePainter::DrawQuadric(TQuadricKey key)
{
    if (key.Shape == 0 && Options.Drawing == TGeometryDrawing::Cached) {
        // A ball a few dozen pixels wide looks the same with far fewer than
        // its 256 × 256 divisions, which cost more than the rest of the scene.
        const int slices = SphereSlicesFor(SphereRadiusOnScreen(std::fabs(key.A)), kSphereOutlineTolerance);
        const int most = std::max(key.Slices, key.Stacks);
        if (slices < most) {
            const double k = static_cast<double>(slices) / most;
            key.Slices = std::max(3, static_cast<int>(std::ceil(key.Slices * k)));
            key.Stacks = std::max(2, static_cast<int>(std::ceil(key.Stacks * k)));
        }
    }
    const auto draw = [this, &key] {
        if (key.Shape == 0)
            gluSphere(m_quadric, key.A, key.Slices, key.Stacks);
        else
            gluCylinder(m_quadric, key.A, key.B, key.C, key.Slices, key.Stacks);
    };
    if (!m_quadric)
        return;
    if (Options.Drawing == TGeometryDrawing::Immediate) {
        draw();
        return;
    }
    // A sphere is closed: every pixel its back faces cover, its front faces
    // cover nearer, so skipping the back faces leaves the picture unchanged and
    // halves the triangles of a finely divided ball. That holds while the
    // projection keeps the faces' orientation, which an orthographic box
    // with a reversed extent would not.
    const bool cull = key.Shape == 0 && (!m_scene->Orto || ((m_scene->View.XMax - m_scene->View.XMin) > 0 && (m_scene->View.YMax - m_scene->View.YMin) > 0 &&
                                                    (m_scene->View.ZMax - m_scene->View.ZMin) > 0));
    const auto call = [cull](GLuint list) {
        if (cull)
            glEnable(GL_CULL_FACE);
        glCallList(list);
        if (cull)
            glDisable(GL_CULL_FACE);
    };
    // The same quadric is drawn every frame (axis heads, the ball): compile it once.
    for (const auto& [cached, list] : m_quadricLists)
        if (cached == key) {
            call(list);
            return;
        }
    if (m_quadricLists.size() >= kQuadricListLimit) {
        for (const auto& entry : m_quadricLists)
            glDeleteLists(entry.second, 1);
        m_quadricLists.clear();
    }
    const GLuint list = glGenLists(1);
    if (list == 0) {
        draw();
        return;
    }
    glNewList(list, GL_COMPILE);
    draw();
    glEndList();
    m_quadricLists.emplace_back(key, list);
    call(list);
}
