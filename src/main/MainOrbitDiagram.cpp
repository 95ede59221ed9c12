// The orbit diagram: its window beside the main one, following the
// exploration's system, and a parameter value clicked there taken over by
// the exploration.

#include "dialogs/OrbitDiagramWindow.h"
#include "main/FileDialogs.h"
#include "main/MainWindow.h"

void TmainFrm::aOrbitDiagramExecute()
{
    if (!m_parts.OrbitWindow) {
        m_parts.OrbitWindow = new TOrbitDiagramWindow(this);
        // As a click on the map: one undo step, the view showing the attractor at that value.
        connect(m_parts.OrbitWindow, &TOrbitDiagramWindow::ParameterChosen, this,
                [this](const std::string& name, TNuR value) { SetParametersAsCommand({{name, value}}); });
        m_parts.OrbitWindow->SetAskFileName([this](const QString& suffix) {
            const QString filter = suffix == QStringLiteral("png") ? QStringLiteral("PNG pictures (*.png)")
                                                                   : QStringLiteral("CSV files (*.csv)");
            return m_fileDialogs->AskSaveFileName(TFolderKind::DataFile, suffix, {filter});
        });
    }
    ShowRequestInOrbitDiagram();
    m_parts.OrbitWindow->show();
    m_parts.OrbitWindow->raise();
    m_parts.OrbitWindow->activateWindow();
}

void TmainFrm::ShowRequestInOrbitDiagram()
{
    if (m_parts.OrbitWindow)
        m_parts.OrbitWindow->SetRequest(m_model.Trajectory.Request);
}
