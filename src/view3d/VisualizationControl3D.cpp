#include "view3d/VisualizationControl3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "common/Exceptions.h"
#include "view3d/GLPrimitives.h"
#include "view3d/JitteredPasses.h"
#include "view3d/OffscreenPicture.h"
#include "view3d/PixelReadback.h"
#include "view3d/CameraFit.h"
#include "view3d/SceneMath.h"

namespace {

constexpr TNuR kWheelStep = 0.02L;               // distance per wheel unit (120 units a notch)
constexpr TNuR kCtrlKeyStep = 22.5L;

// Binds a frame for drawing or reading and gives the widget its own
// framebuffer back afterwards, also when drawing raises.
class TFrameBinding {
public:
    explicit TFrameBinding(QOpenGLFramebufferObject& frame) : m_frame(frame) { m_frame.bind(); }
    ~TFrameBinding() { m_frame.release(); }
    TFrameBinding(const TFrameBinding&) = delete;
    TFrameBinding& operator=(const TFrameBinding&) = delete;

private:
    QOpenGLFramebufferObject& m_frame;
};

// Only the view's own frames keep a still layer: pictures, tiles and
// jittered passes draw every job.
class TStillLayerWhile {
public:
    TStillLayerWhile(TPaintOptions& options, TStillLayerHooks hooks) : m_options(options)
    {
        m_options.StillLayer = std::move(hooks);
    }
    ~TStillLayerWhile() { m_options.StillLayer = {}; }
    TStillLayerWhile(const TStillLayerWhile&) = delete;
    TStillLayerWhile& operator=(const TStillLayerWhile&) = delete;

private:
    TPaintOptions& m_options;
};

}  // namespace

TVisualizationControl3D::TVisualizationControl3D(QWidget* parent) : QOpenGLWidget(parent)
{
    setFormat(WindowPixelFormat());
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button held are passed on to the owner (OnMouseMove).
    setMouseTracking(true);
    UpdateEye();
}

TVisualizationControl3D::~TVisualizationControl3D()
{
    if (context()) {
        // The base class destroys the context after this object's members are
        // gone: release everything now and ignore its teardown signal.
        disconnect(context(), nullptr, this, nullptr);
        makeCurrent();
        ReleaseGLResources();
        doneCurrent();
    }
}

void TVisualizationControl3D::InitGL()
{
    if (!context()) {
        // A hidden widget gets its context when it is first drawn; drawing it
        // into an image runs initializeGL now.
        grabFramebuffer();
        return;
    }
    makeCurrent();
    InitGLState();
}

void TVisualizationControl3D::initializeGL()
{
    InitGLState();
}

void TVisualizationControl3D::InitGLState()
{
    QOpenGLContext* ctx = context();
    GLContext = ctx;
    if (!m_contextHooked) {
        m_contextHooked = true;
        connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, [this, ctx] {
            makeCurrent();
            ReleaseGLResources();
            doneCurrent();
            if (GLContext == ctx)
                GLContext = nullptr;
            m_contextHooked = false;
        });
    }
    ReleaseGLResources();
    const std::string fontError = m_painter.Init(static_cast<float>(FontExtrusion));
    TScenePainter::ApplyAntiAliasing(m_antiAliasing, GL_DONT_CARE);
    m_GLReady = true;
    if (!fontError.empty()) {
        const QString text = QString::fromStdString(fontError);
        QPointer<TVisualizationControl3D> self(this);
        // Not from inside the paint that may have started this.
        QTimer::singleShot(0, this, [self, text] {
            if (self)
                QMessageBox::critical(self, QString(), text);
        });
    }
}

void TVisualizationControl3D::ReleaseGLResources()
{
    m_painter.Release();
    m_stillFrame.reset();
    m_backFrame.reset();
    m_frontFrame.reset();
    m_frontValid = false;
    m_GLReady = false;
}

int TVisualizationControl3D::ClientPixelWidth() const
{
    return static_cast<int>(width() * devicePixelRatioF() + 0.5);
}

int TVisualizationControl3D::ClientPixelHeight() const
{
    return static_cast<int>(height() * devicePixelRatioF() + 0.5);
}

