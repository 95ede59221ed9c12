#pragma once

#include <QDialog>
#include <QString>

#include "common/NuTypes.h"
#include "controls/NuButton2.h"
#include "controls/NuEdit.h"

// "System parameters": three captioned edits for σ, ρ and β and the flat OK and
// Cancel buttons. Enter moves on from edit to edit, so four presses of Enter
// from σ reach OK and confirm; Escape does not close the dialog.
//
// exec() returns ModalResults::mrOk (1) through OK and mrCancel (2) through
// Cancel or the close box. OK closes the dialog only when all three texts
// convert: otherwise the dialog stays open with every edit as typed, the edits
// that do not convert framed in red with the reason as their tooltip, the first
// of them focused, and an error box that names them and what they accept.
class TparamsFrm : public QDialog {
    Q_OBJECT

public:
    struct TParameters {
        TNuR Sigma = 0;
        TNuR Rho = 0;
        TNuR Beta = 0;
    };

    explicit TparamsFrm(QWidget* parent = nullptr);
    ~TparamsFrm() override;

    // Shows the three values in the user's number format, 15 significant digits.
    void SetParameters(const TParameters& values);
    // Reads all three texts before anything is handed back, so that a text that
    // is not a number leaves every parameter as it was. Raises EConvertError
    // naming the first text that does not convert.
    TParameters Parameters() const;

    TNuEdit eSigma{this};
    TNuEdit eRho{this};
    TNuEdit eBeta{this};
    TNuButton2 btnOk{this};
    TNuButton2 btnCancel{this};

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Marks the edits whose text does not convert; true when there are none.
    bool CheckParameters();
};

// A parameter as text in the user's number format: the general format with 15
// significant digits (8/3 reads 2.66666666666667, or 2,66666666666667 where the
// decimal separator is a comma).
QString ParameterToText(TNuR value);
// The inverse, in the user's number format; group separators are refused so that
// "2.5" is never read as 25 where "." groups thousands. Raises EConvertError
// "'<text>' is not a valid floating point value".
TNuR TextToParameter(const QString& text);
// Why `text` is no value for the parameter called `name`, and what it takes
// instead; empty when TextToParameter reads it.
QString ParameterTextError(const QString& name, const QString& text);

// The initial point as the input box shows it: "(1, 1, 1)".
QString InitialPointToText(const TNuRArray& point);
// Reads an initial point typed as "x, y, z", with or without one pair of round
// brackets, items separated by commas or blanks and numbers always written with
// "." whatever the locale. Returns false for anything else (the caller shows
// kInvalidCoordinates), leaving `point` unchanged.
bool TextToInitialPoint(const QString& text, TNuRArray& point);
inline constexpr const char* kInvalidCoordinates = "Invalid coordinates.";
// Empty when TextToInitialPoint reads `text`; otherwise kInvalidCoordinates
// followed by what is wrong and the form expected, "(x, y, z)".
QString InitialPointTextError(const QString& text);
