// The parameter map: its window beside the main one, the exploration's
// values shown in it, a cell clicked there taken over as the exploration's
// two parameters, and the map as part of the exploration document.

#include "dialogs/ParameterMapWindow.h"
#include "main/FileDialogs.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"

void TmainFrm::aParameterMapExecute()
{
    MakeMapWindow();
    ShowRequestInMap();
    m_parts.MapWindow->show();
    m_parts.MapWindow->raise();
    m_parts.MapWindow->activateWindow();
}

void TmainFrm::MakeMapWindow()
{
    if (!m_parts.MapWindow) {
        m_parts.MapWindow = new TParameterMapWindow(this);
        connect(m_parts.MapWindow, &TParameterMapWindow::CellChosen, this,
                [this](const std::string& across, TNuR acrossValue, const std::string& up, TNuR upValue) {
                    SetParametersAsCommand({{across, acrossValue}, {up, upValue}});
                });
        m_parts.MapWindow->SetAskFileName([this](const QString& suffix) {
            const QString filter = suffix == QStringLiteral("png") ? QStringLiteral("PNG pictures (*.png)")
                                                                   : QStringLiteral("CSV files (*.csv)");
            return m_fileDialogs->AskSaveFileName(TFolderKind::DataFile, suffix, {filter});
        });
    }
}

std::optional<TExplorationMap> TmainFrm::ExplorationMap() const
{
    // A window that computed nothing holds no map, whatever its fields say.
    if (!m_parts.MapWindow || !m_parts.MapWindow->HasMap())
        return std::nullopt;
    return TExplorationMap{m_parts.MapWindow->Map().Settings, m_parts.MapWindow->isVisible()};
}

void TmainFrm::ShowExplorationMap(const std::optional<TExplorationMap>& map)
{
    // Undo and redo bring the map shown back: nothing to compute again.
    if (SameMap(map, ExplorationMap()))
        return;
    if (!map) {
        delete m_parts.MapWindow;  // cancels and waits for its work
        m_parts.MapWindow = nullptr;
        return;
    }
    MakeMapWindow();
    ShowRequestInMap();
    // A map the window cannot take leaves its message in the window, shown.
    const bool computing = m_parts.MapWindow->ShowSettings(map->Settings) && m_parts.MapWindow->Compute();
    m_parts.MapWindow->setVisible(map->Open || !computing);
}

void TmainFrm::ShowRequestInMap()
{
    if (m_parts.MapWindow)
        m_parts.MapWindow->SetRequest(m_model.Trajectory.Request);
}

void TmainFrm::SetParametersAsCommand(const std::vector<std::pair<std::string, TNuR>>& values)
{
    // As a command: one undo step, the panel and the actions brought up to date.
    const TExploration before = Exploration();
    TTrajectoryInputs inputs = m_model.Trajectory;
    for (const auto& [name, value] : values)
        inputs.SetParameter(name, value);
    try {
        ApplyTrajectoryInputs(inputs);
    } catch (const std::exception& error) {
        ShowErrorBox(this, ErrorText(error));
    }
    RecordChange(before, false);
    StoreSettings();
    UpdateActions();
}
