#pragma once

// Pieces the analysis windows (the parameter map, the orbit diagram) share:
// telling a click from a dragged rectangle on a plot, rounding a zoomed
// range, offering a system's parameters, reading a number field, and
// writing an export whole or not at all.
//
//   TPlotGesture gesture;                         // in the canvas's mouse events
//   gesture.Press(p);  ...  gesture.Move(q);
//   const TPlotRelease r = gesture.Release(q);    // r.Click or r.Drag
//   if (const QString error = WriteExportFile(name, EncodePng(picture)); !error.isEmpty()) ...

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "simulation/DynamicalSystem.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// What a released mouse button did: a click (at the press) or a rectangle.
struct TPlotRelease {
    std::optional<QPoint> Click;
    std::optional<QRect> Drag;
};

class TPlotGesture {
public:
    // A press and release closer than this (pixels) is a click, not a drag.
    static constexpr int kDragDistance = 5;

    void Press(QPoint point);
    // Returns whether a rectangle is being dragged (the canvas repaints it).
    bool Move(QPoint point);
    // Nothing when no press came before.
    TPlotRelease Release(QPoint point);
    std::optional<QRect> DragRect() const;
    // The dashed rectangle being dragged, if any.
    void DrawDragRect(QPainter& painter) const;

private:
    std::optional<QPoint> m_pressed;
    QPoint m_current;
};

// The ends of a zoomed range rounded to a thousandth of its span, so the
// fields read 8.85, not 8.84848484848485.
std::pair<TNuR, TNuR> RoundedRange(TNuR low, TNuR high);

// The start range of a parameter: half to one and a half times its value,
// so the value sits inside; ±1 around 0.
std::pair<TNuR, TNuR> DefaultParameterRange(TNuR value);

// Fills `box` with the parameters, each shown as "σ (sigma)" (or its name
// alone when that is how it shows) with its name as the item's data.
void FillParameterChoice(QComboBox& box, const std::vector<TSystemParameter>& parameters);

// Reads `edit` as a number in the user's format; on a bad text gives the
// message (ParameterTextError, naming `name`), focuses and selects the field.
std::optional<TNuR> ReadNumberField(QLineEdit& edit, const QString& name, QString& error);

// The picture as PNG bytes; empty when it could not be encoded.
QByteArray EncodePng(const QImage& picture);
// Writes the bytes through TReplacingFile: the file is replaced only when
// all of them reached the disk. Returns the reason of a failure, or empty.
QString WriteExportFile(const QString& fileName, const QByteArray& bytes);

// The file an export goes to: asked through `ask` with "png" or "csv" when
// the window was given one (the main window's dialog, a test), else through
// a save dialog titled as given. Empty: cancelled.
using TAskFileName = std::function<QString(const QString& suffix)>;
QString AskExportFileName(QWidget* parent, const TAskFileName& ask, bool picture, const QString& pictureTitle,
                          const QString& dataTitle);

// What a job raised, for a message: its text, or "an unknown error".
QString ExceptionText(const std::exception_ptr& error);
// A window's message line: the text, red when it tells of an error.
void ShowWindowMessage(QLabel& message, const QString& text, bool error);
