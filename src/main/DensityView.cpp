/*
 * Keeps a density picture over a sibling view. A 150 ms poll asks the source for a job and
 * restarts the worker thread when the job differs from the running one. The worker accumulates
 * points chunk by chunk into a histogram; every 250 ms, or when the look changes, it tone-maps the
 * histogram and queues the image to the widget's thread. A generation counter drops images from
 * replaced workers; the look is shared under a mutex, with a version counter the worker checks
 * between chunks.
 */
#include "main/DensityView.h"

#include <QEvent>
#include <QPainter>
#include <chrono>

#include "render/ToneMapping.h"
#include "session/Exploration.h"

namespace {

// A chunk of points between looks at the picture: some 30 ms of Lorenz on a core.
constexpr std::int64_t kChunkPoints = 1 << 18;
constexpr auto kPublishInterval = std::chrono::milliseconds(250);

// Two jobs are the same when their size, camera matrix and request all agree; any other difference
// restarts the accumulation.
bool SameJob(const TDensityJob& a, const TDensityJob& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.Camera.ClipFromWorld == b.Camera.ClipFromWorld &&
           SameRequest(a.Request, b.Request);
}

// Each row is written straight into the image's scan line, three values per pixel taken as red,
// green and blue.
QImage ToneMapped(const TDensityHistogram& histogram, const TToneSettings& tone, const TColorTable& table)
{
    QImage image(histogram.Width(), histogram.Height(), QImage::Format_RGB32);
    ToneMapDensity(histogram, tone, table, [&](int y, std::span<const std::uint16_t> rgb) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < histogram.Width(); ++x)
            row[x] = qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
    });
    return image;
}

}  // namespace

TDensityView::TDensityView(QWidget& under, QWidget* parent) : QWidget(parent), m_under(under)
{
    setObjectName(QStringLiteral("DensityView"));
    // The curve view below takes the mouse and the wheel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The filter keeps this view on the sibling's geometry as the sibling moves or is resized.
    m_under.installEventFilter(this);
    setGeometry(m_under.geometry());
    m_poll.setInterval(150);
    connect(&m_poll, &QTimer::timeout, this, &TDensityView::Poll);
}

TDensityView::~TDensityView() { StopWorker(); }

void TDensityView::SetSource(std::function<std::optional<TDensityJob>()> source) { m_source = std::move(source); }

void TDensityView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setGeometry(m_under.geometry());
    raise();
    m_poll.start();
    Poll();
}

void TDensityView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poll.stop();
    StopWorker();
    m_job.reset();
}

bool TDensityView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_under && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(m_under.geometry());
    return QWidget::eventFilter(watched, event);
}

void TDensityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Until a picture of the current size arrives, the background is black and any older picture
    // is stretched to fit.
    if (m_picture.isNull() || m_picture.size() != size()) {
        painter.fillRect(rect(), Qt::black);
        if (!m_picture.isNull())
            painter.drawImage(rect(), m_picture);
        return;
    }
    painter.drawImage(0, 0, m_picture);
}

void TDensityView::Poll()
{
    if (!m_source || !isVisible())
        return;
    const std::optional<TDensityJob> job = m_source();
    // No job, or an empty size, stops the worker and forgets the job, so the next valid job starts
    // afresh.
    if (!job || job->Width <= 0 || job->Height <= 0) {
        StopWorker();
        m_job.reset();
        return;
    }
    if (!m_job || !SameJob(*job, *m_job))
        Restart(*job);
}

void TDensityView::SetLook(const TDensityLook& look)
{
    TDensityColouring before;
    {
        const std::lock_guard lock(m_lookMutex);
        before = m_look.Tone.ColourBy;
        m_look = look;
    }
    // The version is raised after the look is stored, so a worker that sees the new version reads
    // the new look.
    ++m_lookVersion;
    // A worker that has stopped at its last point cannot re-colour, and one
    // that kept no speeds cannot colour by them: start again.
    if (m_job && (!m_accumulating.load() || look.Tone.ColourBy != before))
        Restart(*m_job);
}

TDensityLook TDensityView::Look() const
{
    const std::lock_guard lock(m_lookMutex);
    return m_look;
}

void TDensityView::Restart(const TDensityJob& job)
{
    StopWorker();
    m_job = job;
    m_points = 0;
    emit PointsChanged(0);
    // The generation is raised before the thread starts, so images the old worker already queued
    // carry the old number and are dropped.
    const int generation = ++m_generation;
    // Cancel is cleared only after the old worker has joined, so the new worker does not start out
    // cancelled.
    m_cancel = false;
    m_accumulating = true;
    m_worker = std::thread([this, job, generation] {
        Accumulate(job, generation);
        m_accumulating = false;
    });
}

void TDensityView::StopWorker()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

// On the worker thread: nothing here touches the widget but through queued calls.
void TDensityView::Accumulate(TDensityJob job, int generation)
{
    TResolvedSystem system;
    try {
        system = ResolveSystem(job.Request);
    } catch (const std::exception&) {
        return;  // the window shows the request's error itself
    }
    TDensityLook look;
    TColorTable table;
    // -1 matches no version; readLook stores the version before it reads the look, so a change
    // made in between is seen at the next check.
    int lookVersion = -1;
    const auto readLook = [&] {
        lookVersion = m_lookVersion.load();
        look = Look();
        table = ColorTableOf(look.ColorMap);
    };
    readLook();
    // The speed sums double the histogram: only when colouring by speed.
    std::optional<TSpeedRange> speedScale;
    if (look.Tone.ColourBy == TDensityColouring::Speed)
        speedScale = DensitySpeedScale(system);
    TDensityHistogram histogram(job.Width, job.Height, speedScale);
    TDensitySettings settings;
    settings.Points = kChunkPoints;
    settings.UnitPoints = kChunkPoints;
    // One core stays with the window.
    settings.Threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    // Set one interval back so the first chunk publishes at once.
    auto published = std::chrono::steady_clock::now() - kPublishInterval;
    std::int64_t total = 0;
    const auto publish = [&] {
        QImage image = ToneMapped(histogram, look.Tone, table);
        QMetaObject::invokeMethod(
            this,
            [this, image = std::move(image), total, generation] {
                if (generation != m_generation)
                    return;
                m_picture = image;
                m_points = total;
                update();
                emit PointsChanged(total);
            },
            Qt::QueuedConnection);
        published = std::chrono::steady_clock::now();
    };
    // The loop ends at kMaxPoints or on cancel; with each chunk integrating its 262,144 points,
    // that is about 3815 chunks.
    for (std::uint64_t chunk = 0; total < kMaxPoints && !m_cancel.load(); ++chunk) {
        settings.Seed = chunk;  // each chunk its own starting points
        const TDensityRun run = AccumulateDensity(system, settings, job.Camera, histogram, {&m_cancel, {}});
        // A cancelled run publishes nothing: its histogram is partial, and a newer job or none
        // follows.
        if (run.Cancelled)
            return;
        total += run.Integrated;
        const bool newLook = m_lookVersion.load() != lookVersion;
        if (newLook)
            readLook();
        if (newLook || std::chrono::steady_clock::now() - published >= kPublishInterval)
            publish();
    }
    // A final publish shows the points from the last chunks that fell inside the interval.
    if (!m_cancel.load())
        publish();
}
