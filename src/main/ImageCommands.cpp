#include "main/ImageCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <memory>
#include <utility>

#include "common/Exceptions.h"
#include "main/ExportFiles.h"
#include "main/FileDialogs.h"
#include "main/MainStatusBar.h"
#include "main/MainShell.h"
#include "main/OpenedPointSet.h"
#include "main/VortiqApplication.h"
#include "session/BackgroundExecutor.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// Files from this size on are read in the background: a CSV file of this
// size holds some 200 000 rows, read in a few tenths of a second.
constexpr qint64 kBackgroundFileBytes = 8 << 20;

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

TImageCommands::TImageCommands(TMainShell& main, TMainParts& parts, TExplorationModel& model, TFileDialogs& fileDialogs)
    : m_main(main), m_parts(parts), m_model(model), m_fileDialogs(fileDialogs)
{
}

void TImageCommands::aSaveExecute()
{
    const QString fileName =
        m_fileDialogs.AskSaveFileName(TFolderKind::Picture, QStringLiteral("bmp"), {kBitmapFilter, kPngFilter});
    if (fileName.isEmpty())
        return;
    const QImage bitmap = m_parts.View->GetClientBitmap();
    if (bitmap.isNull())
        throw EInOutError(fileName.toStdString() + ": the view has not been drawn yet, so there is no picture to save.");
    SavePictureFile(bitmap, fileName, PictureFormatFor(fileName));
    m_fileDialogs.RememberFolder(TFolderKind::Picture, fileName);
}

void TImageCommands::aCopyPictureExecute()
{
    // The same picture "Save..." writes.
    const QImage bitmap = m_parts.View->GetClientBitmap();
    if (bitmap.isNull())
        throw EInOutError("The view has not been drawn yet, so there is no picture to copy.");
    QApplication::clipboard()->setImage(bitmap);
}

void TImageCommands::aExportAsBitmapExecute()
{
    int width = 1920;
    if (!m_main.AskInteger(QStringLiteral("Please enter the width of the bitmap:"), 0, 10000, width))
        return;
    int height = 1080;
    if (!m_main.AskInteger(QStringLiteral("Please enter the height of the bitmap:"), 0, 10000, height))
        return;
    if (width == 0 || height == 0) {
        QMessageBox::information(&m_main, QApplication::applicationDisplayName(),
                                 QStringLiteral("A bitmap of %1 × %2 pixels has no pixels, so nothing was exported.")
                                     .arg(width)
                                     .arg(height));
        return;
    }
    const QString fileName =
        m_fileDialogs.AskSaveFileName(TFolderKind::Picture, QStringLiteral("bmp"), {kBitmapFilter, kPngFilter});
    if (fileName.isEmpty())
        return;
    if (ExportPicture(&m_main, *m_parts.View, width, height, fileName))
        m_fileDialogs.RememberFolder(TFolderKind::Picture, fileName);
}

void TImageCommands::aNRDExecute()
{
    const QString fileName = m_fileDialogs.AskSaveFileName(TFolderKind::DataFile, QStringLiteral("nrd"),
                                                           {QStringLiteral("Numira data (*.nrd)")});
    if (fileName.isEmpty())
        return;
    SaveNumiraFile(m_model.Points, fileName.toStdString());
    m_fileDialogs.RememberFolder(TFolderKind::DataFile, fileName);
}

void TImageCommands::aOpenPointSetExecute()
{
    const QString fileName = m_fileDialogs.AskOpenFileName(TFolderKind::OpenPointSet, PointSetOpenFilters());
    if (fileName.isEmpty())
        return;
    OpenPointSet(fileName);
}

void TImageCommands::OpenPointSet(const QString& fileName)
{
    m_fileDialogs.RememberFolder(TFolderKind::OpenPointSet, fileName);
    // Read completely before anything is replaced: a file that cannot be
    // shown raises and the scene stays as it was. A large file is read in
    // the background, with its progress and a Cancel button.
    if (QFileInfo(fileName).size() < kBackgroundFileBytes) {
        m_main.ShowOpenedPointSet(OpenPointSetFile(fileName));
        return;
    }
    m_parts.StatusBar->ShowWork(QStringLiteral("Reading %1").arg(QFileInfo(fileName).fileName()), 0);
    m_parts.Work->Run<TOpenedPointSet>([fileName](TJobControl& job) { return OpenPointSetFile(fileName, job.Watch()); },
                                       [&main = m_main](TOpenedPointSet opened) {
                                           main.ShowOpenedPointSet(std::move(opened));
                                           main.UpdateActions();
                                       },
                                       [&main = m_main](std::exception_ptr error) { ShowErrorBox(&main, error); });
}
