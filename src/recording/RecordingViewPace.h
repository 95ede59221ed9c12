#pragma once

// How often the window's view is drawn while a recording runs. Drawing the
// window costs about as much as rendering a frame, so drawing it for every
// frame halved the recording's rate: it is drawn at most every 100 ms (the
// first frame always), and the frames in between are rendered from the
// frame state alone (TVisualizationControl3D::SetupFrameState), which gives
// the same pictures. The road of before (TGIFEncoding::WhileRecording) draws
// it for every frame.

#include <QElapsedTimer>

class TRecordingViewPace {
public:
    static constexpr int kInterval = 100;  // ms

    explicit TRecordingViewPace(bool everyFrame = false) : m_everyFrame(everyFrame) {}

    // Whether the view is drawn for the frame taken now.
    bool Due()
    {
        if (m_everyFrame)
            return true;
        if (m_lastDrawn.isValid() && m_lastDrawn.elapsed() < kInterval)
            return false;
        m_lastDrawn.start();
        return true;
    }

private:
    bool m_everyFrame;
    QElapsedTimer m_lastDrawn;
};
