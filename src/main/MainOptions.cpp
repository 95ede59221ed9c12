// The "Options" menu (the system parameters, the initial point and skipping
// the initial region) and the ball's colour.

#include <QApplication>

#include "controls/OrvaneColorDialog.h"
#include "controls/QtHelpers.h"
#include "dialogs/MultiInputBox.h"
#include "dialogs/ParametersDialog.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"
#include "view3d/VisualizationControl3D.h"

void TmainFrm::aParametersExecute()
{
    // σ, ρ and β belong to Lorenz; any other system's parameters are set
    // with the system itself.
    if (!m_model.Trajectory.IsLorenz()) {
        aSystemExecute();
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
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::aInitialPointExecute()
{
    const TState start = m_model.Trajectory.InitialPoint();
    QString text = InitialPointToText({start.begin(), start.end()});
    if (!TMultiInputBox::TextInputBox(this, QApplication::applicationDisplayName(),
                                      QStringLiteral("Please enter the new initial point:"), text, InitialPointTextError))
        return;
    TNuRArray point;
    if (!TextToInitialPoint(text, point)) {
        ShowErrorBox(this, QString::fromLatin1(kInvalidCoordinates));
        return;
    }
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.InitialPoint = TState{point[0], point[1], point[2]};
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::aSkipInitialExecute()
{
    TTrajectoryInputs inputs = m_model.Trajectory;
    inputs.Request.SkipInitial = !inputs.Request.SkipInitial;
    ApplyTrajectoryInputs(inputs);
}

void TmainFrm::aBallColourExecute()
{
    TOrvaneColorDialog dialog;
    dialog.Color = m_model.Scene.BallColour;
    if (!dialog.Execute())
        return;
    m_model.Scene.BallColour = dialog.Color;
    ShowScene();
    Redraw();
}
