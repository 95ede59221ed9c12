// The "View" menu, full screen and the status bar's memory panel.

#include <QLabel>
#include <QTimer>

#include "dialogs/LegendWindow.h"
#include "main/DensityLookDialog.h"
#include "main/DensityView.h"
#include "main/MainStatusBar.h"
#include "main/MainWindow.h"
#include "main/MemoryUsage.h"
#include "view3d/DensityCamera.h"
#include "view3d/VisualizationControl3D.h"

void TmainFrm::aAxesExecute()
{
    m_scene.Axes = !m_scene.Axes;
    ShowScene();
    Redraw();
}

void TmainFrm::aLightExecute()
{
    m_scene.Light = !m_scene.Light;
    ShowScene();
    Redraw();
}

void TmainFrm::aAntiAliasingExecute()
{
    VisualizationControl3D1->SetAntiAliasing(!VisualizationControl3D1->GetAntiAliasing(), 0x1100 /* GL_DONT_CARE */);
    Redraw();
}

void TmainFrm::aLargeLabelsExecute()
{
    VisualizationControl3D1->SetLargeLabels(!VisualizationControl3D1->LargeLabels());
}

void TmainFrm::aThickLinesExecute()
{
    m_scene.ThickLines = !m_scene.ThickLines;
    ShowScene();
    Redraw();
}

void TmainFrm::aColouredLinesExecute()
{
    m_scene.ColouredLines = !m_scene.ColouredLines;
    if (m_openedSetName.isEmpty())
        RecomputeTrajectory([this] { Redraw(); });
    Redraw();
}

void TmainFrm::aFittedSpeedScaleExecute()
{
    m_fittedSpeedScale = !m_fittedSpeedScale;
    // The colours and the legend's scale are the computation's; an opened
    // point set keeps its own.
    if (m_openedSetName.isEmpty())
        RecomputeTrajectory([this] { Redraw(); });
    Redraw();
}

TDensityView& TmainFrm::MakeDensityView()
{
    if (!m_densityView) {
        m_densityView = new TDensityView(*VisualizationControl3D1, m_clientArea);
        m_densityView->hide();
        // The view's camera, size and trajectory as they are now.
        m_densityView->SetSource([this]() -> std::optional<TDensityJob> {
            const TVisualizationControl3D& view = *VisualizationControl3D1;
            if (view.Orto)
                return std::nullopt;
            return TDensityJob{m_trajectory.Request, DensityCameraOf(view, view.width(), view.height()), view.width(),
                               view.height()};
        });
        connect(m_densityView, &TDensityView::PointsChanged, this, [this](qint64 points) {
            StatusBar1->DensityPanel().setText(QStringLiteral("Density: %L1 points").arg(points));
        });
    }
    return *m_densityView;
}

void TmainFrm::aDensityViewExecute()
{
    MakeDensityView();
    const bool show = !m_densityView->isVisible();
    m_densityView->setVisible(show);
    StatusBar1->DensityPanel().setVisible(show);
}

void TmainFrm::aDensityLookExecute()
{
    TDensityView& view = MakeDensityView();
    TDensityLookDialog dialog(view.Look(), this);
    if (dialog.exec() == QDialog::Accepted)
        view.SetLook(dialog.Look());
}

void TmainFrm::aLegendExecute()
{
    frmLegend->setVisible(!frmLegend->isVisible());
}

void TmainFrm::aStatusBarExecute()
{
    StatusBar1->setVisible(!StatusBar1->isVisibleTo(this));
    Redraw();
}

void TmainFrm::aFullscreenExecute()
{
    if (!isFullScreen()) {
        FWasMaximized = isMaximized();
        showFullScreen();
    } else if (FWasMaximized) {
        showMaximized();
    } else {
        showNormal();
    }
    RepaintTimer->start();
}

void TmainFrm::aRepaintExecute()
{
    Redraw();
}

void TmainFrm::RepaintTimerTimer()
{
    RepaintTimer->stop();
    Redraw();
}

void TmainFrm::MemTimerTimer()
{
    const std::uint64_t usage = m_memoryUsageQuery();
    StatusBar1->MemoryPanel().setText(QString::fromStdString(MemoryUsageText(usage)));
    GIFMemoryWatchdog(usage);
}
