#include "main/ExplorationControl.h"

#include <QApplication>
#include <QTimer>
#include <QUndoStack>
#include <cmath>
#include <optional>
#include <vector>

#include "controls/ParameterText.h"
#include "controls/QtHelpers.h"
#include "dialogs/MultiInputBox.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/ParametersDialog.h"
#include "dialogs/SystemDialog.h"
#include "main/AnalysisWindows.h"
#include "main/ExplorationChange.h"
#include "main/ExplorationModel.h"
#include "main/MainParts.h"
#include "main/MainSection.h"
#include "main/MainComputation.h"
#include "main/MainShell.h"
#include "main/VortiqApplication.h"

namespace {

// Panel changes further apart than this begin a new step.
constexpr qint64 kPanelStepGapMs = 1000;

}  // namespace

TExplorationControl::TExplorationControl(TMainShell& main, TMainParts& parts, TExplorationModel& model)
    : QObject(&main), m_main(main), m_parts(parts), m_model(model)
{
    m_parts.ParameterPanel = new TParameterPanel(&main);
    main.addDockWidget(Qt::RightDockWidgetArea, m_parts.ParameterPanel);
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
        const TExploration before = m_main.Exploration();
        try {
            RecomputeFromPanel();
        } catch (const std::exception& error) {
            ShowErrorBox(&m_main, ErrorText(error));
        }
        RecordChange(before, true);
    });
    connect(m_parts.ParameterPanel, &TParameterPanel::ValuesChanged, m_parts.PanelRecompute, qOverload<>(&QTimer::start));
}

