#include "dialogs/ParametersDialog.h"

#include <QKeyEvent>
#include <QShowEvent>

#include "controls/ParameterText.h"
#include "controls/QtHelpers.h"

namespace {

constexpr TColor kInvalidBorderColor = 0x0000FF;  // red

QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

TparamsFrm::TparamsFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("System parameters"));
    setFixedSize(334, 181);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setFont(PixelFont(QStringLiteral("Segoe UI"), 11));

    const struct {
        TNuEdit& edit;
        const char16_t* caption;
        int top;
    } edits[] = {{eSigma, u"σ", 8}, {eRho, u"ρ", 47}, {eBeta, u"β", 86}};
    for (const auto& e : edits) {
        e.edit.setGeometry(8, e.top, 318, 33);
        e.edit.SetCaption(QString::fromUtf16(e.caption));
        e.edit.EnterMeansTab = true;
        e.edit.SetTabStop(true);
    }
    const struct {
        TNuButton2& button;
        const char* caption;
        int left;
        int result;
    } buttons[] = {{btnOk, "OK", 64, ModalResults::mrOk}, {btnCancel, "Cancel", 198, ModalResults::mrCancel}};
    for (const auto& b : buttons) {
        b.button.setGeometry(b.left, 125, 128, 48);
        b.button.SetCaption(QString::fromLatin1(b.caption));
        b.button.setFont(PixelFont(QStringLiteral("Tahoma"), 16));
        b.button.SetFontColor(Qt::white);
        b.button.ModalResult = b.result;
    }
    btnCancel.SetIndentSize(0);
    // A mark for a text that did not convert goes as soon as the text changes.
    for (TNuEdit* edit : {&eSigma, &eRho, &eBeta})
        connect(edit, &TNuEdit::OnChange, this, [edit] {
            edit->SetBorderColor(TNuEdit::kDefaultBorderColor);
            edit->setToolTip({});
        });
    setTabOrder(&eSigma, &eRho);
    setTabOrder(&eRho, &eBeta);
    setTabOrder(&eBeta, &btnOk);
    setTabOrder(&btnOk, &btnCancel);
}

TparamsFrm::~TparamsFrm() = default;

void TparamsFrm::SetParameters(const TParameters& values)
{
    eSigma.SetText(ParameterToText(values.Sigma));
    eRho.SetText(ParameterToText(values.Rho));
    eBeta.SetText(ParameterToText(values.Beta));
}

TparamsFrm::TParameters TparamsFrm::Parameters() const
{
    // Named locals, not a braced return: with the result built in place, the
    // compiler may write σ into the caller's record before ρ fails.
    const TNuR sigma = TextToParameter(eSigma.Text());
    const TNuR rho = TextToParameter(eRho.Text());
    const TNuR beta = TextToParameter(eBeta.Text());
    return {sigma, rho, beta};
}

bool TparamsFrm::CheckParameters()
{
    QStringList errors;
    TNuEdit* firstInvalid = nullptr;
    for (TNuEdit* edit : {&eSigma, &eRho, &eBeta}) {
        const QString error = ParameterTextError(edit->Caption(), edit->Text());
        if (error.isEmpty())
            continue;
        edit->SetBorderColor(kInvalidBorderColor);
        edit->setToolTip(error);
        errors << error;
        if (!firstInvalid)
            firstInvalid = edit;
    }
    if (!firstInvalid)
        return true;
    ReportError(errors.join(u'\n'));
    // No window manager gives the activation back after the error box.
    activateWindow();
    firstInvalid->setFocus(Qt::OtherFocusReason);
    firstInvalid->SelectAll();
    return false;
}

void TparamsFrm::done(int result)
{
    if (result == ModalResults::mrOk && !CheckParameters())
        return;
    QDialog::done(result);
}

void TparamsFrm::reject()
{
    done(ModalResults::mrCancel);
}

void TparamsFrm::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog by default; this one is left only through its buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TparamsFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - rect().center());
    }
    eSigma.setFocus(Qt::TabFocusReason);
}
