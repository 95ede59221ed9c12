// The "Image" menu: the view as shown (to a file or the clipboard), the view
// rendered at a chosen size, and the point set as a data file.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include "common/Exceptions.h"
#include "main/FileDialogs.h"
#include "main/ExportFiles.h"
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

namespace {

const QString kBitmapFilter = QStringLiteral("Windows Bitmaps (*.bmp)");
const QString kPngFilter = QStringLiteral("PNG images (*.png)");

// Renders the view's scene at width × height a tile at a time and saves it.
// A picture of more than one tile shows its progress in a window-modal
// dialog; between tiles the event loop runs, so the window repaints, its
// timers tick and Cancel can be pressed. False when the user cancelled:
// nothing was written then.
bool ExportPicture(QWidget* parent, TVisualizationControl3D& view, int width, int height, const QString& fileName)
{
    const std::unique_ptr<TTiledPicture> picture = view.StartPicture(width, height);
    if (!picture)
        throw EInOutError(fileName.toStdString() + ": the view cannot draw, so there is no picture to export.");
    std::unique_ptr<QProgressDialog> progress;
    if (picture->TileCount() > 1) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("Rendering the bitmap of %1 × %2 pixels...").arg(width).arg(height), QStringLiteral("Cancel"),
            0, picture->TileCount(), parent);
        progress->setObjectName(QStringLiteral("ExportProgress"));
        progress->setWindowTitle(QApplication::applicationDisplayName());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->show();
    }
    while (!picture->Done()) {
        if (progress) {
            QCoreApplication::processEvents();
            if (progress->wasCanceled())
                return false;
        }
        view.RenderTile(*picture);
        if (progress)
            progress->setValue(picture->TilesDone());
    }
    if (progress) {
        progress->setLabelText(QStringLiteral("Writing %1...").arg(QFileInfo(fileName).fileName()));
        progress->setCancelButton(nullptr);
        QCoreApplication::processEvents();
    }
    SavePictureFile(picture->Image(), fileName, PictureFormatFor(fileName));
    return true;
}

}  // namespace

void TmainFrm::aSaveExecute()
{
    const QString fileName = m_fileDialogs->AskSaveFileName(TFolderKind::Picture, QStringLiteral("bmp"), {kBitmapFilter, kPngFilter});
    if (fileName.isEmpty())
        return;
    const QImage bitmap = m_parts.View->GetClientBitmap();
    if (bitmap.isNull())
        throw EInOutError(fileName.toStdString() + ": the view has not been drawn yet, so there is no picture to save.");
    SavePictureFile(bitmap, fileName, PictureFormatFor(fileName));
    m_fileDialogs->RememberFolder(TFolderKind::Picture, fileName);
}

void TmainFrm::aCopyPictureExecute()
{
    // The same picture "Save..." writes.
    const QImage bitmap = m_parts.View->GetClientBitmap();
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
    const QString fileName = m_fileDialogs->AskSaveFileName(TFolderKind::Picture, QStringLiteral("bmp"), {kBitmapFilter, kPngFilter});
    if (fileName.isEmpty())
        return;
    if (ExportPicture(this, *m_parts.View, width, height, fileName))
        m_fileDialogs->RememberFolder(TFolderKind::Picture, fileName);
}

void TmainFrm::aNRDExecute()
{
    const QString fileName =
        m_fileDialogs->AskSaveFileName(TFolderKind::DataFile, QStringLiteral("nrd"), {QStringLiteral("Numira data (*.nrd)")});
    if (fileName.isEmpty())
        return;
    SaveNumiraFile(m_model.Points, fileName.toStdString());
    m_fileDialogs->RememberFolder(TFolderKind::DataFile, fileName);
}

void TmainFrm::aExitExecute()
{
    close();
}
