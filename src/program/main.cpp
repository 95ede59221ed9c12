#include <QApplication>
#include <QMainWindow>

#include "common/FileVersion.h"
#include "common/FloatingPoint.h"

VORTIQ_VERSION_STAMP(VORTIQ_VERSION_MAJOR, VORTIQ_VERSION_MINOR, VORTIQ_VERSION_RELEASE, VORTIQ_VERSION_BUILD);

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vortiq"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vortiq"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vortiq"));
    window.resize(1008, 710);
    window.show();
    return QApplication::exec();
}
