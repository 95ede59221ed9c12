// Renders the self-drawn controls and the dialogs built from them into PNG
// files, so that their look can be checked by eye.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <QLineEdit>
#include <QTabWidget>

#include "controls/ColorContainer.h"
#include "controls/HSVMaps.h"
#include "controls/HueSelector.h"
#include "controls/NuButton2.h"
#include "controls/SaturationSelector.h"
#include "controls/ValueSelector.h"
#include "controls/ColorSelectorDialog.h"
#include "controls/NuEdit.h"
#ifdef VORTIQ_HAVE_DIALOGS
#include "dialogs/ParametersDialog.h"
#endif

namespace {

// Output directory set by main from its first argument; every Save writes its file here.
QDir g_out;

// Only warns when the window is not exposed or not active, so the pictures are still taken on a
// slow window system.
void ShowActive(QWidget& form)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("window not exposed");
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("window not active");
}

// Waits until `ready` holds, so that the picture shows the state it is meant to.
template <typename Condition>
void WaitFor(Condition ready)
{
    // qWaitFor polls the condition for up to 3000 ms, handling events meanwhile; on a timeout the
    // caller saves the picture anyway.
    if (!QTest::qWaitFor(ready, 3000))
        qWarning("the state to be pictured did not come about");
}

void Save(QWidget& widget, const QString& name)
{
    // grab renders the widget and its children off screen; for example the name "nuedit" becomes
    // nuedit.png in g_out.
    widget.grab().save(g_out.filePath(name + QStringLiteral(".png")));
}

// Returns a top-level widget with a black background, the given size and an 11-pixel font; each
// caller holds it in a unique_ptr.
QWidget* BlackForm(int w, int h)
{
    auto* form = new QWidget;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setStyleSheet(QStringLiteral("background: black"));
    form->resize(w, h);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(11);
    form->setFont(f);
    return form;
}

void Edits()
{
    std::unique_ptr<QWidget> form(BlackForm(334, 200));
    // The edits are declared after the unique_ptr, so they are destroyed before the form. This
    // keeps the form from deleting its children, which live on the stack.
    TNuEdit normal(form.get()), focused(form.get()), readOnly(form.get()), disabled(form.get()), longText(form.get());
    int y = 8;
    // The edits are 33 pixels tall and stacked 39 apart, at y = 8, 47, 86, 125 and 164, so the
    // last one ends at 197 inside the 200-pixel form.
    for (TNuEdit* e : {&normal, &focused, &readOnly, &disabled, &longText}) {
        e->setGeometry(8, y, 318, 33);
        y += 39;
    }
    normal.SetCaption(QStringLiteral("σ"));
    normal.SetText(QStringLiteral("10"));
    focused.SetCaption(QStringLiteral("ρ"));
    focused.SetTabStop(true);
    focused.SetText(QStringLiteral("x ≤ α⋅β + 28"));
    readOnly.SetCaption(QStringLiteral("read-only"));
    readOnly.SetText(QStringLiteral("2.66666666666667"));
    readOnly.SetReadOnly(true);
    disabled.SetCaption(QStringLiteral("off"));
    disabled.SetText(QStringLiteral("disabled"));
    disabled.SetEnabled(false);
    longText.SetCaption(QStringLiteral("β"));
    longText.SetText(QStringLiteral("a rather long text that does not fit into the box, scrolled to its end"));
    ShowActive(*form);
    // Focus and selections are set only after the window is active, because focus only reaches a
    // widget in the active window.
    focused.setFocus();
    focused.SetSelection(5, 8);
    // A position past the text is cut back to its end, so the long text shows its end.
    longText.SetSelection(80, 80);
    WaitFor([&] { return focused.hasFocus(); });
    Save(*form, QStringLiteral("nuedit"));
}

