// The window's state as one TExploration and back: what an exploration
// document keeps (ExplorationFiles.h reads and writes the documents).

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "main/ExplorationControl.h"
#include "main/MainStatusBar.h"
#include "main/AnalysisWindows.h"
#include "main/MainSeparation.h"
#include "main/BallAnimation.h"
#include "main/MainComputation.h"
#include "main/MainWindow.h"
#include "main/RecordingSession.h"
#include "main/SafeFileDialog.h"
#include "main/VortiqApplication.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/SeparationPlot.h"
#include "main/WindowScene.h"
#include "view3d/VisualizationControl3D.h"

TExploration TmainFrm::Exploration() const
{
    TExploration e;
    e.Trajectory = m_model.Trajectory.Request;
    e.Trajectory.Coloured = false;  // a matter of the view: Scene.ColouredLines
    e.Camera = TExplorationCamera{m_parts.View->Distance, m_parts.View->Polar,
                                  m_parts.View->Azimuth};
    e.Scene = m_model.Scene;
    e.Scene.FrameIndex = 0;
    e.AntiAliasing = m_parts.View->GetAntiAliasing();
    e.LargeLabels = m_parts.View->LargeLabels();
    e.FittedSpeedScale = m_model.FittedSpeedScale;
    e.Recording = m_parts.Recording->Output();
    e.Panels = {m_parts.ParameterPanel->isVisibleTo(this), m_parts.Separation->Plot().isVisibleTo(this), m_parts.Legend->isVisible()};
    e.Map = m_parts.Analysis->ExplorationMap();
    return e;
}

void TmainFrm::SetExploration(const TExploration& e)
{
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request = e.Trajectory;
    // The window's request always names its initial point.
    if (!inputs.Request.InitialPoint)
        inputs.Request.InitialPoint = ResolveSystem(inputs.Request).InitialPoint;
    // The curve's colours are computed with it: the scene first, put back
    // with everything else when the request cannot be computed.
    const TSceneState previousScene = m_model.Scene;
    const bool previousFitted = m_model.FittedSpeedScale;
    m_model.Scene = e.Scene;
    m_model.Scene.FrameIndex = 0;
    m_model.FittedSpeedScale = e.FittedSpeedScale;
    // A new system is framed when its points arrive; the exploration's own
    // camera is put on after that. Without a camera of its own the system
    // stays framed as it was shown. The scene is drawn once after this
    // (a curve of 10 000 000 points takes seconds to draw).
    const auto placeCamera = [this, camera = e.Camera] {
        if (camera)
            m_parts.Scene->PlaceCamera(camera->Distance, camera->Polar, camera->Azimuth);
    };
    try {
        m_model.OpenedSetName.clear();
        m_parts.Computation->Apply(inputs, placeCamera);
    } catch (...) {
        m_model.Scene = previousScene;
        m_model.FittedSpeedScale = previousFitted;
        throw;
    }
    m_parts.View->SetAntiAliasing(e.AntiAliasing);
    m_parts.View->SetLargeLabels(e.LargeLabels);
    CopyKeptRecording(e.Recording, m_parts.Recording->Output());
    m_parts.ParameterPanel->setVisible(e.Panels.Parameters);
    if (e.Panels.Parameters)
        m_parts.Control->ShowValuesInPanel();
    m_parts.Separation->Plot().setVisible(e.Panels.Separation);
    if (e.Panels.Separation)
        m_parts.Separation->Show();
    m_parts.Legend->setVisible(e.Panels.Legend);
    m_parts.Analysis->ShowExplorationMap(e.Map);
    m_parts.Scene->Show();
    m_parts.Animation->PlaceBallAtFrame();
    m_parts.Scene->Redraw();
}
