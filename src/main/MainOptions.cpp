// The "Options" menu (the system parameters, the initial point and skipping
// the initial region) and the ball's colour.

#include <QApplication>
#include <QAction>

#include "controls/OrvaneColorDialog.h"
#include "controls/QtHelpers.h"
#include "dialogs/MultiInputBox.h"
#include "dialogs/ParametersDialog.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"
#include "view3d/VisualizationControl3D.h"

void TmainFrm::aParametersExecute()
{
    TparamsFrm dialog;
    dialog.SetParameters({FSigma, FRho, FBeta});
    if (dialog.exec() != ModalResults::mrOk)
        return;
    // All three are read before any is stored: a text that is not a number
    // raises here and leaves every parameter as it was.
    const TparamsFrm::TParameters values = dialog.Parameters();
    FSigma = values.Sigma;
    FRho = values.Rho;
    FBeta = values.Beta;
    ComputeTrajectory();
    Redraw();
}

void TmainFrm::aInitialPointExecute()
{
    QString text = InitialPointToText(FInitialPoint);
    if (!TMultiInputBox::TextInputBox(this, QApplication::applicationDisplayName(),
                                      QStringLiteral("Please enter the new initial point:"), text, InitialPointTextError))
        return;
    if (!TextToInitialPoint(text, FInitialPoint)) {
        ShowErrorBox(this, QString::fromLatin1(kInvalidCoordinates));
        return;
    }
    ComputeTrajectory();
    Redraw();
}

void TmainFrm::aSkipInitialExecute()
{
    FSkipInitial = !FSkipInitial;
    ComputeTrajectory();
    Redraw();
}

void TmainFrm::aBallColourExecute()
{
    TOrvaneColorDialog dialog;
    TDrawJob3D& ball = BallJob();
    dialog.Color = ball.Style.Color;
    if (!dialog.Execute())
        return;
    ball.Style.Color = dialog.Color;
    Redraw();
}