void Buttons()
{
    std::unique_ptr<QWidget> form(BlackForm(410, 120));
    TNuButton2 normal(form.get()), hovered(form.get()), down(form.get()), plain(form.get()), disabled(form.get()),
        focused(form.get());
    normal.SetCaption(QStringLiteral("OK"));
    hovered.SetCaption(QStringLiteral("Hovered"));
    down.SetCaption(QStringLiteral("Down"));
    down.SetDown(true);
    plain.SetCaption(QStringLiteral("Cancel"));
    // An indent of 0 draws the button without its cut corner.
    plain.SetIndentSize(0);
    disabled.SetCaption(QStringLiteral("Disabled"));
    disabled.SetEnabled(false);
    focused.SetCaption(QStringLiteral("Focused"));
    // The six buttons form two rows at y = 4 and 60, in columns at x = 4, 138 and 272.
    normal.move(4, 4);
    hovered.move(138, 4);
    down.move(272, 4);
    plain.move(4, 60);
    disabled.move(138, 60);
    focused.move(272, 60);
    ShowActive(*form);
    focused.setFocus();
    // Moving the real cursor and also sending a synthetic move gives the hover state whatever
    // order the window system's enter events come in; WaitFor then checks hover and focus before
    // saving.
    QCursor::setPos(hovered.mapToGlobal(QPoint(90, 30)));
    QTest::mouseMove(&hovered, QPoint(90, 30));
    WaitFor([&] { return hovered.Hovered() && focused.hasFocus(); });
    Save(*form, QStringLiteral("nubutton2"));
}

void ColourDialog()
{
    TclrDlg dlg;
    dlg.ShowColor(0x3080E0);
    ShowActive(dlg);
    // Names for the pages in tab order; page i is saved as "colour-" plus names[i].
    const QString names[] = {QStringLiteral("svmap"), QStringLiteral("hsmap"), QStringLiteral("sliders"),
                             QStringLiteral("coords"), QStringLiteral("named"), QStringLiteral("picker")};
    for (int page = 0; page < dlg.PageControl1->count(); ++page) {
        dlg.PageControl1->setCurrentIndex(page);
        // Page 3 is pictured with the focus in eHue, and page 4 with text in its filter field.
        if (page == 3)
            dlg.eHue->setFocus();
        if (page == 4)
            dlg.eNamedColorFilter->setText(QStringLiteral("blue"));
        WaitFor([&] { return dlg.PageControl1->currentWidget()->isVisible() && (page != 3 || dlg.eHue->hasFocus()); });
        Save(dlg, QStringLiteral("colour-") + names[page]);
    }
    // 420 by 260 is smaller than the pages shown above.
    dlg.resize(420, 260);
    // The pages come back once the resize timer has fired.
    WaitFor([&] { return !dlg.ResizeTimer.isActive() && dlg.PageControl1->isVisible(); });
    Save(dlg, QStringLiteral("colour-small"));

    // Pictures the single colour controls on their own form, each set to hue 200.
    std::unique_ptr<QWidget> form(BlackForm(260, 140));
    TColorContainer normal(form.get());
    normal.setGeometry(8, 8, 160, 30);
    normal.SetStyle(ccsNormal);
    normal.SetColor(0x3080E0);
    THueSelector hue(form.get());
    hue.setGeometry(8, 46, 240, 20);
    hue.SetHue(200);
    TSVColorMap sv(form.get());
    sv.setGeometry(8, 72, 120, 60);
    sv.SetHSV({200, 0.6, 0.4});
    THSColorMap hs(form.get());
    hs.setGeometry(136, 72, 116, 60);
    hs.SetHSV({200, 0.6, 0.9});
    ShowActive(*form);
    Save(*form, QStringLiteral("pickers"));
}

#ifdef VORTIQ_HAVE_DIALOGS
void ParamsDialog()
{
    TparamsFrm frm;
    // The parameters are given as 10, 28 and 8/3, the last computed in long double.
    frm.SetParameters({10, 28, 8.0L / 3});
    ShowActive(frm);
    frm.eSigma.setFocus();
    // The picture shows btnOk hovered while eSigma holds the focus, two states at once.
    QCursor::setPos(frm.btnOk.mapToGlobal(QPoint(30, 30)));
    QTest::mouseMove(&frm.btnOk, QPoint(30, 30));
    WaitFor([&] { return frm.btnOk.Hovered() && frm.eSigma.hasFocus(); });
    Save(frm, QStringLiteral("params"));
}
#endif

}  // namespace

// QApplication is created before the argument check. Without an output directory the program exits
// with 2; otherwise mkpath creates the directory if needed and each picture set runs in turn.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: controls_screenshots OUTPUT_DIR\n");
        return 2;
    }
    g_out = QDir(QString::fromLocal8Bit(argv[1]));
    g_out.mkpath(QStringLiteral("."));
    Edits();
    Buttons();
    ColourDialog();
#ifdef VORTIQ_HAVE_DIALOGS
    ParamsDialog();
#endif
    return 0;
}
