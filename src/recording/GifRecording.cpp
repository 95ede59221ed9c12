#include "recording/GifRecording.h"

#include <QFile>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "common/Exceptions.h"
#include "gif/GifExtensions.h"
#include "recording/ImageBitmap.h"
#include "view3d/VisualizationControl3D.h"

QString GIFRecordingCaption(const QString& title)
{
    return title + QStringLiteral(" [Recording GIF]");
}

QString GIFRecordingCaption(const QString& title, int percent)
{
    return title + QStringLiteral(" [Recording GIF (%1%)]").arg(percent);
}

QString GIFRecordingFrameText(int count, int total)
{
    return QStringLiteral("Recording frame %1 of %2...").arg(count).arg(total);
}

QString GIFAbortHint(const QString& shortcutText)
{
    return QStringLiteral("Press %1 to abort.").arg(shortcutText);
}

int GIFPercent(int count, int total)
{
    // The product in 64 bits, so that no count can overflow it.
    const TNuR quotient = static_cast<TNuR>(std::int64_t{count} * 100) / total;
    return static_cast<int>(std::nearbyint(quotient));
}

bool GIFMemoryExceeded(std::uint64_t usageBytes)
{
    return (usageBytes >> 20) > kGIFMemoryLimitMB;
}

TGIFEncoding DefaultGIFEncoding()
{
    const char* road = std::getenv("VORTIQ_GIF_ENCODING");
    if (road && std::strcmp(road, "pipelined") == 0)
        return TGIFEncoding::Pipelined;
    if (road && std::strcmp(road, "synchronous") == 0)
        return TGIFEncoding::Synchronous;
    return TGIFEncoding::Parallel;
}

TGIFRecording::TGIFRecording(int width, int height, int delay, int frameTotal, TGIFEncoding encoding,
                             int paletteRefinement)
    : m_width(width), m_height(height), m_delay(delay), m_frameTotal(frameTotal), m_image(std::make_unique<TGIFImage>())
{
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || delay < 0 || delay > 65535 || frameTotal < 1)
        throw EInvalidArgument("A GIF recording needs a size of 1 to 65535 pixels, a delay of 0 to 65535 and at "
                               "least one frame.");
    // Only drawing the image on screen plays it; the file is not affected.
    m_image->SetPlayOnDraw(true);
    m_image->PaletteRefinement = paletteRefinement;
    if (encoding == TGIFEncoding::Pipelined)
        m_worker = std::thread(&TGIFRecording::WorkerLoop, this);
    if (encoding == TGIFEncoding::Parallel)
        m_parallel = std::make_unique<TGIFParallelEncoder>(
            *m_image, TGIFParallelEncoder::DefaultThreads(),
            [delay](TGIFFrame& frame, int index) {
                if (index == 0)
                    TGIFAppExtNSLoop::Create(frame).LoopCount = 0;  // repeat forever
                TGIFGraphicControlExtension::Create(frame).SetDelayTime(delay);
            });
}

TGIFRecording::TGIFRecording(const TGIFRecordingPlan& plan, TGIFEncoding encoding)
    : TGIFRecording(plan.Settings.Width, plan.Settings.Height, plan.Settings.Delay, plan.FrameTotal, encoding,
                    plan.Settings.RefinePalette ? kGIFRefinePasses : 0)
{
}

TGIFRecording::~TGIFRecording()
{
    StopWorker();
}

void TGIFRecording::StopWorker()
{
    if (!m_worker.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void TGIFRecording::Encode(const QImage& image)
{
    std::unique_ptr<TBitmap> bitmap = ImageToBitmap(image);
    const bool first = m_image->Frames.Count() == 0;
    TGIFFrame* frame = m_image->AppendFrame(*bitmap);
    if (first)
        TGIFAppExtNSLoop::Create(*frame).LoopCount = 0;  // repeat forever
    TGIFGraphicControlExtension::Create(*frame).SetDelayTime(m_delay);
    // The reduced picture is kept only for drawing the frame on screen, which
    // a recording never does; the file is written from the index data. Without
    // it a frame takes half the memory.
    frame->FreeBitmapAndMask();
}

void TGIFRecording::WorkerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_pending.empty(); });
        if (m_stop)
            return;
        QImage image = std::move(m_pending.front());
        m_pending.pop_front();
        m_encoding = true;
        lock.unlock();
        m_changed.notify_all();  // room for the next picture
        std::exception_ptr error;
        try {
            Encode(image);
        } catch (...) {
            error = std::current_exception();
        }
        image = QImage();
        lock.lock();
        m_encoding = false;
        if (error) {
            // Later frames would leave a gap; the recording stops taking them.
            m_error = error;
            m_pending.clear();
        }
        m_changed.notify_all();
    }
}

void TGIFRecording::ThrowPendingError()
{
    std::exception_ptr error;
    {
        const std::lock_guard lock(m_mutex);
        error = m_error;
        if (error)
            m_errorRaised = true;
    }
    if (error)
        std::rethrow_exception(error);
}

void TGIFRecording::RecordFrame(TVisualizationControl3D& view)
{
    AppendImage(view.RenderToBitmap(m_width, m_height));
}

void TGIFRecording::AppendImage(const QImage& image)
{
    if (m_finished)
        throw std::logic_error("TGIFRecording::AppendImage after Finish");
    ThrowPendingError();
    // A picture of another size would change the logical screen, and a null
    // one would make a frame without pixels.
    if (image.width() != m_width || image.height() != m_height)
        throw EInvalidArgument("The view gave no picture of " + std::to_string(m_width) + " × " +
                               std::to_string(m_height) + " pixels to record.");
    if (m_parallel) {
        if (m_parallel->Append(ImageToBitmap(image)))
            ++m_frameCount;
        return;
    }
    if (!m_worker.joinable()) {
        Encode(image);
        ++m_frameCount;
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_error || static_cast<int>(m_pending.size()) < kGIFPendingFrames; });
        if (!m_error) {
            m_pending.push_back(image);
            ++m_frameCount;
        }
    }
    m_changed.notify_all();
    ThrowPendingError();
}

void TGIFRecording::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_worker.joinable()) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_pending.empty() && !m_encoding; });
            m_stop = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
    if (m_parallel) {
        try {
            m_parallel->Finish();
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    if (HasFrames())
        TGIFCommentExtension::Create(m_image->Frames[0]).CommentLines.push_back(kGIFComment);
    if (m_error && !m_errorRaised) {
        m_errorRaised = true;
        std::rethrow_exception(m_error);
    }
}

bool TGIFRecording::HasFrames() const
{
    if (Encoding())
        throw std::logic_error("TGIFRecording::HasFrames while frames are being encoded");
    return m_image->Frames.Count() > 0;
}

const TGIFImage& TGIFRecording::Image() const
{
    if (Encoding())
        throw std::logic_error("TGIFRecording::Image while frames are being encoded");
    return *m_image;
}

void TGIFRecording::SaveToStream(TStream& stream)
{
    Finish();
    m_image->SaveToStream(stream);
}

void TGIFRecording::SaveToFile(const QString& fileName)
{
    Finish();
    // An image without frames is refused before the disk is touched.
    m_image->SaveToFile(QFile::encodeName(fileName).toStdString());
}
