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
    m_model.Scene.Axes = !m_model.Scene.Axes;
    ShowScene();
    Redraw();
}

void TmainFrm::aLightExecute()
{
    m_model.Scene.Light = !m_model.Scene.Light;
    ShowScene();
    Redraw();
}

void TmainFrm::aAntiAliasingExecute()
{
    m_parts.View->SetAntiAliasing(!m_parts.View->GetAntiAliasing(), 0x1100 /* GL_DONT_CARE */);
    Redraw();
}

void TmainFrm::aLargeLabelsExecute()
{
    m_parts.View->SetLargeLabels(!m_parts.View->LargeLabels());
}

void TmainFrm::aThickLinesExecute()
{
    m_model.Scene.ThickLines = !m_model.Scene.ThickLines;
    ShowScene();
    Redraw();
}

void TmainFrm::aColouredLinesExecute()
{
    m_model.Scene.ColouredLines = !m_model.Scene.ColouredLines;
    if (m_model.OpenedSetName.isEmpty())
        RecomputeTrajectory([this] { Redraw(); });
    Redraw();
}

void TmainFrm::aFittedSpeedScaleExecute()
{
    m_model.FittedSpeedScale = !m_model.FittedSpeedScale;
    // The colours and the legend's scale are the computation's; an opened
    // point set keeps its own.
    if (m_model.OpenedSetName.isEmpty())
        RecomputeTrajectory([this] { Redraw(); });
    Redraw();
}

TDensityView& TmainFrm::MakeDensityView()
{
    if (!m_parts.DensityView) {
        m_parts.DensityView = new TDensityView(*m_parts.View, m_parts.ClientArea);
        m_parts.DensityView->hide();
        // The view's camera, size and trajectory as they are now.
        m_parts.DensityView->SetSource([this]() -> std::optional<TDensityJob> {
            const TVisualizationControl3D& view = *m_parts.View;
            if (view.Orto)
                return std::nullopt;
            return TDensityJob{m_model.Trajectory.Request, DensityCameraOf(view, view.width(), view.height()), view.width(),
                               view.height()};
        });
        connect(m_parts.DensityView, &TDensityView::PointsChanged, this, [this](qint64 points) {
            m_parts.StatusBar->DensityPanel().setText(QStringLiteral("Density: %L1 points").arg(points));
        });
    }
    return *m_parts.DensityView;
}

void TmainFrm::aDensityViewExecute()
{
    MakeDensityView();
    const bool show = !m_parts.DensityView->isVisible();
    m_parts.DensityView->setVisible(show);
    m_parts.StatusBar->DensityPanel().setVisible(show);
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
    m_parts.Legend->setVisible(!m_parts.Legend->isVisible());
}

void TmainFrm::aStatusBarExecute()
{
    m_parts.StatusBar->setVisible(!m_parts.StatusBar->isVisibleTo(this));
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
    m_parts.RepaintTimer->start();
}

void TmainFrm::ShowNormalFrame()
{
    if (isFullScreen() || isMaximized())
        showNormal();
    FWasMaximized = false;
}

void TmainFrm::aRepaintExecute()
{
    Redraw();
}

void TmainFrm::RepaintTimerTimer()
{
    m_parts.RepaintTimer->stop();
    Redraw();
}

void TmainFrm::MemTimerTimer()
{
    const std::uint64_t usage = m_memoryUsageQuery();
    m_parts.StatusBar->MemoryPanel().setText(QString::fromStdString(MemoryUsageText(usage)));
    GIFMemoryWatchdog(usage);
}
