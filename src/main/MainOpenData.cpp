// A point set opened by "Open point set..." (ImageCommands.h) shown as the
// curve in place of the computed trajectory, until a command computes one
// again, and the caption that names it.

#include <cstdint>
#include <utility>

#include "dialogs/LegendWindow.h"
#include "main/MainStatusBar.h"
#include "main/AnalysisWindows.h"
#include "main/MainSeparation.h"
#include "main/BallAnimation.h"
#include "main/MainWindow.h"
#include "main/RecordingSession.h"
#include "main/ViewCommands.h"
#include "main/OpenedPointSet.h"
#include "main/WindowScene.h"
#include "view3d/VisualizationControl3D.h"

QString TmainFrm::IdleCaption() const
{
    QString title = WindowCaption();
    const QString document = m_model.Document.HasName() ? m_model.Document.CaptionPart(Exploration()) : QString();
    if (!document.isEmpty())
        title += QStringLiteral(" - ") + document;
    return m_model.OpenedSetName.isEmpty() ? title : title + QStringLiteral(" - ") + m_model.OpenedSetName;
}

void TmainFrm::ShowOpenedPointSet(TOpenedPointSet opened)
{
    m_model.Points.Vectors = std::move(opened.Points.Vectors);
    m_model.Points.Count = static_cast<std::int32_t>(m_model.Points.Vectors.size());
    m_parts.View->PointSetChanged();
    m_model.OpenedSetName = opened.Description;
    m_model.BoundsText.clear();
    // The set takes the place of the whole computed scene: the nearby
    // trajectories and what was measured on them belong to the system it
    // replaces. The next computation starts from one trajectory.
    m_model.Nearby.clear();
    m_model.Trajectory.Request.Trajectories = 1;
    m_parts.Scene->ShowNearby();
    if (opened.SpeedRange)
        m_parts.Legend->SetSpeedRange(opened.SpeedRange);
    m_parts.Separation->Show();
    if (!m_parts.Recording->Recording())
        ShowIdleCaption();
    m_parts.Animation->KeepBallOnCurve();
    m_parts.ViewCommands->CheckCurveInView();
    m_parts.Scene->Redraw();
}
