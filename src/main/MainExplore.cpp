// Exploring the system live: the parameter panel whose sliders and fields
// recompute and repaint at once, and nearby trajectories that show how fast
// neighbours part.

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <span>

#include "common/Vectors.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/MultiInputBox.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/ParametersDialog.h"
#include "dialogs/SeparationPlot.h"
#include "simulation/Lyapunov.h"
#include "recording/MainScene.h"
#include "main/MainWindow.h"
#include "main/Trajectories.h"
#include "main/MainSection.h"
#include "main/VortiqApplication.h"
#include "session/BackgroundExecutor.h"
#include "view3d/VisualizationControl3D.h"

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

void TmainFrm::CreateExplorePanels()
{
    m_parts.ParameterPanel = new TParameterPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, m_parts.ParameterPanel);
    m_parts.ParameterPanel->hide();
    // A dragged slider sends changes faster than a recompute may take: each
    // change only arms a zero-interval timer, which fires once the queued
    // events are handled and recomputes from the latest values, so the last
    // value always wins and no older one is drawn after it.
    m_parts.PanelRecompute = new QTimer(this);
    m_parts.PanelRecompute->setObjectName(QStringLiteral("PanelRecomputeTimer"));
    m_parts.PanelRecompute->setSingleShot(true);
    m_parts.PanelRecompute->setInterval(0);
    connect(m_parts.PanelRecompute, &QTimer::timeout, this, [this] {
        const TExploration before = Exploration();
        try {
            RecomputeFromPanel();
        } catch (const std::exception& error) {
            ShowErrorBox(this, ErrorText(error));
        }
        RecordChange(before, true);
    });
    connect(m_parts.ParameterPanel, &TParameterPanel::ValuesChanged, this, &TmainFrm::PanelValuesChanged);

    m_parts.SeparationPlot = new TSeparationPlot(this);
    addDockWidget(Qt::RightDockWidgetArea, m_parts.SeparationPlot);
    m_parts.SeparationPlot->hide();
    // The exponent takes as long as two trajectories: it waits until the
    // parameters have stopped changing for a moment.
    m_parts.LyapunovTimer = new QTimer(this);
    m_parts.LyapunovTimer->setObjectName(QStringLiteral("LyapunovTimer"));
    m_parts.LyapunovTimer->setSingleShot(true);
    m_parts.LyapunovTimer->setInterval(250);
    connect(m_parts.LyapunovTimer, &QTimer::timeout, this, &TmainFrm::ShowLyapunovExponent);
}

void TmainFrm::aParameterPanelExecute()
{
    if (m_parts.ParameterPanel->isVisibleTo(this)) {
        m_parts.ParameterPanel->hide();
        return;
    }
    ShowValuesInPanel();
    m_parts.ParameterPanel->show();
    m_parts.ParameterPanel->FocusFirstField();
}

void TmainFrm::PanelValuesChanged()
{
    m_parts.PanelRecompute->start();
}

