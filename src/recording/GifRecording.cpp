#include "recording/GifRecording.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/Exceptions.h"
#include "gif/GifExtensions.h"
#include "recording/GifChangedAreas.h"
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

QString GIFSavingCaption(const QString& title, int percent)
{
    return title + QStringLiteral(" [Saving (%1%)]").arg(percent);
}

QString GIFSavingFrameText(int done, int total)
{
    return QStringLiteral("Saving frame %1 of %2...").arg(done).arg(total);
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
    if (road && std::strcmp(road, "while-recording") == 0)
        return TGIFEncoding::WhileRecording;
    return TGIFEncoding::AtSave;
}

TGIFRecording::TGIFRecording(int width, int height, int delay, int frameTotal, TGIFEncoding encoding,
                             int paletteRefinement)
    : m_width(width), m_height(height), m_delay(delay), m_frameTotal(frameTotal), m_refinement(paletteRefinement),
      m_encoding(encoding)
{
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || delay < 0 || delay > 65535 || frameTotal < 1)
        throw EInvalidArgument("A GIF recording needs a size of 1 to 65535 pixels, a delay of 0 to 65535 and at "
                               "least one frame.");
    if (encoding == TGIFEncoding::WhileRecording) {
        m_image = NewImage();
        m_encoder = MakeEncoder(*m_image, {});
    } else {
        m_early = NewImage();
        m_earlyEncoder = MakeEncoder(*m_early, {});
    }
}

TGIFRecording::TGIFRecording(const TGIFRecordingPlan& plan, TGIFEncoding encoding)
    : TGIFRecording(plan.Settings.Width, plan.Settings.Height, plan.Settings.Delay, plan.FrameTotal, encoding,
                    plan.Settings.RefinePalette ? kGIFRefinePasses : 0)
{
    m_changedAreasOnly = plan.Settings.ChangedAreasOnly;
}

TGIFRecording::~TGIFRecording() = default;

std::unique_ptr<TGIFImage> TGIFRecording::NewImage() const
{
    auto image = std::make_unique<TGIFImage>();
    // Only drawing the image on screen plays it; the file is not affected.
    image->SetPlayOnDraw(true);
    image->PaletteRefinement = m_refinement;
    return image;
}

std::unique_ptr<TGIFParallelEncoder> TGIFRecording::MakeEncoder(TGIFImage& image, const TProgress& progress,
                                                                int firstIndex) const
{
    return std::make_unique<TGIFParallelEncoder>(
        image, TGIFParallelEncoder::DefaultThreads(),
        [delay = m_delay, progress, firstIndex](TGIFFrame& frame, int index) {
            index += firstIndex;
            if (index == 0)
                TGIFAppExtNSLoop::Create(frame).LoopCount = 0;  // repeat forever
            TGIFGraphicControlExtension::Create(frame).SetDelayTime(delay);
            if (progress)
                progress(index + 1);
        });
}

void TGIFRecording::NoteEncoder(const TGIFParallelEncoder& encoder)
{
    m_peakInFlight = std::max(m_peakInFlight, encoder.PeakFramesInFlight());
    m_frameLimit = encoder.FrameLimit();
}

void TGIFRecording::HandInEarlyFrames()
{
    if (!m_earlyEncoder)
        return;
    try {
        while (m_earlyHandedIn < m_rendered.Count() &&
               m_earlyEncoder->FramesInFlight() < m_earlyEncoder->FrameLimit()) {
            // The worker unpacks its own copy of the kept bytes.
            if (!m_earlyEncoder->Append(
                    [packed = m_rendered.Packed(m_earlyHandedIn)] { return ImageToBitmap(packed.Unpack()); }))
                break;
            ++m_earlyHandedIn;
        }
    } catch (const std::exception&) {
        // The save makes the GIF afresh and reports what fails then.
        DropEarlyGIF();
    }
}

void TGIFRecording::DropEarlyGIF()
{
    m_earlyEncoder.reset();
    m_early.reset();
    m_earlyHandedIn = 0;
}

