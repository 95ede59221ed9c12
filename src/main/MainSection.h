#pragma once

// The Poincaré section's window beside the main one: it follows the
// exploration (every new trajectory recomputes its crossings), and while it
// shows, the 3-D view shows its plane, translucent and cut to the view box,
// with the crossings as points (the scene layer kSectionLayer).

#include <QObject>

class TmainFrm;
class TSectionWindow;

inline constexpr const char* kSectionLayer = "section";

class TMainSection : public QObject {
    Q_OBJECT

public:
    // A child of the main window, as its section window is.
    explicit TMainSection(TmainFrm& main);

    // Makes the window the first time, shows it and brings it to the front.
    void Show();
    // The exploration's new trajectory, to compute the section of (while the window shows).
    void ShowRequest();
    TSectionWindow* Window() const { return m_window; }

private:
    // The layer as the window shows it, or none when the window is hidden.
    void ShowLayer();

    TmainFrm& m_main;
    TSectionWindow* m_window = nullptr;
};
