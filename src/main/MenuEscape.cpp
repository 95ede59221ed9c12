#include "main/MenuEscape.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

void ReturnFocusWhenMenusClose(QMenuBar& menuBar, QWidget& focusTarget)
{
    QPointer<QWidget> target = &focusTarget;
    QPointer<QMenuBar> bar = &menuBar;
    for (QAction* menuAction : menuBar.actions()) {
        QMenu* menu = menuAction->menu();
        if (!menu)
            continue;
        // Checked once the hiding is over: moving to the next menu with the
        // arrow keys opens that one before this check runs.
        QObject::connect(menu, &QMenu::aboutToHide, &menuBar, [bar, target] {
            QTimer::singleShot(0, bar, [bar, target] {
                if (bar && target && bar->hasFocus() && !QApplication::activePopupWidget())
                    target->setFocus(Qt::OtherFocusReason);
            });
        });
    }
}
