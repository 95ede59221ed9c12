// The "Options" menu (the system parameters, the initial point and skipping
// the initial region) and the ball's colour.

#include <QApplication>

#include "controls/OrvaneColorDialog.h"
#include "controls/QtHelpers.h"
#include "dialogs/MultiInputBox.h"
#include "dialogs/paramsWin.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"
#include "view3d/VisualizationControl3D.h"

void TmainFrm::aParametersExecute()
{
    TparamsFrm dialog;
    dialog.SetParameters({m_trajectory.Sigma, m_trajectory.Rho, m_trajectory.Beta});
    if (dialog.exec() != ModalResults::mrOk)
        return;
    // All three are read before any is stored: a text that is not a number
    // raises here and leaves every parameter as it was.
    const TparamsFrm::TParameters values = dialog.Parameters();
    m_trajectory.Sigma = values.Sigma;
    m_trajectory.Rho = values.Rho;
    m_trajectory.Beta = values.Beta;
    ComputeTrajectory();
    Redraw();
}

void TmainFrm::aInitialPointExecute()
{
    QString text = InitialPointToText(m_trajectory.InitialPoint);
    if (!TMultiInputBox::TextInputBox(this, QApplication::applicationDisplayName(),
                                      QStringLiteral("Please enter the new initial point:"), text))
        return;
    if (!TextToInitialPoint(text, m_trajectory.InitialPoint)) {
        ShowErrorBox(this, QString::fromLatin1(kInvalidCoordinates));
        return;
    }
    ComputeTrajectory();
    Redraw();
}

void TmainFrm::aSkipInitialExecute()
{
    m_trajectory.SkipInitial = !m_trajectory.SkipInitial;
    ComputeTrajectory();
    Redraw();
}

void TmainFrm::aBallColourExecute()
{
    TOrvaneColorDialog dialog;
    dialog.Color = m_scene.BallColour;
    if (!dialog.Execute())
        return;
    m_scene.BallColour = dialog.Color;
    ShowScene();
    Redraw();
}
