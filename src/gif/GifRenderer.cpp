/*
 * Plays GIF animations for a host that supplies the clock and timer. The image keeps a list of its
 * renderers so it can stop them, or suspend and later resume just those that were playing.
 * TGIFRenderer composes frames into a 32-bit, rect-sized buffer. Draw rebuilds that buffer through
 * Reset whenever the canvas or rectangle changes, renders the current frame when one is pending
 * and copies the buffer out. TimerEvent moves to the next frame, renders it and schedules the next
 * tick through OnScheduleTimer. Start only asks for a timer once a Draw has rendered a frame, so
 * Draw must come first.
 */
#include "gif/GifRenderer.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "gif/GifExtensions.h"
#include "gif/GifMessages.h"
#include "gif/GifModel.h"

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
    // A missing control block or a delay of 0 gets the default delay, and every result is held
    // within the minimum and maximum settings.
    return std::clamp(delay, TGIFRenderSettings::MinimumFrameDelay, TGIFRenderSettings::MaximumFrameDelay);
}

int DelayMilliseconds(int hundredths, int speed)
{
    if (speed <= 0)
        return TGIFRenderSettings::MaximumFrameDelay * TGIFRenderSettings::MillisecondsPerHundredth;
    // The speed is a percentage: 200 halves the wait, 50 doubles it, and integer division
    // truncates. A speed of 0 or below gives the longest wait instead of dividing by zero.
    return hundredths * TGIFRenderSettings::MillisecondsPerHundredth * 100 / speed;
}

// ---- the image's playback ---------------------------------------------------

std::unique_ptr<TGIFRenderer> MakeRenderer(TGIFImage& image, TGIFClock& clock)
{
    auto renderer = std::make_unique<TGIFRenderer>(image, clock);
    // The settings are copied before Start, so the first scheduled wait already uses the image's
    // speed.
    renderer->Speed = image.PlaybackSpeed;
    renderer->Transparent = image.Transparent();
    renderer->BackgroundColor = image.EffectiveBackdrop();
    if (image.PlayOnDraw())
        renderer->Start();
    return renderer;
}

void TGIFImage::AttachRenderer(TCustomGIFRenderer& renderer) { m_renderers.push_back(&renderer); }

void TGIFImage::DetachRenderer(TCustomGIFRenderer& renderer)
{
    // The renderer is also removed from the suspended list, so ResumePlayback never restarts a
    // destroyed renderer.
    std::erase(m_renderers, &renderer);
    std::erase(m_suspended, &renderer);
}

void TGIFImage::StopPlayback()
{
    for (TCustomGIFRenderer* renderer : m_renderers)
        renderer->StartOver();
}

void TGIFImage::SuspendPlayback()
{
    // Suspensions nest. Only the first one stops renderers, and it records just those that were
    // playing.
    if (m_suspendCount++ != 0)
        return;
    for (TCustomGIFRenderer* renderer : m_renderers)
        if (renderer->Playing()) {
            m_suspended.push_back(renderer);
            renderer->Stop();
        }
}

void TGIFImage::ResumePlayback()
{
    // An unmatched resume at count 0 is ignored, and only the last matching resume restarts
    // renderers.
    if (m_suspendCount == 0 || --m_suspendCount != 0)
        return;
    const std::vector<TCustomGIFRenderer*> suspended = std::move(m_suspended);
    // A moved-from vector is only valid, not guaranteed empty, so clear makes sure m_suspended
    // starts empty again.
    m_suspended.clear();
    for (TCustomGIFRenderer* renderer : suspended)
        renderer->Start();
}

TCustomGIFRenderer::TCustomGIFRenderer(TGIFImage& image, TGIFClock& clock) : m_image(image), m_clock(clock)
{
    // Registration here and removal in the destructor keep the image's lists free of dangling
    // renderers.
    m_image.AttachRenderer(*this);
}

TCustomGIFRenderer::~TCustomGIFRenderer() { m_image.DetachRenderer(*this); }

