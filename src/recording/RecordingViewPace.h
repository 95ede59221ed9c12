#pragma once

// How often the window's view is drawn while a recording runs. With a
// software renderer, drawing the window (the view, then the window's own
// composition on screen) costs more than rendering a frame, so drawing it for
// every frame halved the recording's rate. The view is drawn again once the
// time since its last drawing reaches kCostShare times what that drawing
// took, but at least every kLongest ms (the window stays alive) and at most
// every kShortest ms; the first frame is always drawn. A fast machine thus
// shows the recording nearly as smoothly as before, a slow one spends most of
// its time on the frames. The frames in between are rendered from the frame
// state alone (TVisualizationControl3D::SetupFrameState), which gives the same
// pictures. The road of before (TGIFEncoding::WhileRecording) draws the view
// for every frame.

#include <QElapsedTimer>
#include <algorithm>

class TRecordingViewPace {
public:
    static constexpr qint64 kShortest = 40;  // ms: 25 drawings a second
    static constexpr qint64 kLongest = 250;  // ms: 4 drawings a second
    static constexpr qint64 kCostShare = 6;

    explicit TRecordingViewPace(bool everyFrame = false) : m_everyFrame(everyFrame) {}

    // Whether the view is drawn for the frame taken now.
    bool Due() const
    {
        return m_everyFrame || !m_lastDrawn.isValid() || m_lastDrawn.elapsed() >= m_interval;
    }

    // The view was just drawn, which took `ms` milliseconds.
    void Drawn(qint64 ms)
    {
        m_lastDrawn.start();
        m_interval = std::clamp(kCostShare * ms, kShortest, kLongest);
    }

private:
    bool m_everyFrame;
    QElapsedTimer m_lastDrawn;
    qint64 m_interval = kShortest;
};
