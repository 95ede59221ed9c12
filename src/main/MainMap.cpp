// The parameter map: its window beside the main one, the exploration's
// values shown in it, and a cell clicked there taken over as the exploration's
// two parameters.

#include "dialogs/ParameterMapWindow.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"

void TmainFrm::aParameterMapExecute()
{
    if (!m_mapWindow) {
        m_mapWindow = new TParameterMapWindow(this);
        connect(m_mapWindow, &TParameterMapWindow::CellChosen, this,
                [this](const std::string& across, TNuR acrossValue, const std::string& up, TNuR upValue) {
                    SetParametersAsCommand({{across, acrossValue}, {up, upValue}});
                });
        m_mapWindow->SetAskFileName([this](const QString& suffix) {
            return AskSaveFileName(TFolderKind::DataFile, suffix,
                                   {suffix == QStringLiteral("png") ? QStringLiteral("PNG pictures (*.png)")
                                                                    : QStringLiteral("CSV files (*.csv)")});
        });
    }
    ShowRequestInMap();
    m_mapWindow->show();
    m_mapWindow->raise();
    m_mapWindow->activateWindow();
}

void TmainFrm::ShowRequestInMap()
{
    if (m_mapWindow)
        m_mapWindow->SetRequest(m_trajectory.Request);
}

void TmainFrm::SetParametersAsCommand(const std::vector<std::pair<std::string, TNuR>>& values)
{
    // As a command: one undo step, the panel and the actions brought up to date.
    const TExploration before = Exploration();
    TTrajectoryInputs inputs = m_trajectory;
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
