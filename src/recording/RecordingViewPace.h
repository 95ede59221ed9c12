#pragma once

// How often the window's view is drawn while a recording runs. With a
// software renderer, drawing the window (the view, then the window's own
// composition on screen) costs more than rendering a frame, so drawing it for
// every frame halved the recording's rate. A drawing's cost counts from its
// start until the window is on screen; the next drawing starts kCostShare
// times that cost after the last one started, but at least every kLongest ms
// (the window stays alive) and at most every kShortest ms; the first frame is
// always drawn. A fast machine thus shows the recording nearly as smoothly as
// before, a slow one spends most of its time on the frames. The frames in
// between are rendered from the frame state alone
// (TVisualizationControl3D::SetupFrameState), which gives the same pictures.
// The road of before (TGIFEncoding::WhileRecording) draws the view for every
// frame.
//
// Times are milliseconds on one clock the caller keeps.

#include <QtGlobal>
#include <algorithm>

class TRecordingViewPace {
public:
    static constexpr qint64 kShortest = 40;  // ms: 25 drawings a second
    static constexpr qint64 kLongest = 250;  // ms: 4 drawings a second
    static constexpr qint64 kCostShare = 6;

    explicit TRecordingViewPace(bool everyFrame = false) : m_everyFrame(everyFrame) {}

    // Whether the view is drawn for the frame taken now. A drawing that never
    // reached the screen (a hidden window) is followed by the next one after
    // kLongest.
    bool Due(qint64 now) const
    {
        if (m_everyFrame || m_started < 0)
            return true;
        return now - m_started >= (m_awaitingScreen ? kLongest : m_interval);
    }

    // A drawing of the view starts.
    void Started(qint64 now)
    {
        m_started = now;
        m_awaitingScreen = true;
    }

    // The window is on screen; the first time after a start, the drawing's
    // cost sets the pace.
    void Shown(qint64 now)
    {
        if (!m_awaitingScreen)
            return;
        m_awaitingScreen = false;
        m_interval = std::clamp(kCostShare * (now - m_started), kShortest, kLongest);
    }

private:
    bool m_everyFrame;
    qint64 m_started = -1;
    bool m_awaitingScreen = false;
    qint64 m_interval = kShortest;
};
