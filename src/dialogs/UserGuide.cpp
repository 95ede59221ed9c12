#include "dialogs/UserGuide.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

QString UserGuideFile()
{
    QString folder = qEnvironmentVariable("VORTIQ_GUIDE_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vortiq/guide");
    return QDir::cleanPath(folder + QStringLiteral("/index.html"));
}

void OpenUserGuide(QWidget* owner)
{
    const QString file = UserGuideFile();
    QString problem;
    if (!QFileInfo(file).isFile())
        problem = QStringLiteral("The user guide was not found: there is no file %1. It is installed with Vortiq in "
                                 "share/vortiq/guide, beside the program's bin folder.")
                      .arg(QDir::toNativeSeparators(file));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        problem = QStringLiteral("No program could be started to show the user guide %1. Open that file in a web "
                                 "browser.")
                      .arg(QDir::toNativeSeparators(file));
    if (problem.isEmpty())
        return;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), problem, QMessageBox::Ok, owner);
    box.exec();
}
