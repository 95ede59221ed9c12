// The analysis panel: a dock beside the view with the spectrum and the fixed
// points of the exploration, brought up to date with every new trajectory
// while it shows; and its fixed points marked in the 3-D view (the scene
// layer kFixedPointLayer) while View → Fixed-point markers is on.

#include "dialogs/AnalysisPanel.h"
#include "main/MainWindow.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr const char* kFixedPointLayer = "fixed-points";
constexpr TColor kMarkerColour = 0xFF00FF;  // $00BBGGRR: magenta
constexpr int kMarkerSize = 9;              // pixels

}  // namespace

TAnalysisPanel& TmainFrm::AnalysisPanel()
{
    if (!m_parts.AnalysisPanel) {
        m_parts.AnalysisPanel = new TAnalysisPanel(this);
        addDockWidget(Qt::RightDockWidgetArea, m_parts.AnalysisPanel);
        m_parts.AnalysisPanel->hide();
        connect(m_parts.AnalysisPanel, &TAnalysisPanel::FixedPointsChanged, this, &TmainFrm::ShowFixedPointMarkers);
    }
    return *m_parts.AnalysisPanel;
}

void TmainFrm::aAnalysisPanelExecute()
{
    TAnalysisPanel& panel = AnalysisPanel();
    panel.show();
    panel.raise();
    panel.SetRequest(m_model.Trajectory.Request);
}

void TmainFrm::aFixedPointMarkersExecute()
{
    m_model.FixedPointMarkers = !m_model.FixedPointMarkers;
    if (m_model.FixedPointMarkers)
        AnalysisPanel().SetRequest(m_model.Trajectory.Request);
    ShowFixedPointMarkers();
}

void TmainFrm::ShowFixedPointMarkers()
{
    TVisualizationControl3D& view = *m_parts.View;
    if (m_model.FixedPointMarkers && m_parts.AnalysisPanel) {
        TSceneLayer layer;
        for (const TFixedPoint& p : m_parts.AnalysisPanel->FixedPoints())
            layer.Points.push_back({static_cast<double>(p.Point[0]), static_cast<double>(p.Point[1]),
                                    static_cast<double>(p.Point[2])});
        layer.PointColor = kMarkerColour;
        layer.PointSize = kMarkerSize;
        view.Layers[kFixedPointLayer] = std::move(layer);
    } else if (view.Layers.erase(kFixedPointLayer) == 0) {
        return;
    }
    if (view.IsGLReady())
        Redraw();
}
