// The "Image" menu: the view as shown (to a file or the clipboard), the view
// rendered at a chosen size, and the point set as a data file.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include "common/Exceptions.h"
#include "main/ExportFiles.h"
#include "main/MainWindow.h"
#include "main/SafeFileDialog.h"
#include "view3d/VisualizationControl3D.h"

namespace {

const QString kBitmapFilter = QStringLiteral("Windows Bitmaps (*.bmp)");
const QString kPngFilter = QStringLiteral("PNG images (*.png)");

}  // namespace

QString TmainFrm::AskSaveFileName(TFolderKind kind, const QString& defaultSuffix, const QStringList& filters,
                                  QString* chosenFilter)
{
    // Qt's own dialog: it works the same with or without a desktop portal. It
    // opens in our own choice of folder, never in one that Qt remembered, nor
    // in one where a save just failed or that holds the kernel's pseudo-files.
    QFileDialog dialog(this, QString(), StartFolder(kind));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NeverReadFiles(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    // A name typed without an extension gets the one of the chosen filter
    // ("PNG images (*.png)" gives png), none for a filter without one.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        dialog.setDefaultSuffix(pattern.match(filter).captured(1));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString TmainFrm::StartFolder(TFolderKind kind) const
{
    return SafeStartFolder({m_folders[static_cast<std::size_t>(kind)], m_lastFolder});
}

void TmainFrm::RememberFolder(TFolderKind kind, const QString& fileName)
{
    m_lastFolder = QFileInfo(fileName).absolutePath();
    m_folders[static_cast<std::size_t>(kind)] = m_lastFolder;
}

void TmainFrm::aSaveExecute()
{
    const QString fileName = AskSaveFileName(TFolderKind::Picture, QStringLiteral("bmp"), {kBitmapFilter, kPngFilter});
    if (fileName.isEmpty())
        return;
    const QImage bitmap = VisualizationControl3D1->GetClientBitmap();
    if (bitmap.isNull())
        throw EInOutError(fileName.toStdString() + ": the view has not been drawn yet, so there is no picture to save.");
    SavePictureFile(bitmap, fileName, PictureFormatFor(fileName));
    RememberFolder(TFolderKind::Picture, fileName);
}

void TmainFrm::aCopyPictureExecute()
{
    // The same picture "Save..." writes.
    const QImage bitmap = VisualizationControl3D1->GetClientBitmap();
    if (bitmap.isNull())
        throw EInOutError("The view has not been drawn yet, so there is no picture to copy.");
    QApplication::clipboard()->setImage(bitmap);
}

void TmainFrm::aExportAsBitmapExecute()
{
    int width = 1920;
    if (!AskInteger(QStringLiteral("Please enter the width of the bitmap:"), 0, 10000, width))
        return;
    int height = 1080;
    if (!AskInteger(QStringLiteral("Please enter the height of the bitmap:"), 0, 10000, height))
        return;
    if (width == 0 || height == 0) {
        QMessageBox::information(this, QApplication::applicationDisplayName(),
                                 QStringLiteral("A bitmap of %1 × %2 pixels has no pixels, so nothing was exported.")
                                     .arg(width)
                                     .arg(height));
        return;
    }
    const QString fileName = AskSaveFileName(TFolderKind::Picture, QStringLiteral("bmp"), {kBitmapFilter, kPngFilter});
    if (fileName.isEmpty())
        return;
    const QImage bitmap = VisualizationControl3D1->RenderToBitmap(width, height);
    SavePictureFile(bitmap, fileName, PictureFormatFor(fileName));
    RememberFolder(TFolderKind::Picture, fileName);
}

void TmainFrm::aNRDExecute()
{
    const QString fileName =
        AskSaveFileName(TFolderKind::DataFile, QStringLiteral("nrd"), {QStringLiteral("Numira data (*.nrd)")});
    if (fileName.isEmpty())
        return;
    SaveNumiraFile(FPointSet, fileName.toStdString());
    RememberFolder(TFolderKind::DataFile, fileName);
}

void TmainFrm::aExitExecute()
{
    close();
}
