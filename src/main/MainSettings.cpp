// The settings the window keeps between runs (StoredSettings.h): taken at
// start, written when one of them changes and, with the frame and docks,
// when the window closes; "Reset settings" brings them all back to the start.

#include <QDir>
#include <QMessageBox>

#include "main/MainStatusBar.h"
#include "main/MainComputation.h"
#include "main/MainWindow.h"
#include "main/RecordingSession.h"
#include "main/ViewCommands.h"
#include "view3d/VisualizationControl3D.h"

void TmainFrm::KeepSettingsIn(const QString& fileName)
{
    m_settingsFile = fileName;
    ApplySettings(ReadStoredSettings(fileName));
    RestoreWindowLayout(fileName, *this);
    m_writtenSettings = KeptSettings();
}

// Once per window, without stopping the user: in the status bar when it is
// shown, otherwise in a box that does not block the window.
void TmainFrm::ShowSettingsNotSaved()
{
    const QString text = QStringLiteral("Settings not saved: %1 cannot be written. Vortiq goes on without keeping them.")
                             .arg(QDir::toNativeSeparators(m_settingsFile));
    if (m_parts.StatusBar->isVisible()) {
        m_parts.StatusBar->showMessage(text, 20000);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vortiq"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setObjectName(QStringLiteral("SettingsNotSaved"));
    box->show();
}

TStoredSettings TmainFrm::KeptSettings() const
{
    TStoredSettings kept;
    CopyKeptScene(m_model.Scene, kept.Scene);
    CopyKeptRecording(m_parts.Recording->Output(), kept.Recording);
    kept.AntiAliasing = m_parts.View->GetAntiAliasing();
    kept.LargeLabels = m_parts.View->LargeLabels();
    kept.KeepInView = m_model.KeepInView;
    kept.FittedSpeedScale = m_model.FittedSpeedScale;
    kept.StatusBar = m_parts.StatusBar->isVisibleTo(this);
    kept.Folders = m_folders;
    kept.RecentExplorations = m_model.Document.Recent();
    return kept;
}

void TmainFrm::ApplySettings(const TStoredSettings& settings)
{
    const bool recolour = settings.Scene.ColouredLines != m_model.Scene.ColouredLines ||
                          settings.FittedSpeedScale != m_model.FittedSpeedScale;
    CopyKeptScene(settings.Scene, m_model.Scene);
    CopyKeptRecording(settings.Recording, m_parts.Recording->Output());
    m_parts.View->SetAntiAliasing(settings.AntiAliasing);
    m_parts.View->SetLargeLabels(settings.LargeLabels);
    m_model.KeepInView = settings.KeepInView;
    m_model.FittedSpeedScale = settings.FittedSpeedScale;
    m_parts.StatusBar->setVisible(settings.StatusBar);
    m_folders = settings.Folders;
    m_model.Document.SetRecent(settings.RecentExplorations);
    ShowRecentExplorations();
    ShowScene();
    // Before the first computation there is no curve to colour yet.
    if (recolour && !m_model.Points.Vectors.empty())
        m_parts.Computation->Refresh();
    Redraw();
}

void TmainFrm::StoreSettings()
{
    if (m_settingsFile.isEmpty())
        return;
    const TStoredSettings kept = KeptSettings();
    if (kept == m_writtenSettings)
        return;
    // Taken as written even when the file could not be saved: the next
    // change tries again, and the failure is shown once.
    if (!WriteChangedSettings(m_settingsFile, kept, m_writtenSettings) && !m_settingsNotSavedShown) {
        m_settingsNotSavedShown = true;
        ShowSettingsNotSaved();
    }
    m_writtenSettings = kept;
}

void TmainFrm::aResetSettingsExecute()
{
    ApplySettings(TStoredSettings{});
    m_lastFolder.clear();
    if (isFullScreen() || isMaximized())
        showNormal();
    m_parts.ViewCommands->ForgetMaximized();
    resize(m_startSize);
    restoreState(m_startDockState);
    if (!m_settingsFile.isEmpty())
        ClearStoredSettings(m_settingsFile);
    // The file is empty: nothing is written until a setting changes again.
    m_writtenSettings = KeptSettings();
}