// ---- renderer -------------------------------------------------------------

TGIFRect TGIFRenderer::FrameRect(TGIFFrame& frame) const
{
    const int screenWidth = std::max(1, m_image.Width());
    const int screenHeight = std::max(1, m_image.Height());
    // Screen coordinates are scaled to buffer pixels with a 64-bit product, so large values don't
    // overflow. For a 100-wide screen and a 50-wide buffer, a frame at left 30, width 20 maps to x
    // 15..25.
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
        // A failed buffer allocation is reported as a bad screen size.
        throw GIFException(sBadScreenSize);
    }
    m_loopCount = 0;
    // Without a loop extension the animation plays once. Only the first loop extension found sets
    // the limit, and 0 means endless, as Advance tests.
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
            // The frames are scanned for disposal 2 (restore area to background) and disposal 3
            // (restore previous state). The backdrop copies are only kept when some frame needs
            // them.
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
    // The snapshot is taken after the backdrop is laid down, so later clears restore the
    // destination pixels too, not just the colour.
    if (TGIFRenderSettings::ClearOnLoop || disposesToBackground)
        m_background = m_buffer.Clone();
    m_previousState.reset();
    if (restoresPrevious)
        m_previousState = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
    m_previousFrame = nullptr;
    m_previousDisposal = 0;
    m_clearNext = false;
    m_frameIndex = 0;
    // Leading empty frames are skipped, but never past the last frame, so the index stays valid.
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
    // Advance sets m_clearNext on each loop wrap. Forgetting the previous frame stops its disposal
    // being applied on top of the cleared buffer.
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
            // Disposal 2 restores only the previous frame's area, clipped to the buffer.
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
    // The state is saved before this frame is drawn, so the next RenderFrame can return to it.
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
    // The time spent drawing is taken off the wait, with at least 1 ms left. With a 100 ms delay,
    // a 30 ms draw leaves 70 ms and a 120 ms draw leaves 1 ms.
    const int wait = static_cast<int>(std::max<std::int64_t>(1, m_frameDelay - drawTime));
    if (OnScheduleTimer)
        OnScheduleTimer(wait);
}

bool TGIFRenderer::Advance()
{
    const int count = m_image.Frames.Count();
    int index = m_frameIndex;
    // At most count steps are taken, so an image of only empty frames cannot loop forever. With a
    // limit of 3, the third wrap brings m_loopCount to 3 and stops playback.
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
    // A different canvas or rectangle discards all composed state and forces the current frame to
    // be rendered again.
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
        // The copy is clipped on both axes. Starting at max(0, -rect.Left) keeps the destination
        // index non-negative.
        for (int x = std::max(0, -rect.Left); x < std::min(m_buffer.Width(), canvas.Width() - rect.Left); ++x)
            out[rect.Left + x] = in[x];
    }
}

void TGIFRenderer::Start()
{
    if (m_playing)
        return;
    m_playing = true;
    // Before any Draw nothing is scheduled; the first Draw asks for the timer after it renders.
    if (m_canvas && !m_needsRender)
        Schedule(0);
}

void TGIFRenderer::Stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    // Passing 0 cancels any pending timer.
    if (OnScheduleTimer)
        OnScheduleTimer(0);
}

void TGIFRenderer::TimerEvent()
{
    // A timer event that arrives after Stop is ignored.
    if (!m_playing)
        return;
    if (!Advance()) {
        // When the loops run out, playback stops and the last frame stays in the buffer.
        Stop();
        return;
    }
    const std::int64_t start = m_clock.NowMilliseconds();
    RenderFrame();
    Schedule(m_clock.NowMilliseconds() - start);
    // The change notification makes the host call Draw again to show the new frame.
    m_image.Changed(&m_image);
}

void TGIFRenderer::StartOver()
{
    Stop();
    // Nothing of the old picture is kept: its frames may be gone.
    m_canvas = nullptr;
    m_previousFrame = nullptr;
    m_needsRender = true;
}
