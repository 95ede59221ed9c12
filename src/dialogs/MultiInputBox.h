#pragma once

#include <functional>

#include <QString>

class QWidget;

// Small modal boxes that ask for one value, laid out in code each time they are
// shown. The box is modal to `Owner`, centred on it and titled `Caption`; the
// value is changed only when the user confirms with OK.
class TMultiInputBox {
public:
    TMultiInputBox() = delete;

    // Says why a text cannot be taken (naming the value and what it accepts),
    // or nothing when it can.
    using TTextCheck = std::function<QString(const QString& text)>;

    // Any text may be typed; on OK `Value` receives it exactly as typed (blanks
    // kept). With a `Check`, OK closes the box only for a text it passes: for
    // any other the box stays open with the text as typed, the edit framed in
    // red with the reason as its tooltip, and an error box gives the reason.
    static bool TextInputBox(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Value,
                             const TTextCheck& Check = {});

    // Shows the decimal text of `Value`; only digits can be typed. OK stays
    // enabled until the text first changes and from then on only while the text
    // is an integer within Min…Max. On OK `Value` receives that integer.
    static bool IntegerInputBox(QWidget* Owner, const QString& Caption, const QString& Prompt, int Min, int Max,
                                int& Value);
};