void TExplorationControl::ChooseSystem()
{
    TSystemDialog dialog(&m_main);
    dialog.SetRequest(m_model.Trajectory.Request);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request = dialog.Request();
    // The window always names its initial point: the system's classic one
    // when the dialog left it to the system.
    if (!inputs.Request.InitialPoint)
        inputs.Request.InitialPoint = ResolveSystem(inputs.Request).InitialPoint;
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::SetParameters()
{
    // σ, ρ and β belong to Lorenz; any other system's parameters are set
    // with the system itself.
    if (!m_model.Trajectory.IsLorenz()) {
        ChooseSystem();
        return;
    }
    TparamsFrm dialog;
    dialog.SetParameters(
        {m_model.Trajectory.Parameter("sigma"), m_model.Trajectory.Parameter("rho"), m_model.Trajectory.Parameter("beta")});
    if (dialog.exec() != ModalResults::mrOk)
        return;
    // All three are read before any is stored: a text that is not a number
    // raises here and leaves every parameter as it was.
    const TparamsFrm::TParameters values = dialog.Parameters();
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.SetParameter("sigma", values.Sigma);
    inputs.SetParameter("rho", values.Rho);
    inputs.SetParameter("beta", values.Beta);
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::SetInitialPoint()
{
    const TState start = m_model.Trajectory.InitialPoint();
    QString text = InitialPointToText({start.begin(), start.end()});
    if (!TMultiInputBox::TextInputBox(&m_main, QApplication::applicationDisplayName(),
                                      QStringLiteral("Please enter the new initial point:"), text, InitialPointTextError))
        return;
    TNuRArray point;
    if (!TextToInitialPoint(text, point)) {
        ShowErrorBox(&m_main, QString::fromLatin1(kInvalidCoordinates));
        return;
    }
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.InitialPoint = TState{point[0], point[1], point[2]};
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::ToggleSkipInitial()
{
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.SkipInitial = !inputs.Request.SkipInitial;
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::ToggleParameterPanel()
{
    if (m_parts.ParameterPanel->isVisibleTo(&m_main)) {
        m_parts.ParameterPanel->hide();
        return;
    }
    ShowValuesInPanel();
    m_parts.ParameterPanel->show();
    m_parts.ParameterPanel->FocusFirstField();
}

void TExplorationControl::RecomputeFromPanel()
{
    std::vector<TNuR> parameterValues;
    std::vector<TNuR> coordinates;
    std::optional<TNuR> planeOffset;
    for (const TPanelValue& row : m_parts.ParameterPanel->Values()) {
        switch (row.Kind) {
        case TPanelRowKind::Parameter: parameterValues.push_back(row.Value); break;
        case TPanelRowKind::Coordinate: coordinates.push_back(row.Value); break;
        case TPanelRowKind::Plane: planeOffset = row.Value; break;
        }
    }
    const std::vector<TSystemParameter>& parameters = m_model.ShownSystem.Parameters;
    TMainSection* section = m_parts.Analysis->Section();
    const bool planeRow = section && section->PanelRow();
    if (parameterValues.size() != parameters.size() || coordinates.size() != 3 || planeOffset.has_value() != planeRow)
        return;  // the panel shows another system than the window: it is refilled with this one
    TTrajectoryInputs inputs = m_model.Trajectory;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        inputs.SetParameter(parameters[i].Name, parameterValues[i]);
    inputs.Request.InitialPoint = TState{coordinates[0], coordinates[1], coordinates[2]};
    if (planeOffset) {
        section->SetOffset(*planeOffset);
        // Only the plane moved: the curve stays.
        bool same = inputs.Request.InitialPoint == m_model.Trajectory.InitialPoint();
        for (std::size_t i = 0; i < parameters.size(); ++i)
            same = same && parameterValues[i] == parameters[i].Value;
        if (same)
            return;
    }
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::ShowValuesInPanel()
{
    if (!m_parts.ParameterPanel)
        return;
    std::vector<TPanelValue> values;
    for (const TSystemParameter& p : m_model.ShownSystem.Parameters)
        values.push_back({p.DisplayName, p.Value, TPanelRowKind::Parameter});
    const TState start = m_model.Trajectory.InitialPoint();
    values.push_back({"x0", start[0], TPanelRowKind::Coordinate});
    values.push_back({"y0", start[1], TPanelRowKind::Coordinate});
    values.push_back({"z0", start[2], TPanelRowKind::Coordinate});
    TMainSection* section = m_parts.Analysis->Section();
    const std::optional<TMainSection::TPanelRow> plane = section ? section->PanelRow() : std::nullopt;
    const bool newPlaneRow = plane && (m_parts.ParameterPanel->RowCount() != static_cast<int>(values.size()) + 1 ||
                                       m_parts.ParameterPanel->Values().back().Name != plane->Name);
    if (plane)
        values.push_back({plane->Name, plane->Value, TPanelRowKind::Plane});
    m_parts.ParameterPanel->SetValues(values);
    // The plane's row spans the offsets that cut the view's box; a range the
    // user set stays while the row does.
    if (newPlaneRow)
        m_parts.ParameterPanel->SetRange(m_parts.ParameterPanel->RowCount() - 1, plane->Low, plane->High);
}

void TExplorationControl::AddNearby()
{
    TTrajectoryInputs inputs = m_model.Trajectory;
    if (inputs.Request.Trajectories >= kMaxTrajectories) {
        ShowErrorBox(&m_main, QStringLiteral("There are %1 trajectories already, the most the window shows. Remove the "
                                          "nearby trajectories to start again.")
                               .arg(kMaxTrajectories));
        return;
    }
    ++inputs.Request.Trajectories;
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::RemoveNearby()
{
    if (m_model.Nearby.empty())
        return;  // nothing to remove: an opened point set stays
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.Trajectories = 1;
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::SetPerturbation()
{
    QString text = ParameterToText(m_model.Trajectory.Request.Perturbation);
    const auto check = [](const QString& typed) {
        QString error = ParameterTextError(QStringLiteral("The perturbation"), typed);
        if (error.isEmpty() && !std::isfinite(TextToParameter(typed)))
            error = QStringLiteral("The perturbation must be a finite number such as 1E-6.");
        return error;
    };
    if (!TMultiInputBox::TextInputBox(&m_main, QApplication::applicationDisplayName(),
                                      QStringLiteral("Please enter the distance on x between neighbouring trajectories:"),
                                      text, check))
        return;
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.Perturbation = TextToParameter(text);
    m_parts.Computation->Apply(inputs);
}

void TExplorationControl::RecordChange(const TExploration& before, bool fromPanel)
{
    const TExploration after = m_main.Exploration();
    if (!UndoableChange(before, after))
        return;
    int mergeId = -1;
    if (fromPanel) {
        // Two ids in turn: a new step cannot merge with the one before it.
        if (!m_panelStepClock.isValid() || m_panelStepClock.elapsed() > kPanelStepGapMs)
            m_panelStepId = m_panelStepId == 1 ? 2 : 1;
        m_panelStepClock.start();
        mergeId = m_panelStepId;
    }
    const auto apply = [this](const TExploration& target) { m_main.SetExploration(WithUndoableParts(m_main.Exploration(), target)); };
    m_parts.UndoStack->push(new TExplorationChange(fromPanel ? QStringLiteral("Parameter panel") : QStringLiteral("Command"),
                                             before, after, apply, mergeId));
}

void TExplorationControl::Undo()
{
    m_parts.UndoStack->undo();
    ShowValuesInPanel();
}

void TExplorationControl::Redo()
{
    m_parts.UndoStack->redo();
    ShowValuesInPanel();
}
