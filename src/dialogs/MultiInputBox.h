#pragma once

#include <QString>

class QWidget;

// Small modal boxes that ask for one value, laid out in code each time they are
// shown. The box is modal to `Owner`, centred on it and titled `Caption`; the
// value is changed only when the user confirms with OK.
class TMultiInputBox {
public:
    TMultiInputBox() = delete;

    // Any text may be typed; on OK `Value` receives it exactly as typed (blanks kept).
    static bool TextInputBox(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Value);

    // Shows the decimal text of `Value`; only digits can be typed. OK stays
    // enabled until the text first changes and from then on only while the text
    // is an integer within Min…Max. On OK `Value` receives that integer.
    static bool IntegerInputBox(QWidget* Owner, const QString& Caption, const QString& Prompt, int Min, int Max,
                                int& Value);
};
