#include "gif/GifRenderer.h"

#include <algorithm>
#include <array>
#include <new>

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"
#include "gif/GifReduction.h"

using namespace GifMessages;

namespace {

class TSteadyClock final : public TGIFClock {
public:
    std::int64_t NowMilliseconds() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// The 16 colours every display has, for frames without any colour table.
TPaletteHandle SystemPalette16()
{
    static const TPaletteHandle palette = [] {
        static constexpr std::uint8_t rgb[16][3] = {
            {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        TPaletteEntries entries;
        for (const auto& c : rgb)
            entries.push_back({c[0], c[1], c[2], 0});
        return MakePaletteHandle(std::move(entries));
    }();
    return palette;
}

bool ScreenDitheringInEffect(const TGIFImage& image)
{
    return image.ScreenDithering == sdOn || (image.ScreenDithering == sdAuto && TGIFRenderSettings::AutoDither);
}

// 32-bit pixel (blue, green, red, 0) of a colour $00BBGGRR.
std::uint32_t Pixel32(TColor color)
{
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return b | (g << 8) | (r << 16);
}

void RequireCanvas(const TBitmap& canvas)
{
    if (canvas.PixelFormat() != TPixelFormat::pf32bit)
        throw GIFException(sInvalidPixelFormat);
}

bool MaskBit(const std::vector<std::uint8_t>& mask, int stride, int x, int y)
{
    return (mask[static_cast<std::size_t>(y) * stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Copies the frame bitmap into dest (scaled to it), only where clip allows.
void Blit(TGIFFrame& frame, TBitmap& canvas, const TGIFRect& dest, const TGIFRect& clip, bool transparent)
{
    TBitmap& bitmap = frame.RenderBitmap();
    if (bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0)
        return;
    std::array<std::uint32_t, 256> colors{};
    if (const TPaletteHandle& palette = bitmap.Palette())
        for (std::size_t i = 0; i < std::min<std::size_t>(256, palette->size()); ++i)
            colors[i] = (*palette)[i].peBlue | ((*palette)[i].peGreen << 8) | ((*palette)[i].peRed << 16);
    const std::vector<std::uint8_t>& mask = frame.CachedMask();
    const bool masked = transparent && !mask.empty();
    const int maskStride = (bitmap.Width() + 15) / 16 * 2;
    const int top = std::max({dest.Top, clip.Top, 0});
    const int bottom = std::min({dest.Bottom, clip.Bottom, canvas.Height()});
    const int left = std::max({dest.Left, clip.Left, 0});
    const int right = std::min({dest.Right, clip.Right, canvas.Width()});
    for (int y = top; y < bottom; ++y) {
        // Nearest source row and column: s = (d − start) × source / dest.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y - dest.Top) * bitmap.Height() / dest.Height());
        const std::uint8_t* source = bitmap.ScanLine(sy);
        auto* out = reinterpret_cast<std::uint32_t*>(canvas.ScanLine(y));
        for (int x = left; x < right; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x - dest.Left) * bitmap.Width() / dest.Width());
            if (masked && MaskBit(mask, maskStride, sx, sy))
                continue;
            out[x] = colors[source[sx]];
        }
    }
}

}  // namespace

TGIFClock& SystemGIFClock()
{
    static TSteadyClock clock;
    return clock;
}

int FrameDelay(TGIFFrame& frame)
{
    int delay = frame.ControlBlock() ? frame.ControlBlock()->DelayTime() : 0;
    if (delay == 0)
        delay = TGIFRenderSettings::DefaultFrameDelay;
    return std::clamp(delay, TGIFRenderSettings::MinimumFrameDelay, TGIFRenderSettings::MaximumFrameDelay);
}

int DelayMilliseconds(int hundredths, int speed)
{
    if (speed <= 0)
        return TGIFRenderSettings::MaximumFrameDelay * TGIFRenderSettings::MillisecondsPerHundredth;
    return hundredths * TGIFRenderSettings::MillisecondsPerHundredth * 100 / speed;
}

void FillRect(TBitmap& canvas, const TGIFRect& rect, TColor color)
{
    RequireCanvas(canvas);
    const std::uint32_t pixel = Pixel32(color);
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, canvas.Height()); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(canvas.ScanLine(y));
        std::fill(out + std::max(rect.Left, 0), out + std::max(std::max(rect.Left, 0), std::min(rect.Right, canvas.Width())),
                  pixel);
    }
}

void DrawGIFFrame(TGIFFrame& frame, TBitmap& canvas, const TGIFRect& rect, bool transparent, bool tiled)
{
    RequireCanvas(canvas);
    if (frame.IsEmpty() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    TGIFImage& image = *frame.Image();
    const int screenWidth = std::max(1, image.Width());
    const int screenHeight = std::max(1, image.Height());
    if (!tiled) {
        // Logical-screen coordinates scaled to the rectangle: d = left + s × width / screen width.
        auto scaleX = [&](int x) { return rect.Left + static_cast<int>(static_cast<std::int64_t>(x) * rect.Width() / screenWidth); };
        auto scaleY = [&](int y) { return rect.Top + static_cast<int>(static_cast<std::int64_t>(y) * rect.Height() / screenHeight); };
        const TGIFRect dest{scaleX(frame.ImageLeft()), scaleY(frame.ImageTop()),
                            scaleX(frame.ImageLeft() + frame.ImageWidth()), scaleY(frame.ImageTop() + frame.ImageHeight())};
        Blit(frame, canvas, dest, rect, transparent);
        return;
    }
    for (int y = rect.Top; y < rect.Bottom; y += screenHeight)
        for (int x = rect.Left; x < rect.Right; x += screenWidth) {
            const TGIFRect dest{x + frame.ImageLeft(), y + frame.ImageTop(), x + frame.ImageLeft() + frame.ImageWidth(),
                                y + frame.ImageTop() + frame.ImageHeight()};
            Blit(frame, canvas, dest, rect, transparent);
        }
}

// ---- frame and image ------------------------------------------------------

TBitmap& TGIFFrame::RenderBitmap()
{
    if (m_cachedBitmap)
        return *m_cachedBitmap;
    const int width = IsEmpty() ? 0 : ImageWidth();
    const int height = IsEmpty() ? 0 : ImageHeight();
    std::unique_ptr<TBitmap> bitmap;
    try {
        bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf8bit);
    } catch (const std::bad_alloc&) {
        throw GIFException(sBadScreenSize);
    }
    m_image->Progress(this, TProgressStage::psStarting, 0, false, sProgressRendering);
    if (IsEmpty()) {
        bitmap->SetPalette(EffectiveTable().ColorCount() > 0 ? Palette() : SystemPalette16());
    } else if (ScreenDitheringInEffect(*m_image)) {
        // Each index becomes the web-cube entry nearest its colour.
        TGIFColorMap& table = EffectiveTable();
        TNetscapeColorLookup lookup;
        std::array<std::uint8_t, 256> map{};
        for (int i = 0; i < 256; ++i) {
            const TColor color = i < table.ColorCount() ? table.ColorAt(i) : 0;
            int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
            map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(lookup.NearestIndex(r, g, b));
        }
        bitmap->SetPalette(Web216Palette());
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = m_indexData.data() + static_cast<std::size_t>(y) * width;
            std::uint8_t* out = bitmap->ScanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = map[row[x]];
        }
    } else {
        bitmap->SetPalette(EffectiveTable().ColorCount() > 0 ? Palette() : SystemPalette16());
        for (int y = 0; y < height; ++y)
            std::copy_n(m_indexData.data() + static_cast<std::size_t>(y) * width, width, bitmap->ScanLine(y));
    }
    // The mask: one bit per pixel, most significant first, rows padded to 16 bits.
    m_cachedMask.clear();
    if (!IsEmpty() && IsTransparent()) {
        const int stride = (width + 15) / 16 * 2;
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride) * height);
        const std::uint8_t t = static_cast<std::uint8_t>(m_controlBlock->TransparentColorIndex());
        bool any = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (m_indexData[static_cast<std::size_t>(y) * width + x] == t) {
                    mask[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    any = true;
                }
        if (any)
            m_cachedMask = std::move(mask);
    }
    m_hasMask = !m_cachedMask.empty();
    m_maskStale = false;
    m_cachedBitmap = std::move(bitmap);
    m_image->Progress(this, TProgressStage::psEnding, 100, false, sProgressRendering);
    return *m_cachedBitmap;
}

