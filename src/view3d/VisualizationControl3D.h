#pragma once

// The reusable 3-D view: an OpenGL widget that draws an ordered list of draw
// jobs inside a view box, turns its camera on mouse and key input and renders
// itself into an image of any size.
//
// Frames are double-buffered by the view itself: DrawScene renders into the
// back frame, SwapFrame makes it the shown (front) frame, and the widget always
// presents the front frame. A paint the window system asks for renders the
// back frame without showing it, so nothing half-made ever reaches the screen
// and GetClientBitmap returns exactly what is shown.

#include <QOpenGLWidget>
#include <QImage>
#include <array>
#include <memory>
#include <vector>

#include "view3d/OffscreenPicture.h"
#include "view3d/ScenePainter.h"
#include "view3d/SceneView.h"

class QOpenGLFramebufferObject;

class TVisualizationControl3D : public QOpenGLWidget, public TSceneView3D {
    Q_OBJECT

public:
    explicit TVisualizationControl3D(QWidget* parent = nullptr);
    ~TVisualizationControl3D() override;

    // The scene (TSceneView3D) changes show at the next paint.

    // The camera angles: the eye on a sphere of radius Distance around the
    // origin, Polar degrees from +z, Azimuth degrees from +x towards +y. After
    // changing them call UpdateEye, then DrawScene and SwapFrame.
    TNuR Distance = 1.41421356237309504880168872420969808L;  // √2
    TNuR Polar = 45;
    TNuR Azimuth = 45;
    TNuR MouseSensitivity = 0.2L;  // degrees per pixel of drag

    // Creates the rendering context (also while the widget is hidden) and the
    // outline font; from then on the view paints. Calling it again rebuilds
    // the font and the context's drawing state.
    void InitGL();
    bool IsGLReady() const { return m_GLReady; }

