#include "main/VortiqApplication.h"

#include <QMessageBox>

QString ErrorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

void ShowErrorBox(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok, parent);
    box.exec();
}

TVortiqApplication::TVortiqApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Vortiq"));
    setApplicationDisplayName(QStringLiteral("Vortiq"));
}

bool TVortiqApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(activeWindow(), ErrorText(error));
    } catch (...) {
        ShowErrorBox(activeWindow(), QStringLiteral("An unknown error occurred."));
    }
    return false;
}
