#pragma once

#include <QString>

#include "common/Colors.h"

class QWidget;

// Lets the user choose a colour in the "Colour Selector" dialog.
//
//     TOrvaneColorDialog dialog;
//     dialog.Color = current;
//     if (dialog.Execute())
//         current = dialog.Color;
class TOrvaneColorDialog {
public:
    explicit TOrvaneColorDialog(QWidget* owner = nullptr) : m_owner(owner) {}

    TColor Color = 255;  // pure red
    QString Title = QStringLiteral("Colour Selector");
    QString ButtonCaption = QStringLiteral("OK");

    // Shows the dialog modally on Color. Color then holds the colour shown when
    // the dialog closed, also after Cancel; the result is true only for OK.
    bool Execute();

private:
    QWidget* m_owner;
};
