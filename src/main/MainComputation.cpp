#include "main/MainComputation.h"

#include <QLabel>
#include <QLocale>
#include <algorithm>

#include "dialogs/LegendWindow.h"
#include "main/AnalysisWindows.h"
#include "main/BallAnimation.h"
#include "main/ExplorationControl.h"
#include "main/ExplorationModel.h"
#include "main/MainParticles.h"
#include "main/MainParts.h"
#include "main/MainSeparation.h"
#include "main/MainStatusBar.h"
#include "main/MainShell.h"
#include "main/RecordingSession.h"
#include "main/TrajectoryBounds.h"
#include "main/Trajectories.h"
#include "main/ViewCommands.h"
#include "main/ViewNotice.h"
#include "main/VortiqApplication.h"
#include "main/WindowScene.h"
#include "recording/MainScene.h"
#include "session/BackgroundExecutor.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// Requests with at least this many steps over all trajectories are computed
// in the background: below it a computation takes a blink (the default
// 100 000 Euler steps, even sixteen times over, well under a second),
// above it up to half a minute.
constexpr std::int64_t kBackgroundSteps = 2'000'000;

QString WorkText(const TTrajectoryRequest& request)
{
    const QString steps = QLocale::system().toString(static_cast<qlonglong>(request.Steps));
    return request.Trajectories > 1 ? QStringLiteral("Computing %1 trajectories of %2 steps").arg(request.Trajectories).arg(steps)
                                    : QStringLiteral("Computing %1 steps").arg(steps);
}

}  // namespace

struct TMainComputation::TPrepared {
    TTrajectoryResult Result;
    // The curve's vertex and colour arrays and its overflow text: for
    // 10 000 000 points they take the window's thread half a second.
    TPointArrays CurveArrays;
    QString BoundsText;
};

TMainComputation::TPrepared TMainComputation::Prepare(TTrajectoryResult result, std::int64_t steps)
{
    const TNuSet& curve = result.Trajectories[0].Points;
    TPointArrays arrays = BuildPointArrays(curve);
    QString bounds = TrajectoryBoundsText(curve, steps, result.System.Integration.Step);
    return {std::move(result), std::move(arrays), std::move(bounds)};
}

TMainComputation::TMainComputation(TMainShell& main, TMainParts& parts, TExplorationModel& model)
    : QObject(&main), m_main(main), m_parts(parts), m_model(model)
{
    m_parts.StatusBar->SetCancelWork([this] { Cancel(); });
}

bool TMainComputation::Computing() const { return m_parts.Work->Busy(); }

void TMainComputation::Wait() { m_parts.Work->Wait(); }

void TMainComputation::SetStartRequest(const TTrajectoryRequest& request)
{
    m_model.Trajectory.Request = request;
    // The window always names its initial point.
    if (!request.InitialPoint)
        m_model.Trajectory.Request.InitialPoint = ResolveSystem(request).InitialPoint;
    // Asked for, the colours win over the kept setting; not asked for, it stays.
    if (request.Coloured)
        m_model.Scene.ColouredLines = true;
}

void TMainComputation::ComputeNow()
{
    // A request still running in the background is older than this one.
    m_parts.Work->Cancel();
    Show(Prepare(ComputeWindowTrajectories(m_model.Trajectory, m_model.Scene.ColouredLines, m_model.FittedSpeedScale),
                 m_model.Trajectory.Request.Steps),
         m_model.Trajectory);
}

void TMainComputation::Refresh()
{
    // An opened point set stays until a command computes a trajectory again.
    if (m_model.OpenedSetName.isEmpty())
        ComputeNow();
}

void TMainComputation::Recompute(const std::function<void()>& then)
{
    const TTrajectoryRequest request = WindowRequest(m_model.Trajectory, m_model.Scene.ColouredLines, m_model.FittedSpeedScale);
    if (request.Steps * request.Trajectories < kBackgroundSteps) {
        ComputeNow();
        if (then)
            then();
        return;
    }
    // What cannot be computed is refused now, with everything as it was.
    ResolveSystem(request);
    const TTrajectoryInputs inputs = m_model.Trajectory;
    const bool coloured = m_model.Scene.ColouredLines, fitted = m_model.FittedSpeedScale;
    m_parts.StatusBar->ShowWork(WorkText(request), 0);
    m_parts.Work->Run<TPrepared>(
        [inputs, coloured, fitted](TJobControl& job) {
            TTrajectoryResult result = ComputeWindowTrajectories(inputs, coloured, fitted, job.Watch());
            job.ThrowIfCancelled();
            return Prepare(std::move(result), inputs.Request.Steps);
        },
        [this, inputs, then](TPrepared prepared) {
            Show(std::move(prepared), inputs);
            if (then)
                then();
            m_main.UpdateActions();
        },
        [this](std::exception_ptr error) {
            // Out of memory, say: the values go back to those of the curve shown.
            m_model.Trajectory = m_model.ShownInputs;
            m_parts.Control->ShowValuesInPanel();
            ShowErrorBox(&m_main, error);
            m_main.UpdateActions();
        });
}

