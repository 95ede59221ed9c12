// The analysis panel: a dock beside the view with the spectrum and the fixed
// points of the exploration, brought up to date with every new trajectory
// while it shows.

#include "dialogs/AnalysisPanel.h"
#include "main/MainWindow.h"

void TmainFrm::aAnalysisPanelExecute()
{
    if (!m_analysisPanel) {
        m_analysisPanel = new TAnalysisPanel(this);
        addDockWidget(Qt::RightDockWidgetArea, m_analysisPanel);
    }
    m_analysisPanel->show();
    m_analysisPanel->raise();
    m_analysisPanel->SetRequest(m_trajectory.Request);
}
