// Explorations as documents: the window's state as one TExploration and
// back, the Image menu's "Open exploration...", "Save exploration", "Save
// exploration as..." and recent files, and the question before closing
// an exploration with unsaved changes.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "main/FileDialogs.h"
#include "main/MainStatusBar.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/SeparationPlot.h"
#include "session/ExplorationFile.h"
#include "view3d/VisualizationControl3D.h"

namespace {

const QStringList& ExplorationFilters()
{
    static const QStringList filters = {QStringLiteral("Vortiq explorations (*.vortiq)")};
    return filters;
}

}  // namespace

TExploration TmainFrm::Exploration() const
{
    TExploration e;
    e.Trajectory = m_model.Trajectory.Request;
    e.Trajectory.Coloured = false;  // a matter of the view: Scene.ColouredLines
    e.Camera = TExplorationCamera{m_parts.View->Distance, m_parts.View->Polar,
                                  m_parts.View->Azimuth};
    e.Scene = m_model.Scene;
    e.Scene.FrameIndex = 0;
    e.AntiAliasing = m_parts.View->GetAntiAliasing();
    e.LargeLabels = m_parts.View->LargeLabels();
    e.FittedSpeedScale = m_model.FittedSpeedScale;
    e.Recording = m_recordingOutput;
    e.Panels = {m_parts.ParameterPanel->isVisibleTo(this), m_parts.SeparationPlot->isVisibleTo(this), m_parts.Legend->isVisible()};
    e.Map = ExplorationMap();
    return e;
}

void TmainFrm::SetExploration(const TExploration& e)
{
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request = e.Trajectory;
    // The window's request always names its initial point.
    if (!inputs.Request.InitialPoint)
        inputs.Request.InitialPoint = ResolveSystem(inputs.Request).InitialPoint;
    // The curve's colours are computed with it: the scene first, put back
    // with everything else when the request cannot be computed.
    const TSceneState previousScene = m_model.Scene;
    const bool previousFitted = m_model.FittedSpeedScale;
    m_model.Scene = e.Scene;
    m_model.Scene.FrameIndex = 0;
    m_model.FittedSpeedScale = e.FittedSpeedScale;
    // A new system is framed when its points arrive; the exploration's own
    // camera is put on after that. Without a camera of its own the system
    // stays framed as it was shown.
    const auto placeCamera = [this, camera = e.Camera] {
        if (camera)
            SetCameraAngles(camera->Distance, camera->Polar, camera->Azimuth);
    };
    try {
        m_model.OpenedSetName.clear();
        ApplyTrajectoryInputs(inputs, placeCamera);
    } catch (...) {
        m_model.Scene = previousScene;
        m_model.FittedSpeedScale = previousFitted;
        throw;
    }
    m_parts.View->SetAntiAliasing(e.AntiAliasing);
    m_parts.View->SetLargeLabels(e.LargeLabels);
    CopyKeptRecording(e.Recording, m_recordingOutput);
    m_parts.ParameterPanel->setVisible(e.Panels.Parameters);
    if (e.Panels.Parameters)
        ShowValuesInPanel();
    m_parts.SeparationPlot->setVisible(e.Panels.Separation);
    if (e.Panels.Separation)
        ShowSeparation();
    m_parts.Legend->setVisible(e.Panels.Legend);
    ShowExplorationMap(e.Map);
    ShowScene();
    PlaceBallAtFrame();
    Redraw();
}

void TmainFrm::OpenExploration(const QString& fileName)
{
    // Read and checked whole before anything changes: a damaged file leaves
    // the exploration shown as it was.
    const TExplorationFile file = LoadExplorationFile(fileName);
    SetExploration(file.Exploration);
    m_model.Document.Opened(fileName, Exploration());
    m_fileDialogs->RememberFolder(TFolderKind::DataFile, fileName);
    ShowRecentExplorations();
    if (!FRecording)
        ShowIdleCaption();
    if (!file.Notes.empty())
        m_parts.StatusBar->showMessage(QString::fromStdString(file.Notes.front()) +
                                    (file.Notes.size() > 1 ? QStringLiteral(" (and %1 more)").arg(file.Notes.size() - 1)
                                                           : QString()),
                                20000);
}

void TmainFrm::aOpenExplorationExecute()
{
    const QString fileName = m_fileDialogs->AskOpenFileName(TFolderKind::DataFile, ExplorationFilters());
    if (fileName.isEmpty())
        return;
    if (!AskToKeepChanges())
        return;
    OpenExploration(fileName);
}

bool TmainFrm::SaveExplorationTo(const QString& fileName)
{
    const TExploration now = Exploration();
    SaveExplorationFile(now, fileName);
    m_model.Document.Opened(fileName, now);
    m_fileDialogs->RememberFolder(TFolderKind::DataFile, fileName);
    ShowRecentExplorations();
    if (!FRecording)
        ShowIdleCaption();
    return true;
}

void TmainFrm::aSaveExplorationExecute()
{
    if (!m_model.Document.HasName()) {
        aSaveExplorationAsExecute();
        return;
    }
    SaveExplorationTo(m_model.Document.FileName());
}

void TmainFrm::aSaveExplorationAsExecute()
{
    const QString fileName = m_fileDialogs->AskSaveFileName(TFolderKind::DataFile, QStringLiteral("vortiq"), ExplorationFilters());
    if (!fileName.isEmpty())
        SaveExplorationTo(fileName);
}

bool TmainFrm::AskToKeepChanges()
{
    if (!m_model.Document.IsModified(Exploration()))
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vortiq"),
                    QStringLiteral("Save the changes to %1?").arg(QFileInfo(m_model.Document.FileName()).fileName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("SaveChangesQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        try {
            return SaveExplorationTo(m_model.Document.FileName());
        } catch (const std::exception& error) {
            ShowErrorBox(this, ErrorText(error));
            return false;
        }
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void TmainFrm::ShowRecentExplorations()
{
    if (!m_parts.RecentMenu)
        return;
    m_parts.RecentMenu->clear();
    for (const QString& file : m_model.Document.Recent()) {
        QAction* action = m_parts.RecentMenu->addAction(QDir::toNativeSeparators(file));
        connect(action, &QAction::triggered, this, [this, file] {
            try {
                if (AskToKeepChanges())
                    OpenExploration(file);
            } catch (const std::exception& error) {
                // A file that is gone or damaged leaves the list.
                m_model.Document.Forget(file);
                ShowRecentExplorations();
                ShowErrorBox(this, ErrorText(error));
            }
            StoreSettings();
            UpdateActions();
        });
    }
    m_parts.RecentMenu->setEnabled(!m_model.Document.Recent().isEmpty());
}
