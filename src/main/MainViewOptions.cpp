// The "View" menu, full screen and the status bar's memory panel.

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "dialogs/LegendWindow.h"
#include "main/MainWindow.h"
#include "main/MemoryUsage.h"
#include "view3d/VisualizationControl3D.h"

void TmainFrm::aAxesExecute()
{
    TDrawJob3D& axes = AxesJob();
    axes.Kind = axes.Kind != di3None ? di3None : di3Axes;
    Redraw();
}

void TmainFrm::aLightExecute()
{
    VisualizationControl3D1->Light = !VisualizationControl3D1->Light;
    Redraw();
}

void TmainFrm::aAntiAliasingExecute()
{
    VisualizationControl3D1->SetAntiAliasing(!VisualizationControl3D1->GetAntiAliasing(), 0x1100 /* GL_DONT_CARE */);
    Redraw();
}

void TmainFrm::aThickLinesExecute()
{
    TDrawJob3D& curve = CurveJob();
    curve.Style.Size = curve.Style.Size == 1 ? 2 : 1;
    Redraw();
}

void TmainFrm::aColouredLinesExecute()
{
    FColouredLines = !FColouredLines;
    ComputeTrajectory();
    Redraw();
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
    const std::uint64_t usage = m_MemoryUsageQuery();
    m_StatusPanels[0]->setText(QString::fromStdString(MemoryUsageText(usage)));
    GIFMemoryWatchdog(usage);
}