void TmainFrm::RecomputeFromPanel()
{
    const auto& values = m_parts.ParameterPanel->Values();
    const std::vector<TSystemParameter>& parameters = m_model.ShownSystem.Parameters;
    const bool planeRow = m_parts.Section && m_parts.Section->PanelRow();
    if (values.size() != parameters.size() + 3 + (planeRow ? 1 : 0))
        return;  // the panel shows another system than the window: it is refilled with this one
    TTrajectoryInputs inputs = m_model.Trajectory;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        inputs.SetParameter(parameters[i].Name, values[i].second);
    const std::size_t n = parameters.size();
    inputs.Request.InitialPoint = TState{values[n].second, values[n + 1].second, values[n + 2].second};
    if (planeRow) {
        m_parts.Section->SetOffset(values[n + 3].second);
        // Only the plane moved: the curve stays.
        bool same = inputs.Request.InitialPoint == m_model.Trajectory.InitialPoint();
        for (std::size_t i = 0; i < n; ++i)
            same = same && values[i].second == parameters[i].Value;
        if (same)
            return;
    }
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::ShowValuesInPanel()
{
    if (!m_parts.ParameterPanel)
        return;
    std::vector<std::pair<std::string, TNuR>> values;
    for (const TSystemParameter& p : m_model.ShownSystem.Parameters)
        values.emplace_back(p.DisplayName, p.Value);
    const TState start = m_model.Trajectory.InitialPoint();
    values.emplace_back("x0", start[0]);
    values.emplace_back("y0", start[1]);
    values.emplace_back("z0", start[2]);
    const std::optional<TMainSection::TPanelRow> plane = m_parts.Section ? m_parts.Section->PanelRow() : std::nullopt;
    const bool newPlaneRow = plane && (m_parts.ParameterPanel->RowCount() != static_cast<int>(values.size()) + 1 ||
                                       m_parts.ParameterPanel->Values().back().first != plane->Name);
    if (plane)
        values.emplace_back(plane->Name, plane->Value);
    m_parts.ParameterPanel->SetValues(values);
    // The plane's row spans the offsets that cut the view's box; a range the
    // user set stays while the row does.
    if (newPlaneRow)
        m_parts.ParameterPanel->SetRange(m_parts.ParameterPanel->RowCount() - 1, plane->Low, plane->High);
}

void TmainFrm::aAddNearbyExecute()
{
    TTrajectoryInputs inputs = m_model.Trajectory;
    if (inputs.Request.Trajectories >= kMaxTrajectories) {
        ShowErrorBox(this, QStringLiteral("There are %1 trajectories already, the most the window shows. Remove the "
                                          "nearby trajectories to start again.")
                               .arg(kMaxTrajectories));
        return;
    }
    ++inputs.Request.Trajectories;
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::aRemoveNearbyExecute()
{
    if (m_model.Nearby.empty())
        return;  // nothing to remove: an opened point set stays
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.Trajectories = 1;
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::aSetPerturbationExecute()
{
    QString text = ParameterToText(m_model.Trajectory.Request.Perturbation);
    const auto check = [](const QString& typed) {
        QString error = ParameterTextError(QStringLiteral("The perturbation"), typed);
        if (error.isEmpty() && !std::isfinite(TextToParameter(typed)))
            error = QStringLiteral("The perturbation must be a finite number such as 1E-6.");
        return error;
    };
    if (!TMultiInputBox::TextInputBox(this, QApplication::applicationDisplayName(),
                                      QStringLiteral("Please enter the distance on x between neighbouring trajectories:"),
                                      text, check))
        return;
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.Perturbation = TextToParameter(text);
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::ShowNearby()
{
    TVisualizationControl3D& view = *m_parts.View;
    const int count = static_cast<int>(m_model.Nearby.size());
    view.DrawJobs.resize(static_cast<std::size_t>(NearbyBallJob(count) + 1));
    std::vector<TLegendTrajectory> entries;
    const TState start = m_model.Trajectory.InitialPoint();
    const auto startText = [&](int k) {
        TState p = start;
        p[0] += static_cast<TNuR>(k) * m_model.Trajectory.Request.Perturbation;
        return QStringLiteral("(%1, %2, %3)")
            .arg(ParameterToText(p[0]), ParameterToText(p[1]), ParameterToText(p[2]));
    };
    if (count > 0)
        entries.push_back({m_model.Scene.ColouredLines ? m_model.Scene.BallColour : TColor(0xFFFFFF), startText(0)});
    for (int k = 1; k <= count; ++k) {
        TDrawJob3D curve = view.DrawJobs[kCurveJob];
        curve.Name = NearbySetName(k);
        // Its own colour: plain, or as a tint its speed darkens or lights.
        if (!m_model.Scene.ColouredLines)
            curve.Kind = di3LineStrip;
        curve.Style.Color = NearbyColour(k);
        TDrawJob3D ball = BallJob();
        ball.Style.Color = NearbyColour(k);
        view.DrawJobs[static_cast<std::size_t>(NearbyCurveJob(k))] = curve;
        view.DrawJobs[static_cast<std::size_t>(NearbyBallJob(k))] = ball;
        entries.push_back({NearbyColour(k), startText(k)});
    }
    PlaceNearbyBalls();
    if (m_parts.Legend)  // the scene is first shown before the legend exists
        m_parts.Legend->SetTrajectories(entries);
}

void TmainFrm::PlaceNearbyBalls()
{
    TVisualizationControl3D& view = *m_parts.View;
    for (std::size_t k = 1; k <= m_model.Nearby.size(); ++k) {
        const TNuVectorList& points = m_model.Nearby[k - 1].Vectors;
        const auto ball = static_cast<std::size_t>(NearbyBallJob(static_cast<int>(k)));
        if (points.empty() || ball >= view.DrawJobs.size())
            continue;
        const std::size_t at = std::min(static_cast<std::size_t>(std::max(m_model.Scene.FrameIndex, 0)), points.size() - 1);
        const std::span<const TNuR> p = points[at];
        view.DrawJobs[ball].Vector1 = MakeVector3(p[0], p[1], p[2]);
    }
}

void TmainFrm::aSeparationPlotExecute()
{
    if (m_parts.SeparationPlot->isVisibleTo(this)) {
        m_parts.SeparationPlot->hide();
        return;
    }
    m_parts.SeparationPlot->show();
    ShowSeparation();
}

void TmainFrm::ShowSeparation()
{
    if (!m_parts.SeparationPlot || !m_parts.SeparationPlot->isVisibleTo(this))
        return;
    m_parts.AnalysisWork->Cancel();
    if (!m_model.OpenedSetName.isEmpty()) {
        m_parts.LyapunovTimer->stop();
        m_parts.SeparationPlot->ShowNothing(
            QStringLiteral("The opened point set %1 has no nearby trajectories and no system to measure. Adding a "
                           "nearby trajectory (Ctrl+Shift+T) computes the trajectory again, with one.")
                .arg(m_model.OpenedSetName));
        return;
    }
    // A curve drawn with forward Euler parts from its neighbours as the Euler
    // map does, not as the flow: the plot follows the same runs with RK4, in
    // the background with the exponent.
    if (m_model.ResolvedSystem.Function && m_model.ResolvedSystem.Integration.Method == TIntegrator::Euler) {
        m_parts.SeparationPlot->ShowNothing(QStringLiteral("Following the trajectories with RK4…"));
    } else {
        std::vector<const TNuVectorList*> others;
        for (const TNuSet& nearby : m_model.Nearby)
            others.push_back(&nearby.Vectors);
        m_parts.SeparationPlot->SetSeries(
            SampleSeparations(m_model.Points.Vectors, others, m_model.SkippedSteps, m_model.ResolvedSystem.Integration.Step));
    }
    m_parts.SeparationPlot->SetLyapunovExponent(std::nullopt);
    m_parts.LyapunovTimer->start();
}

void TmainFrm::ShowLyapunovExponent()
{
    if (!m_parts.SeparationPlot->isVisibleTo(this) || !m_model.ResolvedSystem.Function || !m_model.OpenedSetName.isEmpty())
        return;
    const bool followWithRK4 = m_model.ResolvedSystem.Integration.Method == TIntegrator::Euler;
    const TTrajectoryRequest request = m_model.ShownInputs.Request;
    const std::int64_t skipped = m_model.SkippedSteps;
    m_parts.AnalysisWork->Run<TSeparationAnalysis>(
        [request, followWithRK4, skipped](TJobControl& job) {
            return AnalyseSeparation(request, followWithRK4, skipped, job.Watch());
        },
        [this](TSeparationAnalysis analysis) {
            if (analysis.Series)
                m_parts.SeparationPlot->SetSeries(std::move(*analysis.Series));
            m_parts.SeparationPlot->SetLyapunovExponent(std::isfinite(analysis.Exponent)
                                                      ? std::optional<double>(static_cast<double>(analysis.Exponent))
                                                      : std::nullopt);
        },
        [this](std::exception_ptr error) { ShowErrorBox(this, error); });
}