std::unique_ptr<TGIFImage> TGIFRecording::TakeEarlyGIF()
{
    if (!m_earlyEncoder)
        return {};
    std::unique_ptr<TGIFImage> image;
    try {
        m_earlyEncoder->Finish();
        NoteEncoder(*m_earlyEncoder);
        image = std::move(m_early);
    } catch (const std::exception&) {
        m_earlyHandedIn = 0;
    }
    m_earlyEncoder.reset();
    m_early.reset();
    return image;
}

void TGIFRecording::RecordFrame(TVisualizationControl3D& view)
{
    AppendImage(view.RenderToBitmap(m_width, m_height));
}

void TGIFRecording::AppendImage(const QImage& image)
{
    if (m_finished)
        throw std::logic_error("TGIFRecording::AppendImage after Finish");
    // A picture of another size would change the logical screen, and a null
    // one would make a frame without pixels.
    if (image.width() != m_width || image.height() != m_height)
        throw EInvalidArgument("The view gave no picture of " + std::to_string(m_width) + " × " +
                               std::to_string(m_height) + " pixels to record.");
    if (m_encoder && !m_encoder->Append(ImageToBitmap(image)))
        return;
    m_rendered.Append(image);
    ++m_frameCount;
    HandInEarlyFrames();
}

void TGIFRecording::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    std::exception_ptr error;
    try {
        m_rendered.Complete();
    } catch (...) {
        error = std::current_exception();
    }
    if (!m_encoder) {
        // A frame that could not be kept ended the frames kept.
        m_frameCount = m_rendered.Count();
        if (error)
            std::rethrow_exception(error);
        return;
    }
    const std::unique_ptr<TGIFParallelEncoder> encoder = std::move(m_encoder);
    try {
        encoder->Finish();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    NoteEncoder(*encoder);
    if (m_image->Frames.Count() > 0)
        CompleteImage(*m_image);
    if (error)
        std::rethrow_exception(error);
}

bool TGIFRecording::HasFrames() const
{
    if (!m_finished)
        throw std::logic_error("TGIFRecording::HasFrames before Finish");
    return m_image ? m_image->Frames.Count() > 0 : m_rendered.Count() > 0;
}

const TRenderedFrames& TGIFRecording::Rendered() const
{
    if (!m_finished)
        throw std::logic_error("TGIFRecording::Rendered before Finish");
    return m_rendered;
}

void TGIFRecording::CompleteImage(TGIFImage& image) const
{
    TGIFCommentExtension::Create(image.Frames[0]).CommentLines.push_back(kGIFComment);
    if (m_changedAreasOnly)
        StoreChangedAreasOnly(image);
}

void TGIFRecording::MakeImage(const TProgress& progress)
{
    if (m_image)
        return;
    // The frames begun in the background are in the image already.
    std::unique_ptr<TGIFImage> image = TakeEarlyGIF();
    const int first = image ? m_earlyHandedIn : 0;
    if (!image)
        image = NewImage();
    if (progress && first > 0)
        progress(first);
    {
        const std::unique_ptr<TGIFParallelEncoder> encoder = MakeEncoder(*image, progress, first);
        // A worker unpacks the picture it reduces, so at most the encoder's
        // frames in flight are held unpacked.
        for (int i = first; i < m_rendered.Count(); ++i)
            if (!encoder->Append([this, i] { return ImageToBitmap(m_rendered.Frame(i)); }))
                break;
        encoder->Finish();
        NoteEncoder(*encoder);
    }
    if (image->Frames.Count() > 0)
        CompleteImage(*image);
    m_image = std::move(image);
}

void TGIFRecording::SaveToStream(TStream& stream, const TProgress& progress)
{
    Finish();
    MakeImage(progress);
    m_image->SaveToStream(stream);
}

void TGIFRecording::SaveToFile(const QString& fileName, const TProgress& progress)
{
    Finish();
    MakeImage(progress);
    // An image without frames is refused before the disk is touched.
    m_image->SaveToFile(QFile::encodeName(fileName).toStdString());
}
