#include "main/MainSeparation.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/SeparationGrowth.h"
#include "dialogs/SeparationPlot.h"
#include "main/ExplorationModel.h"
#include "main/MainShell.h"
#include "main/Trajectories.h"
#include "main/VortiqApplication.h"
#include "session/BackgroundExecutor.h"
#include "simulation/Lyapunov.h"

namespace {

// Points kept of each separation series: a few per pixel of a wide plot.
constexpr std::size_t kSeparationSamples = 4000;

// The distance between the first trajectory and each other one, sampled on a
// log scale of time; `skipped` steps were left out before the first point.
std::vector<TSeparationSeries> SampleSeparations(const TNuVectorList& first,
                                                 const std::vector<const TNuVectorList*>& others,
                                                 std::int64_t skipped, TNuR step)
{
    std::vector<TSeparationSeries> series;
    for (std::size_t k = 1; k <= others.size(); ++k) {
        TSeparationSeries s;
        s.Colour = NearbyColour(static_cast<int>(k));
        const TNuVectorList& other = *others[k - 1];
        for (const std::size_t i : SeparationSampleIndices(std::min(first.size(), other.size()), kSeparationSamples)) {
            const std::span<const TNuR> a = first[i];
            const std::span<const TNuR> b = other[i];
            const TNuR dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
            s.Time.push_back(static_cast<double>(static_cast<TNuR>(skipped + static_cast<std::int64_t>(i) + 1) * step));
            s.Log10Distance.push_back(static_cast<double>(std::log10(std::sqrt(dx * dx + dy * dy + dz * dz))));
        }
        series.push_back(std::move(s));
    }
    return series;
}

struct TSeparationAnalysis {
    std::optional<std::vector<TSeparationSeries>> Series;  // when the runs were followed with RK4
    TNuR Exponent = 0;
};

// On a worker thread: the system resolved afresh (typed equations are not
// evaluated from two threads at once), the runs of `request` followed with
// RK4 when asked, and the largest exponent.
TSeparationAnalysis AnalyseSeparation(const TTrajectoryRequest& request, bool followWithRK4, std::int64_t skipped,
                                      const TWorkControl& control)
{
    const TResolvedSystem system = ResolveSystem(request);
    TSeparationAnalysis analysis;
    if (followWithRK4) {
        TResolvedSystem accurate = system;
        accurate.Integration = AnalysisIntegration(system.Integration);
        TTrajectoryRequest rk4 = request;
        rk4.Integrator = accurate.Integration.Method;
        rk4.Step = accurate.Integration.Step;
        rk4.Coloured = false;
        const TTrajectoryResult runs = ComputeTrajectories(rk4, control);
        std::vector<const TNuVectorList*> others;
        for (std::size_t k = 1; k < runs.Trajectories.size(); ++k)
            others.push_back(&runs.Trajectories[k].Points.Vectors);
        analysis.Series = SampleSeparations(runs.Trajectories[0].Points.Vectors, others, skipped, accurate.Integration.Step);
    }
    if (control.Cancelled())
        throw EWorkCancelled{};
    analysis.Exponent = LargestLyapunovExponent(system, TLyapunovSettings{});
    return analysis;
}

}  // namespace

TMainSeparation::TMainSeparation(TMainShell& main, TExplorationModel& model)
    : QObject(&main), m_main(main), m_model(model), m_work(std::make_unique<TBackgroundExecutor>())
{
    m_plot = new TSeparationPlot(&main);
    main.addDockWidget(Qt::RightDockWidgetArea, m_plot);
    m_plot->hide();
    // The exponent takes as long as two trajectories: it waits until the
    // parameters have stopped changing for a moment.
    m_lyapunovTimer = new QTimer(this);
    m_lyapunovTimer->setObjectName(QStringLiteral("LyapunovTimer"));
    m_lyapunovTimer->setSingleShot(true);
    m_lyapunovTimer->setInterval(250);
    connect(m_lyapunovTimer, &QTimer::timeout, this, &TMainSeparation::ShowLyapunovExponent);
}

TMainSeparation::~TMainSeparation() = default;

void TMainSeparation::Toggle()
{
    if (m_plot->isVisibleTo(&m_main)) {
        m_plot->hide();
        return;
    }
    m_plot->show();
    Show();
}

void TMainSeparation::Show()
{
    if (!m_plot || !m_plot->isVisibleTo(&m_main))
        return;
    m_work->Cancel();
    if (!m_model.OpenedSetName.isEmpty()) {
        m_lyapunovTimer->stop();
        m_plot->ShowNothing(
            QStringLiteral("The opened point set %1 has no nearby trajectories and no system to measure. Adding a "
                           "nearby trajectory (Ctrl+Shift+T) computes the trajectory again, with one.")
                .arg(m_model.OpenedSetName));
        return;
    }
    // A curve drawn with forward Euler parts from its neighbours as the Euler
    // map does, not as the flow: the plot follows the same runs with RK4, in
    // the background with the exponent.
    if (m_model.ResolvedSystem.Function && m_model.ResolvedSystem.Integration.Method == TIntegrator::Euler) {
        m_plot->ShowNothing(QStringLiteral("Following the trajectories with RK4…"));
    } else {
        std::vector<const TNuVectorList*> others;
        for (const TNuSet& nearby : m_model.Nearby)
            others.push_back(&nearby.Vectors);
        m_plot->SetSeries(
            SampleSeparations(m_model.Points.Vectors, others, m_model.SkippedSteps, m_model.ResolvedSystem.Integration.Step));
    }
    m_plot->SetLyapunovExponent(std::nullopt);
    m_lyapunovTimer->start();
}

void TMainSeparation::ShowLyapunovExponent()
{
    if (!m_plot->isVisibleTo(&m_main) || !m_model.ResolvedSystem.Function || !m_model.OpenedSetName.isEmpty())
        return;
    const bool followWithRK4 = m_model.ResolvedSystem.Integration.Method == TIntegrator::Euler;
    const TTrajectoryRequest request = m_model.ShownInputs.Request;
    const std::int64_t skipped = m_model.SkippedSteps;
    m_work->Run<TSeparationAnalysis>(
        [request, followWithRK4, skipped](TJobControl& job) {
            return AnalyseSeparation(request, followWithRK4, skipped, job.Watch());
        },
        [this](TSeparationAnalysis analysis) {
            if (analysis.Series)
                m_plot->SetSeries(std::move(*analysis.Series));
            m_plot->SetLyapunovExponent(std::isfinite(analysis.Exponent)
                                                      ? std::optional<double>(static_cast<double>(analysis.Exponent))
                                                      : std::nullopt);
        },
        [this](std::exception_ptr error) { ShowErrorBox(&m_main, error); });
}