void TVisualizationControl3D::ClearFrame(QOpenGLFramebufferObject& frame)
{
    TFrameBinding binding(frame);
    glViewport(0, 0, frame.width(), frame.height());
    const TColor bg = m_painter.Options.Background;
    glClearColor(RedOf(bg) / 255.0f, GreenOf(bg) / 255.0f, BlueOf(bg) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TVisualizationControl3D::EnsureFrames()
{
    const QSize size(std::max(1, ClientPixelWidth()), std::max(1, ClientPixelHeight()));
    if (m_backFrame && m_backFrame->size() == size)
        return;
    m_backFrame = std::make_unique<QOpenGLFramebufferObject>(size, BitmapPixelFormat());
    m_frontFrame = std::make_unique<QOpenGLFramebufferObject>(size, BitmapPixelFormat());
    ClearFrame(*m_backFrame);
    ClearFrame(*m_frontFrame);
    m_frontValid = false;
}

TStillLayerHooks TVisualizationControl3D::StillLayerHooks(QOpenGLFramebufferObject& frame)
{
    const auto copy = [](QOpenGLFramebufferObject& to, QOpenGLFramebufferObject& from) {
        const QRect all(QPoint(0, 0), from.size());
        QOpenGLFramebufferObject::blitFramebuffer(&to, all, &from, all, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                                                  GL_NEAREST, 0, 0, QOpenGLFramebufferObject::RestoreFrameBufferBinding);
    };
    return {[this, &frame, copy] {
                // Of the frame's own format: the depths copy bit for bit.
                if (!m_stillFrame || m_stillFrame->size() != frame.size())
                    m_stillFrame = std::make_unique<QOpenGLFramebufferObject>(frame.size(), BitmapPixelFormat());
                copy(*m_stillFrame, frame);
            },
            [this, &frame, copy] { copy(frame, *m_stillFrame); }};
}

void TVisualizationControl3D::PaintInto(QOpenGLFramebufferObject& frame)
{
    TFrameBinding binding(frame);
    if (!m_antiAliasing) {
        TStillLayerWhile still(m_painter.Options, StillLayerHooks(frame));
        Paint();
        return;
    }
    const int width = frame.width();
    const int height = frame.height();
    PutPixels(PaintJitteredPasses(m_painter, width, height, [this] { Paint(); }), width, height);
}

void TVisualizationControl3D::DrawScene()
{
    if (!m_GLReady)
        return;
    makeCurrent();
    EnsureFrames();
    ++m_sceneDrawings;
    PaintInto(*m_backFrame);
}

void TVisualizationControl3D::SwapFrame()
{
    if (!m_GLReady || !m_backFrame)
        return;
    std::swap(m_backFrame, m_frontFrame);
    m_frontValid = true;
    m_swapPending = true;
    update();
}

void TVisualizationControl3D::resizeGL(int, int)
{
    // The frames follow the new size at the next paint; until the owner draws
    // again, the window shows a fresh frame of the scene.
}

void TVisualizationControl3D::paintGL()
{
    EnsureFrames();
    if (!m_swapPending) {
        try {
            PaintInto(*m_backFrame);
        } catch (const std::exception& error) {
            emit PaintFailed(QString::fromUtf8(error.what()));
        }
        if (!m_frontValid) {
            // Nothing shown yet at this size: show what was just drawn.
            std::swap(m_backFrame, m_frontFrame);
            m_frontValid = true;
        }
    }
    m_swapPending = false;
    QOpenGLFramebufferObject::blitFramebuffer(nullptr, QRect(QPoint(0, 0), m_frontFrame->size()), m_frontFrame.get(),
                                              QRect(QPoint(0, 0), m_frontFrame->size()));
}

void TVisualizationControl3D::AddDrawJob(const TDrawJob3D& job, int Refresh)
{
    DrawJobs.push_back(job);
    if (Refresh == 1 || Refresh == 2)
        DrawScene();
    if (Refresh == 2)
        SwapFrame();
}

void TVisualizationControl3D::UpdateEye()
{
    Eye = EyeFromAngles(Distance, Polar, Azimuth);
}

void TVisualizationControl3D::SetLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                                        double centerZ, double upX, double upY, double upZ)
{
    Eye = {static_cast<float>(eyeX), static_cast<float>(eyeY), static_cast<float>(eyeZ)};
    Center = {static_cast<float>(centerX), static_cast<float>(centerY), static_cast<float>(centerZ)};
    Up = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    SetupFrameState();
}

void TVisualizationControl3D::SetBgColor(TColor color)
{
    if (color == m_painter.Options.Background)
        return;
    m_painter.Options.Background = color;
    DrawScene();
    SwapFrame();
}

void TVisualizationControl3D::SetLargeLabels(bool on)
{
    if (on == m_painter.Options.LargeLabels)
        return;
    m_painter.Options.LargeLabels = on;
    DrawScene();
    SwapFrame();
}

bool TVisualizationControl3D::TabStop() const
{
    return focusPolicy() != Qt::NoFocus;
}

void TVisualizationControl3D::SetTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
}

void TVisualizationControl3D::SetAntiAliasing(bool on, unsigned int hint)
{
    m_antiAliasing = on;
    if (!context())
        return;
    makeCurrent();
    TScenePainter::ApplyAntiAliasing(on, hint);
}

bool TVisualizationControl3D::GetAntiAliasing()
{
    if (!context())
        return m_antiAliasing;
    makeCurrent();
    return glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
}

void TVisualizationControl3D::PointSetChanged()
{
    m_painter.PointSetChanged();
}

