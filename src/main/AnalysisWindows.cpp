#include "main/AnalysisWindows.h"

#include "dialogs/AnalysisPanel.h"
#include "dialogs/OrbitDiagramWindow.h"
#include "dialogs/ParameterMapWindow.h"
#include "dialogs/SectionWindow.h"
#include "main/ExplorationModel.h"
#include "main/FileDialogs.h"
#include "main/MainParts.h"
#include "main/MainSection.h"
#include "main/MainShell.h"
#include "main/WindowScene.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// The analysis panel's fixed points in the 3-D view.
constexpr const char* kFixedPointLayer = "fixed-points";
constexpr TColor kMarkerColour = 0xFF00FF;  // $00BBGGRR: magenta
constexpr int kMarkerSize = 9;              // pixels

}  // namespace

TAnalysisWindows::TAnalysisWindows(TMainShell& main, TMainParts& parts, TExplorationModel& model)
    : QObject(&main), m_main(main), m_parts(parts), m_model(model)
{
}

QString TAnalysisWindows::AskDataFileName(const QString& suffix) const
{
    return m_parts.FileDialogs->AskSaveFileName(TFolderKind::DataFile, suffix,
                                                {suffix == QStringLiteral("png") ? QStringLiteral("PNG pictures (*.png)")
                                                                                 : QStringLiteral("CSV files (*.csv)")});
}

void TAnalysisWindows::ShowRequest()
{
    ShowRequestInMap();
    if (m_orbitWindow)
        m_orbitWindow->SetRequest(m_model.Trajectory.Request);
    if (m_section)
        m_section->ShowRequest();
    if (m_analysisPanel && (m_analysisPanel->isVisible() || m_model.FixedPointMarkers))
        m_analysisPanel->SetRequest(m_model.Trajectory.Request);
}

// The parameter map: a cell clicked there sets its two parameters as a
// command does (one undo step); the map is part of the exploration document.

void TAnalysisWindows::ShowParameterMap()
{
    MakeMapWindow();
    ShowRequestInMap();
    m_mapWindow->show();
    m_mapWindow->raise();
    m_mapWindow->activateWindow();
}

void TAnalysisWindows::MakeMapWindow()
{
    if (m_mapWindow)
        return;
    m_mapWindow = new TParameterMapWindow(&m_main);
    connect(m_mapWindow, &TParameterMapWindow::CellChosen, this,
            [this](const std::string& across, TNuR acrossValue, const std::string& up, TNuR upValue) {
                m_main.SetParametersAsCommand({{across, acrossValue}, {up, upValue}});
            });
    m_mapWindow->SetAskFileName([this](const QString& suffix) { return AskDataFileName(suffix); });
}

void TAnalysisWindows::ShowRequestInMap()
{
    if (m_mapWindow)
        m_mapWindow->SetRequest(m_model.Trajectory.Request);
}

std::optional<TExplorationMap> TAnalysisWindows::ExplorationMap() const
{
    // A window that computed nothing holds no map, whatever its fields say.
    if (!m_mapWindow || !m_mapWindow->HasMap())
        return std::nullopt;
    return TExplorationMap{m_mapWindow->Map().Settings, m_mapWindow->isVisible()};
}

void TAnalysisWindows::ShowExplorationMap(const std::optional<TExplorationMap>& map)
{
    // Undo and redo bring the map shown back: nothing to compute again.
    if (SameMap(map, ExplorationMap()))
        return;
    if (!map) {
        delete m_mapWindow;  // cancels and waits for its work
        m_mapWindow = nullptr;
        return;
    }
    MakeMapWindow();
    ShowRequestInMap();
    // A map the window cannot take leaves its message in the window, shown.
    const bool computing = m_mapWindow->ShowSettings(map->Settings) && m_mapWindow->Compute();
    m_mapWindow->setVisible(map->Open || !computing);
}

// The orbit diagram: a parameter value clicked there is taken over as a click
// on the map is, the view showing the attractor at that value.

void TAnalysisWindows::ShowOrbitDiagram()
{
    if (!m_orbitWindow) {
        m_orbitWindow = new TOrbitDiagramWindow(&m_main);
        connect(m_orbitWindow, &TOrbitDiagramWindow::ParameterChosen, this,
                [this](const std::string& name, TNuR value) { m_main.SetParametersAsCommand({{name, value}}); });
        m_orbitWindow->SetAskFileName([this](const QString& suffix) { return AskDataFileName(suffix); });
    }
    m_orbitWindow->SetRequest(m_model.Trajectory.Request);
    m_orbitWindow->show();
    m_orbitWindow->raise();
    m_orbitWindow->activateWindow();
}

void TAnalysisWindows::ShowPoincareSection()
{
    if (!m_section) {
        m_section = new TMainSection(m_main);
        m_section->Show();
        m_section->Window()->SetAskFileName([this](const QString& suffix) { return AskDataFileName(suffix); });
        return;
    }
    m_section->Show();
}

// The analysis panel: a dock beside the view with the spectrum and the fixed
// points of the exploration, brought up to date with every new trajectory
// while it shows; its fixed points marked in the 3-D view while View →
// Fixed-point markers is on.

TAnalysisPanel& TAnalysisWindows::AnalysisPanel()
{
    if (!m_analysisPanel) {
        m_analysisPanel = new TAnalysisPanel(&m_main);
        m_main.addDockWidget(Qt::RightDockWidgetArea, m_analysisPanel);
        m_analysisPanel->hide();
        connect(m_analysisPanel, &TAnalysisPanel::FixedPointsChanged, this, &TAnalysisWindows::ShowFixedPointMarkers);
    }
    return *m_analysisPanel;
}

void TAnalysisWindows::ShowAnalysisPanel()
{
    TAnalysisPanel& panel = AnalysisPanel();
    panel.show();
    panel.raise();
    panel.SetRequest(m_model.Trajectory.Request);
}

void TAnalysisWindows::ToggleFixedPointMarkers()
{
    m_model.FixedPointMarkers = !m_model.FixedPointMarkers;
    if (m_model.FixedPointMarkers)
        AnalysisPanel().SetRequest(m_model.Trajectory.Request);
    ShowFixedPointMarkers();
}

void TAnalysisWindows::ShowFixedPointMarkers()
{
    TVisualizationControl3D& view = m_main.View();
    if (m_model.FixedPointMarkers && m_analysisPanel) {
        TSceneLayer layer;
        for (const TFixedPoint& p : m_analysisPanel->FixedPoints())
            layer.Points.push_back({static_cast<double>(p.Point[0]), static_cast<double>(p.Point[1]),
                                    static_cast<double>(p.Point[2])});
        layer.PointColor = kMarkerColour;
        layer.PointSize = kMarkerSize;
        view.Layers[kFixedPointLayer] = std::move(layer);
    } else if (view.Layers.erase(kFixedPointLayer) == 0) {
        return;
    }
    if (view.IsGLReady())
        m_parts.Scene->Redraw();
}