void TGIFFrame::Draw(TBitmap& canvas, const TGIFRect& rect, bool transparent, bool tiled)
{
    DrawGIFFrame(*this, canvas, rect, transparent, tiled);
}

TPaletteHandle TGIFImage::Palette()
{
    if (m_paletteGuard)
        throw GIFException(sNoColorTable);
    m_paletteGuard = true;
    struct Release {
        bool& guard;
        ~Release() { guard = false; }
    } release{m_paletteGuard};
    if (m_compositeBitmap && m_compositeBitmap->Palette())
        return m_compositeBitmap->Palette();
    if (m_palette)
        return m_palette;
    if (ScreenDitheringInEffect(*this)) {
        m_palette = Web216Palette();
        return m_palette;
    }
    if (LogicalScreen.GlobalTable.ColorCount() > 0) {
        m_palette = LogicalScreen.GlobalTable.MakePalette();
        return m_palette;
    }
    if (Frames.Count() > 0)
        return Frames[0].Palette();
    return nullptr;
}

TColor TGIFImage::EffectiveBackdrop()
{
    TColor color;
    if (DrawBackdrop)
        color = *DrawBackdrop;
    else if (LogicalScreen.GlobalTable.ColorCount() == 0)
        color = kWindowColor;
    else
        color = BackgroundColor();
    if (ScreenDitheringInEffect(*this)) {
        int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
        TNetscapeColorLookup().NearestIndex(r, g, b);
        color = MakeTColor(r, g, b);
    }
    return color;
}