void TVisualizationControl3D::SetGeometryDrawing(TGeometryDrawing drawing)
{
    m_painter.Options.Drawing = drawing;
}

// ---- Capture ----

void TVisualizationControl3D::ReadClientPixels(TNuPM& PM)
{
    PM = TNuPM{};
    if (!m_GLReady)
        return;
    makeCurrent();
    EnsureFrames();
    TFrameBinding binding(*m_frontFrame);
    ReadFrontBuffer(ClientPixelWidth(), ClientPixelHeight(), PM);
}

QImage TVisualizationControl3D::ReadBitmap(int W, int H)
{
    if (!m_GLReady)
        return {};
    makeCurrent();
    EnsureFrames();
    TNuPM pixels;
    TFrameBinding binding(*m_frontFrame);
    ReadFrontBuffer(W, H, pixels);
    return PixmapToBitmap(pixels);
}

QImage TVisualizationControl3D::GetClientBitmap()
{
    TNuPM pixels;
    ReadClientPixels(pixels);
    return PixmapToBitmap(pixels);
}

QImage TVisualizationControl3D::RenderToBitmap(int W, int H)
{
    if (W <= 0 || H <= 0)
        return {};
    std::unique_ptr<TTiledPicture> picture = StartPicture(W, H);
    if (!picture)
        return {};
    while (!picture->Done())
        picture->RenderNextTile();
    return picture->Image();
}

std::unique_ptr<TTiledPicture> TVisualizationControl3D::StartPicture(int W, int H, int tileSize)
{
    if (!m_GLReady)
        InitGL();
    if (!m_GLReady)
        return {};
    makeCurrent();
    // Drawn in the view's own context with the off-screen road that pictures
    // made without a display take, so the picture has the same font,
    // anti-aliasing and light as the window; only the projection's aspect
    // follows the requested size, and the ticks keep the window's.
    return std::make_unique<TTiledPicture>(m_painter, *this, TPaintSize{W, H, ClientPixelWidth()}, m_antiAliasing,
                                           tileSize);
}

void TVisualizationControl3D::SetupFrameState()
{
    if (!m_GLReady)
        return;
    makeCurrent();
    m_painter.SetupView(*this, {ClientPixelWidth(), ClientPixelHeight(), ClientPixelWidth()});
}

void TVisualizationControl3D::RenderTile(TTiledPicture& picture)
{
    makeCurrent();
    picture.RenderNextTile();
}

void TVisualizationControl3D::Paint()
{
    m_painter.Paint(*this, {ClientPixelWidth(), ClientPixelHeight(), ClientPixelWidth()});
}

// ---- Interaction ----

void TVisualizationControl3D::RotateBy(TNuR dAzimuth, TNuR dPolar)
{
    Azimuth += dAzimuth;
    Polar += dPolar;
    UpdateEye();
    DrawScene();
    SwapFrame();
}

void TVisualizationControl3D::mousePressEvent(QMouseEvent* event)
{
    emit OnMouseDown(event);
    // Qt has already given a click-focus widget the focus.
    const QPoint p = event->position().toPoint();
    m_LastMouseX = p.x();
    m_LastMouseY = p.y();
    if (event->button() == Qt::LeftButton)
        m_leftDrag = true;
}

void TVisualizationControl3D::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftDrag = false;
    QOpenGLWidget::mouseReleaseEvent(event);
}

void TVisualizationControl3D::mouseMoveEvent(QMouseEvent* event)
{
    emit OnMouseMove(event);
    if (!m_leftDrag || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = event->position().toPoint();
    // Dragging right lowers the azimuth, dragging up raises the polar angle.
    const std::int32_t dx = m_LastMouseX - p.x();
    const std::int32_t dy = m_LastMouseY - p.y();
    RotateBy(dx * MouseSensitivity, dy * MouseSensitivity);
    m_LastMouseX = p.x();
    m_LastMouseY = p.y();
}

void TVisualizationControl3D::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();  // 120 per notch, positive away from the user
    if (delta != 0) {
        Distance = std::min(std::max(Distance + kWheelStep * delta, kMinCameraDistance), kMaxCameraDistance);
        UpdateEye();
        DrawScene();
        SwapFrame();
    }
    // Not consumed: the parent may react to the wheel as well.
    event->ignore();
}

void TVisualizationControl3D::keyPressEvent(QKeyEvent* event)
{
    const TNuR step = (event->modifiers() & Qt::ControlModifier) ? kCtrlKeyStep : 1;
    switch (event->key()) {
    case Qt::Key_Left: RotateBy(step, 0); break;
    case Qt::Key_Right: RotateBy(-step, 0); break;
    case Qt::Key_Up: RotateBy(0, -step); break;
    case Qt::Key_Down: RotateBy(0, step); break;
    default: QOpenGLWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool TVisualizationControl3D::focusNextPrevChild(bool)
{
    // The view wants every key, Tab included, once it has the focus.
    return false;
}
