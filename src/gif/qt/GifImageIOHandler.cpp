/*
 * Adapts the GIF decoder to QImageReader. The first query that needs the image reads the whole
 * device and decodes it, then starts a renderer that composes frames on a 32-bit canvas. Load runs
 * once and caches success or failure in mutable fields, which lets const queries such as
 * imageCount and option trigger it. Each read draws the renderer's current frame, advancing one
 * frame first from the second call on, and converts the canvas to ARGB. m_shown starts at -1, and
 * imageCount counts only non-empty frames.
 */
#include "gif/qt/GifImageIOHandler.h"

#include <QIODevice>
#include <QImage>
#include <QVariant>
#include <cstring>

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifRenderer.h"

namespace {

// Canvas pixels nothing was drawn on keep this value; our drawing always
// writes 0 into the top byte, so it cannot be confused with a colour.
constexpr std::uint32_t kUntouched = 0xFF000000u;

bool HasSignatureAt(const QByteArray& head, int offset)
{
    return head.size() >= offset + 3 && std::memcmp(head.constData() + offset, "GIF", 3) == 0;
}

}  // namespace

TGifImageIOHandler::TGifImageIOHandler() = default;
TGifImageIOHandler::~TGifImageIOHandler() = default;

bool TGifImageIOHandler::CanRead(QIODevice* device)
{
    if (!device)
        return false;
    // Our reader also finds the signature behind a 4-byte size.
    const QByteArray head = device->peek(7);
    // peek does not move the device position, so the decoder still sees the whole stream. Seven
    // bytes cover a signature at offset 0 or at offset 4.
    return HasSignatureAt(head, 0) || HasSignatureAt(head, 4);
}

bool TGifImageIOHandler::canRead() const
{
    // After loading, another frame remains while m_shown + 1 is below the non-empty frame count.
    // With 3 frames, after two reads m_shown is 1, and 2 < 3 allows a third.
    if (m_loaded)
        return !m_failed && m_shown + 1 < imageCount();
    if (!CanRead(device()))
        return false;
    setFormat("gif");
    return true;
}

bool TGifImageIOHandler::Load() const
{
    if (m_loaded)
        return !m_failed;
    // Both flags are set before any work. An early return or a caught exception then leaves a
    // cached failure, and the device is never read twice; only the end of a successful try clears
    // m_failed.
    m_loaded = true;
    m_failed = true;
    if (!device())
        return false;
    const QByteArray bytes = device()->readAll();
    auto image = std::make_unique<TGIFImage>();
    image->OnGIFWarning = [](TPersistent*, TGIFSeverity, const std::string&) {};
    TMemoryStream stream;
    stream.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    stream.SetPosition(0);
    try {
        image->LoadFromStream(stream);
        // An image without frames, or with a zero width or height, counts as a failed load.
        if (image->Empty() || image->Width() == 0 || image->Height() == 0)
            return false;
        auto canvas = std::make_unique<TBitmap>(image->Width(), image->Height(), TPixelFormat::pf32bit);
        for (int y = 0; y < canvas->Height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(canvas->ScanLine(y));
            std::fill(row, row + canvas->Width(), kUntouched);
        }
        auto renderer = std::make_unique<TGIFRenderer>(*image, SystemGIFClock());
        renderer->BackgroundColor = image->EffectiveBackdrop();
        renderer->Start();
        // The members are assigned only after every step has succeeded, so a failure leaves them
        // null.
        m_image = std::move(image);
        m_canvas = std::move(canvas);
        m_renderer = std::move(renderer);
    } catch (const Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_failed = false;
    return true;
}

bool TGifImageIOHandler::read(QImage* result)
{
    if (!Load())
        return false;
    try {
        // The first read draws the starting frame. Each later read advances one frame first and
        // returns false once imageCount frames have been delivered.
        if (m_shown >= 0) {
            if (m_shown + 1 >= imageCount())
                return false;
            m_renderer->TimerEvent();
        }
        m_renderer->Draw(*m_canvas, {0, 0, m_canvas->Width(), m_canvas->Height()});
    } catch (const Exception&) {
        return false;
    }
    ++m_shown;
    QImage out(m_canvas->Width(), m_canvas->Height(), QImage::Format_ARGB32);
    // Canvas pixels are 0x00RRGGBB. Drawn ones get full alpha, e.g. 0x00FF8000 becomes 0xFFFF8000,
    // and kUntouched becomes 0, fully transparent.
    for (int y = 0; y < m_canvas->Height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(m_canvas->ScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < m_canvas->Width(); ++x)
            line[x] = in[x] == kUntouched ? 0u : (0xFF000000u | in[x]);  // in: 0x00RRGGBB
    }
    *result = out;
    return true;
}

bool TGifImageIOHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == Animation;
}

QVariant TGifImageIOHandler::option(ImageOption option) const
{
    if (!Load())
        return {};
    if (option == Size)
        return QSize(m_image->Width(), m_image->Height());
    if (option == Animation)
        return imageCount() > 1;
    return {};
}

int TGifImageIOHandler::imageCount() const
{
    if (!Load())
        return 0;
    int count = 0;
    for (int i = 0; i < m_image->Frames.Count(); ++i)
        count += m_image->Frames[i].IsEmpty() ? 0 : 1;
    return count;
}

int TGifImageIOHandler::loopCount() const
{
    // Ours: 0 plays forever, n plays n times; Qt's: -1 forever, n repeats.
    if (!Load())
        return 0;
    // The first NSLoop extension found in any frame decides. LoopCount 0 gives -1 and 3 gives 2,
    // while an image without one plays once.
    for (int i = 0; i < m_image->Frames.Count(); ++i)
        for (int k = 0; k < m_image->Frames[i].ExtensionBlocks.Count(); ++k)
            if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&m_image->Frames[i].ExtensionBlocks[k]))
                return loop->LoopCount == 0 ? -1 : loop->LoopCount - 1;
    return 0;
}

int TGifImageIOHandler::nextImageDelay() const
{
    // Zero before the first read. Afterwards this is the delay of the frame the renderer is on.
    if (!Load() || m_shown < 0)
        return 0;
    return DelayMilliseconds(FrameDelay(m_image->Frames[m_renderer->FrameIndex()]), 100);
}

int TGifImageIOHandler::currentImageNumber() const { return m_shown; }

bool TGifImageIOHandler::jumpToNextImage()
{
    // Skips by reading into an image that is thrown away, so the canvas keeps building frame on
    // frame as playback does.
    QImage skipped;
    return read(&skipped);
}