TBitmap& TGIFImage::CompositeBitmap()
{
    if (m_compositeBitmap)
        return *m_compositeBitmap;
    if (Empty())
        throw GIFException(sEmptyImage);
    TGIFFrame& first = Frames[0];
    if (!first.IsEmpty() && !first.IsTransparent() && first.ImageLeft() == 0 && first.ImageTop() == 0 &&
        first.ImageWidth() == Width() && first.ImageHeight() == Height()) {
        m_compositeBitmap = first.RenderBitmap().Clone();
        return *m_compositeBitmap;
    }
    try {
        m_compositeBitmap = std::make_unique<TBitmap>(Width(), Height(), TPixelFormat::pf32bit);
    } catch (const std::bad_alloc&) {
        throw GIFException(sBadScreenSize);
    }
    FillRect(*m_compositeBitmap, {0, 0, Width(), Height()}, EffectiveBackdrop());
    first.Draw(*m_compositeBitmap, {0, 0, Width(), Height()}, true);
    return *m_compositeBitmap;
}

TCustomGIFRenderer& TGIFImage::MakeRenderer()
{
    auto renderer = std::make_unique<TGIFRenderer>(*this, Clock ? *Clock : SystemGIFClock());
    renderer->Speed = PlaybackSpeed;
    renderer->Transparent = Transparent();
    renderer->BackgroundColor = EffectiveBackdrop();
    renderer->OnScheduleTimer = OnPlaybackTimer;
    if (m_playOnDraw)
        renderer->Start();
    m_renderer = std::move(renderer);
    return *m_renderer;
}

void TGIFImage::StopPlayback()
{
    if (!m_renderer)
        return;
    m_renderer->Stop();
    m_renderer.reset();
}

void TGIFImage::SuspendPlayback()
{
    if (m_suspendCount++ == 0 && m_renderer && m_renderer->Playing()) {
        m_suspendedRunning = true;
        m_renderer->Stop();
    }
}

void TGIFImage::ResumePlayback()
{
    if (m_suspendCount == 0)
        return;
    if (--m_suspendCount == 0 && m_suspendedRunning) {
        m_suspendedRunning = false;
        if (m_renderer)
            m_renderer->Start();
    }
}

void TGIFImage::PlaybackTimerEvent()
{
    if (m_renderer)
        m_renderer->TimerEvent();
}

