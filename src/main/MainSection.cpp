/*
 * Opens the section window on demand and keeps it fed with the view's box and the current
 * trajectory request while it is visible. When the window reports a new section, it rebuilds the
 * scene layer kSectionLayer from the plane cut to the box and the crossings as points, or drops
 * that layer, then redraws. It also turns the plane's offset into a parameter-panel row and lets
 * the panel write it back. ShowRequest, PanelRow and SetOffset do nothing until Show has created
 * the window.
 */
#include "main/MainSection.h"

#include "analysis/SectionPlaneGeometry.h"
#include <QComboBox>
#include <QDoubleSpinBox>

#include "dialogs/SectionWindow.h"
#include "main/ExplorationControl.h"
#include "main/FileDialogs.h"
#include "main/MainShell.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr TColor kPlaneColour = 0xFFC080;  // $00BBGGRR: a light blue
constexpr TColor kCrossingColour = 0x00FFFF;  // yellow
constexpr double kPlaneOpacity = 0.3;

}  // namespace

TMainSection::TMainSection(TMainShell& main) : QObject(&main), m_main(main) {}

void TMainSection::Show()
{
    // Created and connected only once, so repeated Show calls reuse the window without stacking
    // duplicate SectionChanged connections.
    if (!m_window) {
        m_window = new TSectionWindow(&m_main);
        connect(m_window, &TSectionWindow::SectionChanged, this, &TMainSection::ShowLayer);
    }
    // The extent first: the panel's row for the plane spans the view's box from the start.
    const TViewBox3D& box = m_main.View().View;
    m_window->SetExtent({box.XMin, box.YMin, box.ZMin}, {box.XMax, box.YMax, box.ZMax});
    m_window->show();
    // Called after show(), because ShowRequest returns early while the window is hidden.
    ShowRequest();
    m_window->raise();
    m_window->activateWindow();
}

void TMainSection::ShowRequest()
{
    if (!m_window || !m_window->isVisible())
        return;
    const TViewBox3D& box = m_main.View().View;
    m_window->SetExtent({box.XMin, box.YMin, box.ZMin}, {box.XMax, box.YMax, box.ZMax});
    m_window->SetRequest(m_main.Model().Trajectory.Request);
}

std::optional<TMainSection::TPanelRow> TMainSection::PanelRow() const
{
    if (!m_window || !m_window->isVisible())
        return std::nullopt;
    const int kind = m_window->PlaneKind().currentIndex();
    const auto [low, high] = m_window->OffsetRange();
    // Indices 0, 1 and 2 pick one character of "xyz", giving "plane x", "plane y" and "plane z";
    // index 3 and above gives "plane d".
    return TPanelRow{kind < 3 ? std::string("plane ") + "xyz"[kind] : std::string("plane d"),
                     static_cast<TNuR>(m_window->Offset().value()), static_cast<TNuR>(low), static_cast<TNuR>(high)};
}

void TMainSection::SetOffset(TNuR offset)
{
    // Writes only when the value differs, so an unchanged offset leaves the spin box alone.
    if (m_window && m_window->Offset().value() != static_cast<double>(offset))
        m_window->Offset().setValue(static_cast<double>(offset));
}

void TMainSection::ShowLayer()
{
    // Refreshed on every change, including when the window hides, so the panel's plane row appears
    // and disappears with it.
    m_main.Parts().Control->ShowValuesInPanel();
    TVisualizationControl3D& view = m_main.View();
    if (m_window->isVisible() && m_window->HasSection()) {
        const TViewBox3D& box = view.View;
        TSceneLayer layer;
        layer.Polygon = PlaneInBox(m_window->Plane(), {box.XMin, box.YMin, box.ZMin}, {box.XMax, box.YMax, box.ZMax});
        layer.PolygonColor = kPlaneColour;
        layer.PolygonOpacity = kPlaneOpacity;
        for (const TCrossing& c : m_window->Crossings())
            layer.Points.push_back({static_cast<double>(c.Point[0]), static_cast<double>(c.Point[1]),
                                    static_cast<double>(c.Point[2])});
        layer.PointColor = kCrossingColour;
        view.Layers[kSectionLayer] = std::move(layer);
    } else if (view.Layers.erase(kSectionLayer) == 0) {
        // No layer was there to erase, so the scene is unchanged and needs no redraw.
        return;
    }
    // Before GL is ready, the layer waits in view.Layers for the first draw.
    if (view.IsGLReady()) {
        view.DrawScene();
        view.SwapFrame();
    }
}
