/*
 * Thin Qt wrappers used by the self-drawn controls: modifier queries, timer restarts, centring, a
 * monotonic millisecond clock, rounding, error reporting and integer parsing. The error reporter
 * is held in one function-local static. ReportError reads it and SetErrorReporter swaps it, so a
 * replacement applies to every later report.
 */
#include "controls/QtHelpers.h"

#include <cmath>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "common/Exceptions.h"
#include "common/NumberText.h"

bool KeyIsDown(Qt::KeyboardModifier key)
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(key);
}

void RestartTimer(QTimer& timer)
{
    timer.stop();
    timer.start();
}

void CenterControl(QWidget& control)
{
    const QWidget* parent = control.parentWidget();
    if (!parent)
        return;
    // Integer halving, so a control larger than its parent gets a negative offset: parent width
    // 100 and control width 140 give x = -20.
    control.move((parent->width() - control.width()) / 2, (parent->height() - control.height()) / 2);
}

TMillisecondClock SystemMillisecondClock()
{
    // A monotonic count that, like a system tick count, is far from 0 at start.
    return [] {
        QElapsedTimer now;
        now.start();
        // Narrowing to 32 bits keeps only the low bits, which is where the wrap at 2^32 comes
        // from.
        return static_cast<std::uint32_t>(now.msecsSinceReference());
    };
}

int RoundEven(double x)
{
    return static_cast<int>(std::lrint(x));
}

namespace {
TErrorReporter& CurrentReporter()
{
    // Starts out empty, so until a reporter is installed ReportError falls through to the message
    // box.
    static TErrorReporter reporter;
    return reporter;
}
}  // namespace

void ReportError(const QString& message)
{
    if (const TErrorReporter& reporter = CurrentReporter()) {
        reporter(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
}

TErrorReporter SetErrorReporter(TErrorReporter reporter)
{
    return std::exchange(CurrentReporter(), std::move(reporter));
}

std::int32_t StrToInt(const QString& text)
{
    std::int32_t value = 0;
    if (!TextToInt32(text.toStdString(), value))
        throw EConvertError("''" + text.toStdString() + "'' is not a valid integer value");
    return value;
}
