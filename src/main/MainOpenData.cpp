// "Open point set...": a data file or CSV file shown as the curve in place of
// the computed trajectory, until a command computes one again.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <utility>

#include "dialogs/LegendWindow.h"
#include "main/FileDialogs.h"
#include "main/MainStatusBar.h"
#include "main/MainWindow.h"
#include "main/OpenedPointSet.h"
#include "main/ViewNotice.h"
#include "main/VortiqApplication.h"
#include "session/BackgroundExecutor.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// Files from this size on are read in the background: a CSV file of this
// size holds some 200 000 rows, read in a few tenths of a second.
constexpr qint64 kBackgroundFileBytes = 8 << 20;

}  // namespace

QString TmainFrm::IdleCaption() const
{
    QString title = WindowCaption();
    const QString document = m_model.Document.HasName() ? m_model.Document.CaptionPart(Exploration()) : QString();
    if (!document.isEmpty())
        title += QStringLiteral(" - ") + document;
    return m_model.OpenedSetName.isEmpty() ? title : title + QStringLiteral(" - ") + m_model.OpenedSetName;
}

void TmainFrm::aOpenPointSetExecute()
{
    const QString fileName = m_fileDialogs->AskOpenFileName(TFolderKind::OpenPointSet, PointSetOpenFilters());
    if (fileName.isEmpty())
        return;
    OpenPointSet(fileName);
}

void TmainFrm::OpenPointSet(const QString& fileName)
{
    m_fileDialogs->RememberFolder(TFolderKind::OpenPointSet, fileName);
    // Read completely before anything is replaced: a file that cannot be
    // shown raises and the scene stays as it was. A large file is read in
    // the background, with its progress and a Cancel button.
    if (QFileInfo(fileName).size() < kBackgroundFileBytes) {
        ShowOpenedPointSet(OpenPointSetFile(fileName));
        return;
    }
    m_parts.StatusBar->ShowWork(QStringLiteral("Reading %1").arg(QFileInfo(fileName).fileName()), 0);
    m_parts.Work->Run<TOpenedPointSet>([fileName](TJobControl& job) { return OpenPointSetFile(fileName, job.Watch()); },
                                 [this](TOpenedPointSet opened) {
                                     ShowOpenedPointSet(std::move(opened));
                                     UpdateActions();
                                 },
                                 [this](std::exception_ptr error) { ShowErrorBox(this, error); });
}

void TmainFrm::ShowOpenedPointSet(TOpenedPointSet opened)
{
    m_model.Points.Vectors = std::move(opened.Points.Vectors);
    m_model.Points.Count = static_cast<std::int32_t>(m_model.Points.Vectors.size());
    m_parts.View->PointSetChanged();
    m_model.OpenedSetName = opened.Description;
    m_model.BoundsText.clear();
    // The set takes the place of the whole computed scene: the nearby
    // trajectories and what was measured on them belong to the system it
    // replaces. The next computation starts from one trajectory.
    m_model.Nearby.clear();
    m_model.Trajectory.Request.Trajectories = 1;
    ShowNearby();
    if (opened.SpeedRange)
        m_parts.Legend->SetSpeedRange(opened.SpeedRange);
    ShowSeparation();
    if (!FRecording)
        ShowIdleCaption();
    KeepBallOnCurve();
    CheckCurveInView();
    Redraw();
}