void TGIFImage::Draw(TBitmap& canvas, const TGIFRect& rect)
{
    if (m_drawing || Empty())
        return;
    m_drawing = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_drawing};
    if (m_playOnDraw && Frames.Count() > 1) {
        if (!m_renderer)
            MakeRenderer();
        m_renderer->Draw(canvas, rect);
        return;
    }
    // An opaque image still shows its first frame's see-through pixels: on
    // the backdrop rather than on whatever the canvas held.
    if (!Transparent() && Frames[0].IsTransparent())
        FillRect(canvas, rect, EffectiveBackdrop());
    Frames[0].Draw(canvas, rect, Frames[0].IsTransparent());
}

// ---- renderer -------------------------------------------------------------

TGIFRect TGIFRenderer::FrameRect(TGIFFrame& frame) const
{
    const int screenWidth = std::max(1, m_image.Width());
    const int screenHeight = std::max(1, m_image.Height());
    auto x = [&](int v) { return static_cast<int>(static_cast<std::int64_t>(v) * m_buffer.Width() / screenWidth); };
    auto y = [&](int v) { return static_cast<int>(static_cast<std::int64_t>(v) * m_buffer.Height() / screenHeight); };
    return {x(frame.ImageLeft()), y(frame.ImageTop()), x(frame.ImageLeft() + frame.ImageWidth()),
            y(frame.ImageTop() + frame.ImageHeight())};
}

void TGIFRenderer::Reset()
{
    const int width = std::max(0, m_rect.Width());
    const int height = std::max(0, m_rect.Height());
    try {
        m_buffer.SetPixelFormat(TPixelFormat::pf32bit);
        m_buffer.SetSize(width, height);
    } catch (const std::bad_alloc&) {
        throw GIFException(sBadScreenSize);
    }
    m_loopCount = 0;
    m_loopLimit = 1;
    bool found = false;
    bool disposesToBackground = false;
    bool restoresPrevious = false;
    for (int i = 0; i < m_image.Frames.Count(); ++i) {
        TGIFFrame& frame = m_image.Frames[i];
        for (int k = 0; k < frame.ExtensionBlocks.Count() && !found; ++k)
            if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&frame.ExtensionBlocks[k])) {
                m_loopLimit = loop->LoopCount;
                found = true;
            }
        if (frame.ControlBlock()) {
            disposesToBackground = disposesToBackground || frame.ControlBlock()->DisposalMethod() == 2;
            restoresPrevious = restoresPrevious || frame.ControlBlock()->DisposalMethod() == 3;
        }
    }
    // The picture starts from what lies behind it: the destination itself for
    // an image with see-through frames drawn transparently, else the colour.
    if (Transparent && m_image.IsTransparent() && m_canvas) {
        for (int y = 0; y < height; ++y) {
            const int sy = m_rect.Top + y;
            if (sy < 0 || sy >= m_canvas->Height())
                continue;
            const auto* in = reinterpret_cast<const std::uint32_t*>(m_canvas->ScanLine(sy));
            auto* out = reinterpret_cast<std::uint32_t*>(m_buffer.ScanLine(y));
            for (int x = 0; x < width; ++x) {
                const int sx = m_rect.Left + x;
                if (sx >= 0 && sx < m_canvas->Width())
                    out[x] = in[sx];
            }
        }
    } else {
        FillRect(m_buffer, {0, 0, width, height}, BackgroundColor);
    }
    m_background.reset();
    if (TGIFRenderSettings::ClearOnLoop || disposesToBackground)
        m_background = m_buffer.Clone();
    m_previousState.reset();
    if (restoresPrevious)
        m_previousState = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
    m_previousFrame = nullptr;
    m_previousDisposal = 0;
    m_clearNext = false;
    m_frameIndex = 0;
    while (m_frameIndex < m_image.Frames.Count() - 1 && m_image.Frames[m_frameIndex].IsEmpty())
        ++m_frameIndex;
    m_needsRender = true;
}

