#pragma once

// Playing a GIF animation. A renderer is made for an image and plays it; the
// image does not own it, and a renderer must not outlive its image. Playback
// runs on a clock and a timer that the host supplies: the renderer asks for
// the next timer through OnScheduleTimer and the host calls TimerEvent when it
// fires, so the same rules run under a UI timer and under a test's clock.

#include <cstdint>
#include <functional>
#include <memory>

#include "gif/GifDraw.h"
#include "gif/GifGraphic.h"
#include "gif/GifTypes.h"

class TGIFImage;
class TGIFFrame;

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

class TCustomGIFRenderer {
public:
    // Registers with the image, which stops (StopPlayback) or pauses
    // (SuspendPlayback) its renderers when it changes under them.
    TCustomGIFRenderer(TGIFImage& image, TGIFClock& clock);
    virtual ~TCustomGIFRenderer();
    TCustomGIFRenderer(const TCustomGIFRenderer&) = delete;
    TCustomGIFRenderer& operator=(const TCustomGIFRenderer&) = delete;

    virtual void Draw(TBitmap& canvas, const TGIFRect& rect) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void TimerEvent() = 0;
    // Stops and forgets the picture: the image changed, the next Draw starts over.
    virtual void StartOver() = 0;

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
    void StartOver() override;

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

// A renderer for the image with the image's speed, transparency and backdrop;
// it starts playing at once when the image's PlayOnDraw is set.
std::unique_ptr<TGIFRenderer> MakeRenderer(TGIFImage& image, TGIFClock& clock = SystemGIFClock());
