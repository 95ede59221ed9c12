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