void TGIFRenderer::RenderFrame()
{
    if (m_frameIndex >= m_image.Frames.Count())
        return;
    TGIFFrame& frame = m_image.Frames[m_frameIndex];
    const TGIFRect whole{0, 0, m_buffer.Width(), m_buffer.Height()};
    if (m_clearNext) {
        if (m_background)
            m_buffer.Assign(*m_background);
        else
            FillRect(m_buffer, whole, BackgroundColor);
        m_clearNext = false;
        m_previousFrame = nullptr;
    }
    // The previous frame's disposal first, then (for a frame that restores
    // to the previous state) the state this frame will return to.
    if (m_previousFrame) {
        if (m_previousDisposal == 2) {
            const TGIFRect area = FrameRect(*m_previousFrame);
            if (m_background) {
                for (int y = std::max(0, area.Top); y < std::min(area.Bottom, m_buffer.Height()); ++y) {
                    const auto* in = reinterpret_cast<const std::uint32_t*>(m_background->ScanLine(y));
                    auto* out = reinterpret_cast<std::uint32_t*>(m_buffer.ScanLine(y));
                    for (int x = std::max(0, area.Left); x < std::min(area.Right, m_buffer.Width()); ++x)
                        out[x] = in[x];
                }
            } else {
                FillRect(m_buffer, area, BackgroundColor);
            }
        } else if (m_previousDisposal == 3 && m_previousState) {
            m_buffer.Assign(*m_previousState);
        }
    }
    const int disposal = frame.ControlBlock() ? frame.ControlBlock()->DisposalMethod() : 0;
    if (disposal == 3 && m_previousState)
        m_previousState->Assign(m_buffer);
    frame.Draw(m_buffer, whole, true);
    m_previousFrame = &frame;
    m_previousDisposal = disposal;
}

void TGIFRenderer::Schedule(std::int64_t drawTime)
{
    if (m_frameIndex >= m_image.Frames.Count())
        return;
    m_frameDelay = DelayMilliseconds(FrameDelay(m_image.Frames[m_frameIndex]), Speed);
    const int wait = static_cast<int>(std::max<std::int64_t>(1, m_frameDelay - drawTime));
    if (OnScheduleTimer)
        OnScheduleTimer(wait);
}

bool TGIFRenderer::Advance()
{
    const int count = m_image.Frames.Count();
    int index = m_frameIndex;
    for (int step = 0; step < count; ++step) {
        if (++index >= count) {
            ++m_loopCount;
            if (m_loopLimit != 0 && m_loopCount >= m_loopLimit)
                return false;
            index = 0;
            m_clearNext = TGIFRenderSettings::ClearOnLoop;
        }
        if (!m_image.Frames[index].IsEmpty()) {
            m_frameIndex = index;
            return true;
        }
    }
    return false;  // nothing but empty frames: stay where we are
}

void TGIFRenderer::Draw(TBitmap& canvas, const TGIFRect& rect)
{
    RequireCanvas(canvas);
    if (&canvas != m_canvas || rect != m_rect) {
        m_canvas = &canvas;
        m_rect = rect;
        Reset();
    }
    if (m_needsRender) {
        const std::int64_t start = m_clock.NowMilliseconds();
        RenderFrame();
        m_needsRender = false;
        if (m_playing)
            Schedule(m_clock.NowMilliseconds() - start);
    }
    for (int y = 0; y < m_buffer.Height(); ++y) {
        const int dy = rect.Top + y;
        if (dy < 0 || dy >= canvas.Height())
            continue;
        const auto* in = reinterpret_cast<const std::uint32_t*>(m_buffer.ScanLine(y));
        auto* out = reinterpret_cast<std::uint32_t*>(canvas.ScanLine(dy));
        for (int x = std::max(0, -rect.Left); x < std::min(m_buffer.Width(), canvas.Width() - rect.Left); ++x)
            out[rect.Left + x] = in[x];
    }
}

void TGIFRenderer::Start()
{
    if (m_playing)
        return;
    m_playing = true;
    if (m_canvas && !m_needsRender)
        Schedule(0);
}

void TGIFRenderer::Stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (OnScheduleTimer)
        OnScheduleTimer(0);
}

void TGIFRenderer::TimerEvent()
{
    if (!m_playing)
        return;
    if (!Advance()) {
        Stop();
        return;
    }
    const std::int64_t start = m_clock.NowMilliseconds();
    RenderFrame();
    Schedule(m_clock.NowMilliseconds() - start);
    m_image.Changed(&m_image);
}
