#pragma once

// The density view: the attractor as the density of many points, seen by the
// curve view's camera and drawn over it. The points are accumulated on a
// thread of their own, chunk after chunk, and the picture refines while it
// is shown; it starts again when the camera, the view's size, the system or
// a parameter changes. The view below keeps the mouse: turning and zooming
// work as in the curve view.
//
//   auto* density = new TDensityView(*glView, parent);
//   density->SetSource([&] { return TDensityJob{request, DensityCameraOf(scene, w, h), w, h}; });
//   density->show();   // polls the source and accumulates while visible

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "render/DensityRenderer.h"
#include "render/ToneMapping.h"
#include "simulation/Trajectory.h"

// How counts become colours; changing it re-colours the points accumulated
// so far, it does not start again, except between colouring by density and
// by speed: the points' speeds are kept only while colouring by speed.
struct TDensityLook {
    std::string ColorMap = "inferno";
    TToneSettings Tone;
};

struct TDensityJob {
    TTrajectoryRequest Request;
    TDensityCamera Camera;
    int Width = 0, Height = 0;
};

class TDensityView : public QWidget {
    Q_OBJECT

public:
    // Follows the geometry of `under`, a sibling it is drawn over.
    TDensityView(QWidget& under, QWidget* parent);
    ~TDensityView() override;

    // Asked what to show every 150 ms while visible; none shows nothing.
    void SetSource(std::function<std::optional<TDensityJob>()> source);
    // The points accumulated into the picture shown.
    std::int64_t PointsShown() const { return m_points; }
    const QImage& Picture() const { return m_picture; }
    void SetLook(const TDensityLook& look);
    TDensityLook Look() const;

    // At most this many points per job: then the picture stays as it is.
    static constexpr std::int64_t kMaxPoints = 1'000'000'000;

signals:
    void PointsChanged(qint64 points);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Poll();
    void Restart(const TDensityJob& job);
    void StopWorker();
    void Accumulate(TDensityJob job, int generation);

    QWidget& m_under;
    std::function<std::optional<TDensityJob>()> m_source;
    QTimer m_poll;
    std::optional<TDensityJob> m_job;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_accumulating{false};  // the worker has not yet returned
    int m_generation = 0;  // of the job the worker runs; older pictures are dropped
    mutable std::mutex m_lookMutex;
    TDensityLook m_look;                // under m_lookMutex
    std::atomic<int> m_lookVersion{0};  // raised on every change, for the worker
    QImage m_picture;
    std::int64_t m_points = 0;
};
