/*
 * Builds the density look dialog from a given look, with one combo box or spin box per setting,
 * and reads the chosen settings back into a new look with Look. Enumerations are stored as int
 * item data, so selecting by findData and reading by currentData round-trip the enum values.
 */
#include "main/DensityLookDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace {

// The sequential maps: a density runs from nothing (dark) to most (bright).
const char* const kColorMaps[] = {"inferno", "magma", "viridis", "greys"};

// Makes a spin box over low to high with two decimals and steps of 0.1, and a tooltip naming the
// range.
QDoubleSpinBox* RangeBox(double low, double high, double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setValue(value);
    box->setToolTip(QStringLiteral("From %1 to %2").arg(low).arg(high));
    return box;
}

}  // namespace

TDensityLookDialog::TDensityLookDialog(const TDensityLook& look, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Density look"));
    m_colourBy = new QComboBox(this);
    m_colourBy->addItem(QStringLiteral("Density"), static_cast<int>(TDensityColouring::Density));
    m_colourBy->addItem(QStringLiteral("Speed"), static_cast<int>(TDensityColouring::Speed));
    // findData returns -1 for a value not listed, which leaves the box with no selection.
    m_colourBy->setCurrentIndex(m_colourBy->findData(static_cast<int>(look.Tone.ColourBy)));
    m_colorMap = new QComboBox(this);
    for (const char* name : kColorMaps)
        m_colorMap->addItem(QString::fromLatin1(name));
    // A map name not in the list leaves the first entry selected.
    m_colorMap->setCurrentText(QString::fromStdString(look.ColorMap));
    // Speed has the curve's colours: the map applies to density alone.
    const auto showMap = [this] {
        m_colorMap->setEnabled(m_colourBy->currentData().toInt() == static_cast<int>(TDensityColouring::Density));
    };
    // The call after the connect sets the state for the initial choice; the connection keeps it in
    // step with later choices.
    connect(m_colourBy, &QComboBox::currentIndexChanged, this, showMap);
    showMap();
    m_curve = new QComboBox(this);
    m_curve->addItem(QStringLiteral("Logarithmic"), static_cast<int>(TToneCurve::Logarithmic));
    m_curve->addItem(QStringLiteral("Inverse hyperbolic sine"), static_cast<int>(TToneCurve::Asinh));
    m_curve->setCurrentIndex(m_curve->findData(static_cast<int>(look.Tone.Curve)));
    // The range is set before the value, so a look outside the range opens clamped to it.
    m_exposure = RangeBox(kMinExposure, kMaxExposure, look.Tone.Exposure, this);
    m_gamma = RangeBox(kMinGamma, kMaxGamma, look.Tone.Gamma, this);
    m_background = new QComboBox(this);
    m_background->addItem(QStringLiteral("Black"), static_cast<int>(TDensityBackground::Black));
    m_background->addItem(QStringLiteral("White"), static_cast<int>(TDensityBackground::White));
    m_background->setCurrentIndex(m_background->findData(static_cast<int>(look.Tone.Background)));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    // The ampersands mark each row's keyboard shortcut, which moves focus to the row's field.
    form->addRow(QStringLiteral("Colour b&y:"), m_colourBy);
    form->addRow(QStringLiteral("&Colour map:"), m_colorMap);
    form->addRow(QStringLiteral("&Tone curve:"), m_curve);
    form->addRow(QStringLiteral("&Exposure:"), m_exposure);
    form->addRow(QStringLiteral("&Gamma:"), m_gamma);
    form->addRow(QStringLiteral("&Background:"), m_background);
    form->addRow(buttons);
}

TDensityLook TDensityLookDialog::Look() const
{
    TDensityLook look;
    // Every field is read from the widgets, so a disabled colour map is still read and kept.
    look.Tone.ColourBy = static_cast<TDensityColouring>(m_colourBy->currentData().toInt());
    look.ColorMap = m_colorMap->currentText().toStdString();
    look.Tone.Curve = static_cast<TToneCurve>(m_curve->currentData().toInt());
    look.Tone.Exposure = m_exposure->value();
    look.Tone.Gamma = m_gamma->value();
    look.Tone.Background = static_cast<TDensityBackground>(m_background->currentData().toInt());
    return look;
}
