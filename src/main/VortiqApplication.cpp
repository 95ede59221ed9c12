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

void ShowErrorBox(QWidget* parent, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ShowErrorBox(parent, ErrorText(e));
    } catch (...) {
        ShowErrorBox(parent, QStringLiteral("An unknown error occurred."));
    }
}

TVortiqApplication::TVortiqApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The name only: a display name set as well would be appended to every
    // window's title ("Vortiq [Recording GIF (41%)] — Vortiq"), while the
    // windows carry their own titles. Where the display name is asked for,
    // Qt answers with this name.
    setApplicationName(QStringLiteral("Vortiq"));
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
