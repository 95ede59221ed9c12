// Computing the trajectory: at once when it is quick, in the background when
// it is long, with its progress and a Cancel button in the status bar, while
// the window keeps drawing and answering.

#include "main/AnalysisWindows.h"
#include "main/MainSeparation.h"
#include "main/MainWindow.h"
#include "main/MainStatusBar.h"
#include "main/ViewNotice.h"
#include "main/VortiqApplication.h"
#include "session/BackgroundExecutor.h"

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

void TmainFrm::ComputeTrajectory()
{
    // A request still running in the background is older than this one.
    m_parts.Work->Cancel();
    ShowTrajectories(ComputeWindowTrajectories(m_model.Trajectory, m_model.Scene.ColouredLines, m_model.FittedSpeedScale), m_model.Trajectory);
}

bool TmainFrm::Computing() const { return m_parts.Work->Busy(); }

void TmainFrm::WaitForComputation() { m_parts.Work->Wait(); }

void TmainFrm::RecomputeTrajectory(const std::function<void()>& then)
{
    const TTrajectoryRequest request = WindowRequest(m_model.Trajectory, m_model.Scene.ColouredLines, m_model.FittedSpeedScale);
    if (request.Steps * request.Trajectories < kBackgroundSteps) {
        ComputeTrajectory();
        if (then)
            then();
        return;
    }
    // What cannot be computed is refused now, with everything as it was.
    ResolveSystem(request);
    const TTrajectoryInputs inputs = m_model.Trajectory;
    const bool coloured = m_model.Scene.ColouredLines, fitted = m_model.FittedSpeedScale;
    m_parts.StatusBar->ShowWork(WorkText(request), 0);
    m_parts.Work->Run<TTrajectoryResult>(
        [inputs, coloured, fitted](TJobControl& job) {
            return ComputeWindowTrajectories(inputs, coloured, fitted, job.Watch());
        },
        [this, inputs, then](TTrajectoryResult result) {
            ShowTrajectories(std::move(result), inputs);
            if (then)
                then();
            UpdateActions();
        },
        [this](std::exception_ptr error) {
            // Out of memory, say: the values go back to those of the curve shown.
            m_model.Trajectory = m_model.ShownInputs;
            ShowValuesInPanel();
            ShowErrorBox(this, error);
            UpdateActions();
        });
}

void TmainFrm::CancelComputation()
{
    if (!m_parts.Work->Busy())
        return;
    m_parts.Work->Cancel();
    m_model.Trajectory = m_model.ShownInputs;
    ShowValuesInPanel();
    m_parts.Analysis->ShowRequestInMap();
    m_parts.Notice->Show(QStringLiteral("Cancelled: the curve shown and its values stay as they were."));
    UpdateActions();
}
