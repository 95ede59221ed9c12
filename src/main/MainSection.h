#pragma once

// The Poincaré section's window beside the main one: it follows the
// exploration (every new trajectory recomputes its crossings), and while it
// shows, the 3-D view shows its plane, translucent and cut to the view box,
// with the crossings as points (the scene layer kSectionLayer).

#include <QObject>
#include <optional>
#include <string>

#include "common/NuTypes.h"

class TMainShell;
class TSectionWindow;

inline constexpr const char* kSectionLayer = "section";

class TMainSection : public QObject {
    Q_OBJECT

public:
    // A child of the main window, as its section window is.
    explicit TMainSection(TMainShell& main);

    // Makes the window the first time, shows it and brings it to the front.
    void Show();
    // The exploration's new trajectory, to compute the section of (while the window shows).
    void ShowRequest();
    TSectionWindow* Window() const { return m_window; }

    // The plane's offset as a row of the parameter panel ("plane z" for
    // z = value, "plane d" for a·x + b·y + c·z = d) while the window shows.
    struct TPanelRow {
        std::string Name;
        TNuR Value = 0;
        TNuR Low = 0, High = 0;  // the offsets that cut the view's box
    };
    std::optional<TPanelRow> PanelRow() const;
    // Moves the plane to the offset (the section is computed again).
    void SetOffset(TNuR offset);

private:
    // The layer as the window shows it, or none when the window is hidden.
    void ShowLayer();

    TMainShell& m_main;
    TSectionWindow* m_window = nullptr;
};
