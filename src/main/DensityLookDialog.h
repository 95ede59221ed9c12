#pragma once

// How the density view turns its counts into colours: by density through a
// colour map or by speed through the curve's speed colours, the tone curve,
// exposure, gamma and the background. The fields hold only
// accepted values (the command line's ranges), so OK always applies.
//
//   TDensityLookDialog dialog(view->Look(), this);
//   if (dialog.exec() == QDialog::Accepted)
//       view->SetLook(dialog.Look());

#include <QDialog>

#include "main/DensityView.h"

class QComboBox;
class QDoubleSpinBox;

class TDensityLookDialog : public QDialog {
    Q_OBJECT

public:
    TDensityLookDialog(const TDensityLook& look, QWidget* parent = nullptr);

    TDensityLook Look() const;

    QComboBox& ColourBy() const { return *m_colourBy; }
    QComboBox& ColorMap() const { return *m_colorMap; }
    QComboBox& Curve() const { return *m_curve; }
    QDoubleSpinBox& Exposure() const { return *m_exposure; }
    QDoubleSpinBox& Gamma() const { return *m_gamma; }
    QComboBox& Background() const { return *m_background; }

private:
    QComboBox* m_colourBy = nullptr;
    QComboBox* m_colorMap = nullptr;
    QComboBox* m_curve = nullptr;
    QDoubleSpinBox* m_exposure = nullptr;
    QDoubleSpinBox* m_gamma = nullptr;
    QComboBox* m_background = nullptr;
};