    // Appends a copy of the job; Refresh 1 then paints the back frame, 2 also shows it.
    void AddDrawJob(const TDrawJob3D& job, int Refresh);
    // Eye from Distance, Polar and Azimuth; Center and Up stay. Draws nothing.
    void UpdateEye();
    // Sets eye, target and up directly and applies projection, light and camera.
    void SetLookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
                   double upY, double upZ);
    TColor BgColor() const { return m_painter.Options.Background; }
    // A new colour is stored and shown at once (DrawScene, SwapFrame).
    void SetBgColor(TColor color);
    bool TabStop() const;
    // With TabStop the view takes the focus on a click and by Tab.
    void SetTabStop(bool tabStop);

    // Renders every job into the back frame. Paint errors propagate to the caller.
    void DrawScene();
    // How many times DrawScene has drawn, for owners checking how often they draw.
    std::size_t SceneDrawings() const { return m_sceneDrawings; }
    // Shows the back frame.
    void SwapFrame();

    // Tick labels in natural proportions and twice as tall, readable at the
    // program's start view; off, they are drawn narrow, one world unit tall.
    // A change is shown at once (DrawScene, SwapFrame).
    void SetLargeLabels(bool on);
    bool LargeLabels() const { return m_painter.Options.LargeLabels; }

    // Line smoothing with alpha blending; the state belongs to the context.
    // On, frames are also rendered with four samples per pixel and resolved:
    // smoothing alone breaks a curve of sub-pixel segments into faint dots.
    void SetAntiAliasing(bool on, unsigned int hint = 0x1100 /* GL_DONT_CARE */);
    bool GetAntiAliasing();

    // The client size in device pixels.
    int ClientPixelWidth() const;
    int ClientPixelHeight() const;

    // Capture. Each image is a value of its own.
    void ReadClientPixels(TNuPM& PM);
    // The lower-left W × H pixels of the shown frame.
    QImage ReadBitmap(int W, int H);
    // The shown frame at the client size.
    QImage GetClientBitmap();
    // The scene rendered afresh at W × H with the current camera, options,
    // font and light; the view's own frames are left as they are. A width or
    // height ≤ 0 gives a null image; a size beyond what OpenGL can render
    // raises EInvalidArgument.
    QImage RenderToBitmap(int W, int H);
    QImage RenderToBitmap(TIntPoint Size) { return RenderToBitmap(Size.X, Size.Y); }
    // The same picture for the owner to render a tile at a time with
    // RenderTile, keeping its window responsive in between; it shows the
    // scene as it is now. W and H must be positive; raises as RenderToBitmap.
    std::unique_ptr<TTiledPicture> StartPicture(int W, int H, int tileSize = kPictureTileSize);
    void RenderTile(TTiledPicture& picture);
    // Sets the camera's model-view matrix, which the light's position goes
    // through, as a DrawScene of the scene as it is now leaves it, without
    // drawing: a picture rendered next is then the one it would be after a
    // DrawScene (the owner skips drawing the window for speed).
    void SetupFrameState();

    // Tells the view that the content of a point set it draws has changed, so
    // the arrays built from it are rebuilt at the next paint.
    void PointSetChanged();
    // Arrays the owner built from a set it draws (BuildPointArrays), on the
    // thread that computed the set: the view then only draws them, whatever
    // the set's size, until the set changes or the context goes. Call it
    // after PointSetChanged for the set's new content.
    void AdoptPointArrays(const TNuSet& set, TPointArrays arrays) { m_painter.AdoptPointArrays(set, std::move(arrays)); }
    void SetGeometryDrawing(TGeometryDrawing drawing);
    TGeometryDrawing GeometryDrawing() const { return m_painter.Options.Drawing; }
    void SetDrawInBatches(bool on) { m_painter.Options.Batches = on; }
    void SetLargestCachedSet(std::size_t points) { m_painter.Options.LargestCachedSet = points; }
    // Frames keep the jobs up to a point set of this many points as pixels
    // while they do not change (TPaintOptions::StillLayer).
    void SetStillLayerPoints(std::size_t points) { m_painter.Options.StillLayerPoints = points; }
    // How many frames put a still layer back instead of drawing its jobs.
    std::size_t StillLayerPutBacks() const { return m_painter.StillLayerPutBacks(); }
    // How many times point-set arrays were built, for owners checking their use of PointSetChanged.
    std::size_t PointArrayBuilds() const { return m_painter.PointArrayBuilds(); }

    const TGlyphMetricsArray& GlyphMetrics() const { return m_painter.GlyphMetrics(); }
    unsigned int ListBase() const { return m_painter.ListBase(); }
    int LastMouseX() const { return m_LastMouseX; }
    int LastMouseY() const { return m_LastMouseY; }

signals:
    // Raised before the view's own handling of the event.
    void OnMouseDown(QMouseEvent* event);
    void OnMouseMove(QMouseEvent* event);
    // A paint that the window system asked for failed; explicit DrawScene
    // calls raise the error instead.
    void PaintFailed(const QString& message);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // Renders the scene into the framebuffer that is bound; the context is current.
    void Paint();

private:
    void InitGLState();
    void ReleaseGLResources();
    void EnsureFrames();
    void ClearFrame(QOpenGLFramebufferObject& frame);
    // Paints the scene into the frame; with anti-aliasing as the mean of
    // jittered passes.
    void PaintInto(QOpenGLFramebufferObject& frame);
    // Copies between the frame being drawn and the kept still layer.
    TStillLayerHooks StillLayerHooks(QOpenGLFramebufferObject& frame);
    void RotateBy(TNuR dAzimuth, TNuR dPolar);

    bool m_GLReady = false;
    int m_LastMouseX = 0;
    int m_LastMouseY = 0;
    bool m_leftDrag = false;
    bool m_antiAliasing = false;  // survives a re-created context

    std::unique_ptr<QOpenGLFramebufferObject> m_backFrame;
    std::unique_ptr<QOpenGLFramebufferObject> m_frontFrame;
    std::unique_ptr<QOpenGLFramebufferObject> m_stillFrame;  // the painter's still layer
    bool m_frontValid = false;
    bool m_swapPending = false;
    bool m_contextHooked = false;
    std::size_t m_sceneDrawings = 0;

    TScenePainter m_painter;
};
