#pragma once

// Drawing GIF frames onto our own bitmaps and playing an animation. Playback
// runs on a clock and a timer that the host supplies: the renderer asks for
// the next timer through OnScheduleTimer and the host calls TimerEvent when it
// fires, so the same rules run under a UI timer and under a test's clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "gif/GifGraphic.h"
#include "gif/GifTypes.h"

class TGIFImage;
class TGIFFrame;

struct TGIFRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TGIFRect&) const = default;
};

// Settings of the reading side, the same for every image.
struct TGIFRenderSettings {
    // Screens of 8 bits or less would draw through the web palette; the host
    // decides this once at start.
    static inline bool AutoDither = false;
    static inline bool RenderFramesOnLoad = false;
    static inline bool ClearOnLoop = true;
    static constexpr int DefaultFrameDelay = 10;  // hundredths of a second
    static constexpr int MinimumFrameDelay = 3;
    static constexpr int MaximumFrameDelay = 1000;
    static constexpr int MillisecondsPerHundredth = 12;  // at 100 % speed
};

// What a desktop shows behind a picture without a colour of its own.
inline constexpr TColor kWindowColor = 0xFFFFFF;

class TGIFClock {
public:
    virtual ~TGIFClock() = default;
    virtual std::int64_t NowMilliseconds() = 0;
};
// The monotonic system clock.
TGIFClock& SystemGIFClock();

// The display time of a frame in hundredths of a second: its DelayTime, 10
// for 0 or no control block, limited to 3..1000.
int FrameDelay(TGIFFrame& frame);
// Milliseconds the timer waits for a delay at a speed in percent.
int DelayMilliseconds(int hundredths, int speed);

// Draws a frame (its bitmap, palette and mask) into rect of a 32-bit canvas,
// scaled from logical-screen coordinates, or tiled at screen-size steps;
// transparent leaves the masked pixels alone. Pixels outside the canvas are
// clipped.
void DrawGIFFrame(TGIFFrame& frame, TBitmap& canvas, const TGIFRect& rect, bool transparent, bool tiled = false);
void FillRect(TBitmap& canvas, const TGIFRect& rect, TColor color);

class TCustomGIFRenderer {
public:
    TCustomGIFRenderer(TGIFImage& image, TGIFClock& clock) : m_image(image), m_clock(clock) {}
    virtual ~TCustomGIFRenderer() = default;
    TCustomGIFRenderer(const TCustomGIFRenderer&) = delete;
    TCustomGIFRenderer& operator=(const TCustomGIFRenderer&) = delete;

    virtual void Draw(TBitmap& canvas, const TGIFRect& rect) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void TimerEvent() = 0;

    TGIFImage& Image() const { return m_image; }
    bool Playing() const { return m_playing; }
    int FrameIndex() const { return m_frameIndex; }
    int LoopCount() const { return m_loopCount; }
    int LoopLimit() const { return m_loopLimit; }

    int Speed = 100;
    bool Transparent = true;
    TColor BackgroundColor = kWindowColor;
    // Asks the host for one timer event after the given milliseconds; 0 cancels.
    std::function<void(int milliseconds)> OnScheduleTimer;

protected:
    TGIFImage& m_image;
    TGIFClock& m_clock;
    TBitmap* m_canvas = nullptr;
    TGIFRect m_rect;
    bool m_playing = false;
    int m_frameIndex = 0;
    int m_loopCount = 0;
    int m_loopLimit = 1;
};

class TGIFRenderer final : public TCustomGIFRenderer {
public:
    using TCustomGIFRenderer::TCustomGIFRenderer;

    // A new canvas or rectangle starts over; then the current frame's state
    // is copied into rect (and, when playing, the timer is asked for).
    void Draw(TBitmap& canvas, const TGIFRect& rect) override;
    void Start() override;
    void Stop() override;
    // Moves to the next frame, draws it into the buffer and raises the
    // image's change notification so that the host draws again.
    void TimerEvent() override;

    // The picture as it stands, rect-sized.
    const TBitmap& Buffer() const { return m_buffer; }
    int FrameDelayMilliseconds() const { return m_frameDelay; }

private:
    void Reset();
    void RenderFrame();
    bool Advance();
    void Schedule(std::int64_t drawTime);
    TGIFRect FrameRect(TGIFFrame& frame) const;

    TBitmap m_buffer;
    std::unique_ptr<TBitmap> m_background;
    std::unique_ptr<TBitmap> m_previousState;
    TGIFFrame* m_previousFrame = nullptr;
    int m_previousDisposal = 0;
    bool m_clearNext = false;
    bool m_needsRender = true;
    int m_frameDelay = 0;
};