void TMainComputation::Apply(const TTrajectoryInputs& inputs, const std::function<void()>& then)
{
    const TTrajectoryInputs previous = m_model.Trajectory;
    const QString opened = m_model.OpenedSetName;
    m_model.Trajectory = inputs;
    const auto shown = [this, opened, then] {
        // The ball keeps its place in time, on the new curve; the camera stays.
        const int last = static_cast<int>(m_model.Points.Vectors.size()) - 1;
        m_model.Scene.FrameIndex = std::clamp(m_model.Scene.FrameIndex, 0, std::max(last, 0));
        if (last >= 0)
            m_parts.Animation->PlaceBallAtFrame();
        m_parts.ViewCommands->CheckCurveInView(opened.isEmpty()
                             ? QString()
                             : QStringLiteral("The computed trajectory replaced the opened point set %1.").arg(opened));
        if (then)
            then();
        m_parts.Scene->Redraw();
    };
    try {
        Recompute(shown);
    } catch (...) {
        m_model.Trajectory = previous;
        throw;
    }
}

void TMainComputation::Cancel()
{
    if (!m_parts.Work->Busy())
        return;
    m_parts.Work->Cancel();
    m_model.Trajectory = m_model.ShownInputs;
    m_parts.Control->ShowValuesInPanel();
    m_parts.Analysis->ShowRequestInMap();
    m_parts.Notice->Show(QStringLiteral("Cancelled: the curve shown and its values stay as they were."));
    m_main.UpdateActions();
}

void TMainComputation::Show(TPrepared prepared, const TTrajectoryInputs& inputs)
{
    TTrajectoryResult& result = prepared.Result;
    m_model.ShownInputs = inputs;
    m_model.Points = std::move(result.Trajectories[0].Points);
    m_model.OpenedSetName.clear();  // from here on the scene and its analyses are the computed ones
    m_model.Nearby.clear();
    for (std::size_t k = 1; k < result.Trajectories.size(); ++k) {
        m_model.Nearby.push_back(std::move(result.Trajectories[k].Points));
        if (m_model.Scene.ColouredLines)
            TintSpeedColours(m_model.Nearby.back().Vectors, NearbyColour(static_cast<int>(k)));
    }
    m_model.SkippedSteps = result.SkippedSteps;
    ShowSystem(result);
    m_model.ResolvedSystem = std::move(result.System);
    m_parts.Scene->ShowNearby();
    m_parts.Separation->Show();
    m_parts.View->PointSetChanged();
    m_parts.View->AdoptPointArrays(m_model.Points, std::move(prepared.CurveArrays));
    m_parts.Animation->KeepBallOnCurve();
    m_model.BoundsText = std::move(prepared.BoundsText);
    if (!m_parts.Recording->Recording())
        m_main.ShowIdleCaption();
}

void TMainComputation::ShowSystem(const TTrajectoryResult& result)
{
    const TSystemDescriptor& system = result.System.Descriptor;
    const bool newSystem = system.Name != m_model.ShownSystem.Name || system.Equations != m_model.ShownSystem.Equations;
    m_model.ShownSystem = system;
    if (newSystem) {
        // A new system is framed afresh; the same system keeps the camera where the user put it.
        m_model.Framing = SystemFraming(system, m_model.Points);
        FrameScene(*m_parts.View, m_model.Framing);
        m_parts.Scene->Show();
        TVisualizationControl3D& view = *m_parts.View;
        view.Distance = m_model.Framing.Distance;
        view.Polar = kStartPolar;
        view.Azimuth = kStartAzimuth;
        view.UpdateEye();
    }
    m_parts.StatusBar->SystemPanel().setText(m_model.Trajectory.IsLorenz() ? QString()
                                                              : QString::fromStdString(system.DisplayName));
    m_parts.Control->ShowValuesInPanel();
    m_parts.Analysis->ShowRequest();
    if (m_parts.Particles)
        m_parts.Particles->Restart();
    const TSpeedRange& range = result.Trajectories[0].SpeedRange;
    if (system.SpeedScale == TSpeedScale::Fixed)
        m_parts.Legend->SetSpeedRange(std::nullopt);
    else
        m_parts.Legend->SetSpeedRange(std::pair{static_cast<double>(range.AtBlue), static_cast<double>(range.AtRed)});
}
