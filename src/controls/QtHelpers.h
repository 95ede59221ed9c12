#pragma once

#include <cstdint>
#include <functional>

#include <QString>

class QTimer;
class QWidget;

// Small Qt-side helpers the self-drawn controls share.

// True while the modifier key is held down (Qt::ShiftModifier, Qt::ControlModifier...).
bool KeyIsDown(Qt::KeyboardModifier key);

// Switches the timer off and on again, so its interval starts anew.
void RestartTimer(QTimer& timer);

// Places the control in the middle of its parent.
void CenterControl(QWidget& control);

// A millisecond tick count that wraps at 2^32. The controls read time through
// one of these so that tests can drive their time-dependent behaviour.
using TMillisecondClock = std::function<std::uint32_t()>;
TMillisecondClock SystemMillisecondClock();

// Errors raised inside an event handler cannot travel through Qt's event loop,
// so the controls hand their message to this reporter instead: by default an
// error box with the application's name as caption, as for any other error.
using TErrorReporter = std::function<void(const QString& message)>;
void ReportError(const QString& message);
// Replaces the reporter; returns the previous one. An empty reporter restores the box.
TErrorReporter SetErrorReporter(TErrorReporter reporter);

// The platform's integer conversion of a typed field (see TextToInt32):
// raises EConvertError "''<text>'' is not a valid integer value".
std::int32_t StrToInt(const QString& text);

// Modal results of the dialogs built from these controls.
namespace ModalResults {
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
}  // namespace ModalResults

#include <QColor>

#include "common/Colors.h"

inline QColor ToQColor(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline TColor FromQColor(const QColor& c)
{
    return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 | static_cast<TColor>(c.blue()) << 16;
}
// Round to nearest, halves to the even neighbour (the process rounding mode).
int RoundEven(double x);
