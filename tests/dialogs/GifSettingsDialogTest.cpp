/*
 * Drives the GIF recording settings form through Qt Test as a user would, with keystrokes, Alt
 * accelerators, mouse clicks and the OK button. The tests check the layout, the initial values,
 * which controls are enabled and what the form hands back. The GifSettingsForm fixture swaps in an
 * error reporter that collects messages in Errors, restores the previous one afterwards, and shows
 * and activates its form so that focus and accelerators work. Colour dialogs the form opens are
 * modal, so a polling timer finds and closes them from inside their own event loop. The plain TEST
 * cases build their own forms and check Settings() and ReadGIFSettings, including which exception
 * each bad field raises and the order in which fields are read.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "controls/QtHelpers.h"
#include "controls/ColorSelectorDialog.h"
#include "dialogs/GifSettingsDialog.h"

namespace {

// The form shown and active, as the user meets it; error boxes are collected
// instead of shown.
class GifSettingsForm : public testing::Test {
protected:
    void SetUp() override
    {
        // Error messages land in Errors instead of a modal box that would stop the test; the
        // previous reporter returned here is kept for TearDown.
        m_previous = SetErrorReporter([this](const QString& message) { Errors << message; });
        form.show();
        form.activateWindow();
        // The wait for activation is needed because the accelerator and focus checks only act on
        // the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Puts the earlier reporter back so later tests report errors as before.
    void TearDown() override { SetErrorReporter(m_previous); }

    // Runs `action`; a colour dialog it opens is handed to `drive`, which
    // must close it. Returns how many colour dialogs opened.
    int WithColourDialog(const std::function<void()>& action, const std::function<void(TclrDlg&)>& drive)
    {
        int opened = 0;
        // The colour dialog runs its own modal loop inside action(), so only a timer can reach it;
        // polling every 10 ms finds it once it is the active modal widget.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<TclrDlg*>(QApplication::activeModalWidget())) {
                ++opened;
                drive(*dialog);
                // A dialog left open would keep action() blocked; rejecting it ends its loop so
                // the test goes on and reports the failure.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the colour dialog was left open";
                    dialog->reject();
                }
            }
        });
        poll.start(10);
        action();
        // Gives the poll a few more ticks after action() returns, so a dialog that opens once
        // control is back in the event loop is still counted; the timer stops when poll goes out
        // of scope.
        QTest::qWait(50);
        return opened;
    }

    void SetText(QLineEdit& edit, const QString& text)
    {
        // Replaces the whole text the way a paste does: insert() validates the result, so a text
        // the edit's validator rejects leaves the old content in place, which the digit checks
        // rely on.
        edit.selectAll();
        edit.insert(text);
    }

    // A member, so each test gets a new form, built before SetUp and destroyed after TearDown.
    TGIFfrm form;
    // Every message reported while the fixture is active, in order.
    QStringList Errors;

private:
    TErrorReporter m_previous;
};

TEST_F(GifSettingsForm, ControlsSitInTheirPlacesWithTheirCaptionsAndInitialValues)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("GIF recording settings"));
    EXPECT_EQ(form.size(), QSize(457, 586));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());

    // Each row names a control, the widget it must be parented to, its geometry in that parent's
    // coordinates and its starting text; an & marks the accelerator letter and stays in the
    // expected text.
    const struct {
        QWidget& widget;
        QWidget& parent;
        QRect place;
        const char* text;  // caption or initial text; empty for none
    } controls[] = {
        {form.GroupBox1, form, {8, 8, 241, 197}, "Output settings"},
        {form.eWidth, form.GroupBox1, {16, 40, 89, 21}, "512"},
        {form.eHeight, form.GroupBox1, {128, 40, 89, 21}, "512"},
        {form.eDelay, form.GroupBox1, {16, 88, 89, 21}, "3"},
        {form.eNumRots, form.GroupBox1, {128, 88, 89, 21}, "1"},
        {form.cbChangedAreasOnly, form.GroupBox1, {16, 120, 201, 17}, "Store changed areas &only"},
        {form.cbRefinePalette, form.GroupBox1, {16, 143, 217, 17}, "Re&fine palette (closer colours)"},
        {form.cbOutputFormat, form.GroupBox1, {72, 168, 145, 21}, ""},
        {form.GroupBox2, form, {8, 220, 245, 329}, "Content settings"},
        {form.cbBall, form.GroupBox2, {16, 24, 201, 17}, "Show &ball"},
        {form.ccBallColour, form.GroupBox2, {89, 48, 120, 21}, ""},
        {form.eBallSize, form.GroupBox2, {88, 75, 121, 21}, "1"},
        {form.eBallSpeed, form.GroupBox2, {88, 103, 121, 21}, "10"},
        {form.eInitialFrame, form.GroupBox2, {88, 131, 121, 21}, "0"},
        {form.cbAutoRotate, form.GroupBox2, {16, 168, 201, 17}, "Auto &rotate"},
        {form.eRotSpeed, form.GroupBox2, {88, 191, 121, 21}, "10"},
        {form.cbColouredLines, form.GroupBox2, {16, 232, 201, 17}, "Colo&ured lines"},
        {form.cbThickLines, form.GroupBox2, {16, 255, 201, 17}, "&Thick lines"},
        {form.cbLight, form.GroupBox2, {16, 278, 201, 17}, "&Light"},
        {form.cbAxes, form.GroupBox2, {16, 301, 201, 17}, "&Axes"},
        {form.gbDrawn, form, {260, 8, 189, 113}, "Drawn"},
        {form.cbRecordedView, form.gbDrawn, {72, 24, 105, 21}, ""},
        {form.eDensityPoints, form.gbDrawn, {16, 80, 161, 21}, "1000000"},
        {form.btnOk, form, {97, 555, 75, 25}, "Create GIF"},
        {form.btnCancel, form, {178, 555, 75, 25}, "Cancel"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.widget.metaObject()->className() + std::string(" ") + c.text);
        EXPECT_EQ(c.widget.parentWidget(), &c.parent);
        EXPECT_EQ(c.widget.geometry(), c.place);
        QString text;
        // Only line edits, buttons (check boxes included) and group boxes yield a text; for any
        // other widget, such as the combo boxes and the colour box, text stays empty and so must
        // the expected caption.
        if (auto* edit = qobject_cast<QLineEdit*>(&c.widget))
            text = edit->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(&c.widget))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(&c.widget))
            text = group->title();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }

    const struct {
        QLabel& label;
        QPoint place;
        const char* caption;
    } labels[] = {{form.Label1, {32, 51}, "&Colour:"},
                  {form.Label2, {32, 79}, "&Size:"},
                  {form.Label3, {32, 107}, "S&peed:"},
                  {form.Label4, {32, 135}, "Be&gin at:"},
                  {form.Label5, {32, 195}, "Spe&ed:"}};
    for (const auto& l : labels) {
        // Only the top-left position of each label is compared, not its size.
        EXPECT_EQ(l.label.pos(), l.place) << l.caption;
        EXPECT_EQ(l.label.text(), QString::fromUtf8(l.caption));
    }

    const struct {
        bool checked;
        QCheckBox& box;
    } checks[] = {{true, form.cbBall},        {true, form.cbAutoRotate}, {true, form.cbColouredLines},
                  {false, form.cbThickLines}, {false, form.cbLight},     {true, form.cbAxes},
                  {false, form.cbChangedAreasOnly}, {false, form.cbRefinePalette}};
    for (const auto& c : checks)
        EXPECT_EQ(c.box.isChecked(), c.checked) << c.box.text().toStdString();
    // The starting ball colour; the colour-box test relies on Cancel leaving exactly this value.
    EXPECT_EQ(form.ccBallColour.Color(), TColor{0x0000FF});
    // btnOk is the default button, so Enter in the form can press it while it is enabled; the
    // colour-box test depends on this.
    EXPECT_TRUE(form.btnOk.isDefault());
    EXPECT_TRUE(form.btnOk.isEnabled());
    EXPECT_EQ(form.cbOutputFormat.currentText(), QStringLiteral("GIF animation"));
    EXPECT_EQ(form.Settings().Output, TRecordingOutput::Gif);
    EXPECT_EQ(form.cbRecordedView.currentText(), QStringLiteral("Curve"));
    // The points edit is enabled only while Density is the recorded view, and Curve is the initial
    // one.
    EXPECT_FALSE(form.eDensityPoints.isEnabled());
    EXPECT_EQ(form.Settings().View, TRecordedView::Curve);
}

// The output is chosen before recording: OK names it, the GIF-only options
// are off limits for the others, and the choice is read back and shown again.
TEST_F(GifSettingsForm, TheOutputChoiceNamesCreateAndDisablesTheGifOnlyOptions)
{
    const struct {
        const char* item;
        TRecordingOutput output;
        const char* create;
    } cases[] = {
        {"MP4 video (H.264)", TRecordingOutput::Mp4, "Create MP4"},
        {"WebM video (VP9)", TRecordingOutput::WebM, "Create WebM"},
        {"PNG frames", TRecordingOutput::PngFrames, "Create frames"},
        {"GIF animation", TRecordingOutput::Gif, "Create GIF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Chosen with the keyboard, as the accelerator leads there.
        QTest::keyClick(&form, Qt::Key_M, Qt::AltModifier);
        // Alt+M must move focus into the combo box, or the arrow keys below would go elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), &form.cbOutputFormat);
        // The two loops reach the wanted item from either side: Down stops at a match or at the
        // last item, and if the item lay above, the Up loop then walks back to it, stopping at a
        // match or at the first item.
        while (form.cbOutputFormat.currentText() != QString::fromLatin1(c.item) &&
               form.cbOutputFormat.currentIndex() + 1 < form.cbOutputFormat.count())
            QTest::keyClick(&form.cbOutputFormat, Qt::Key_Down);
        while (form.cbOutputFormat.currentText() != QString::fromLatin1(c.item) && form.cbOutputFormat.currentIndex() > 0)
            QTest::keyClick(&form.cbOutputFormat, Qt::Key_Up);
        ASSERT_EQ(form.cbOutputFormat.currentText(), QString::fromLatin1(c.item));
        EXPECT_EQ(form.btnOk.text(), QString::fromLatin1(c.create));
        const bool gif = c.output == TRecordingOutput::Gif;
        EXPECT_EQ(form.cbChangedAreasOnly.isEnabled(), gif);
        EXPECT_EQ(form.cbRefinePalette.isEnabled(), gif);
        EXPECT_EQ(form.Settings().Output, c.output);

        // A separate form checks the other direction: ShowOutput must select the item and also
        // update the OK caption and the GIF-only option, not just the combo box.
        TGIFfrm shown;
        TGIFSettings settings;
        settings.Output = c.output;
        shown.ShowOutput(settings);
        EXPECT_EQ(shown.cbOutputFormat.currentText(), QString::fromLatin1(c.item));
        EXPECT_EQ(shown.btnOk.text(), QString::fromLatin1(c.create));
        EXPECT_EQ(shown.cbRefinePalette.isEnabled(), gif);
    }
}

TEST_F(GifSettingsForm, AltAcceleratorsReachTheirControls)
{
    const struct {
        Qt::Key key;
        QWidget& target;
    } cases[] = {
        {Qt::Key_W, form.eWidth},       {Qt::Key_H, form.eHeight},         {Qt::Key_D, form.eDelay},
        {Qt::Key_N, form.eNumRots},     {Qt::Key_C, form.ccBallColour},    {Qt::Key_S, form.eBallSize},
        {Qt::Key_P, form.eBallSpeed},   {Qt::Key_G, form.eInitialFrame},   {Qt::Key_E, form.eRotSpeed},
        {Qt::Key_B, form.cbBall},       {Qt::Key_R, form.cbAutoRotate},    {Qt::Key_U, form.cbColouredLines},
        {Qt::Key_T, form.cbThickLines}, {Qt::Key_L, form.cbLight},         {Qt::Key_A, form.cbAxes},
        {Qt::Key_O, form.cbChangedAreasOnly}, {Qt::Key_F, form.cbRefinePalette}, {Qt::Key_M, form.cbOutputFormat},
        {Qt::Key_V, form.cbRecordedView},
    };
    for (const auto& c : cases) {
        // Focus is parked on Cancel before each key, so a control that already had focus cannot
        // pass by chance.
        form.btnCancel.setFocus();
        QTest::keyClick(&form, c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), &c.target) << "Alt+" << QKeySequence(c.key).toString().toStdString();
    }
    // An accelerator of a check box also toggles it, by a click that holds
    // the box down for a moment: the clicks above are over first.
    const auto released = [&] {
        for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
            if (button->isDown())
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(released, 5000));
    // Read only after the earlier accelerator clicks have settled, so the change seen below comes
    // from this Alt+B alone.
    const bool ball = form.cbBall.isChecked();
    QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
    // The toggle happens when the animated click releases, hence the wait of up to a second
    // instead of an immediate check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.cbBall.isChecked() != ball; }, 1000));
}

TEST_F(GifSettingsForm, NumberEditsTakeDigitsOnlyWhileRotationsTakeAnyText)
{
    // The typed string mixes a letter, a decimal point, a minus, a space, an e and a comma among
    // the digits 1, 2 and 3; each non-digit keystroke must be dropped on its own, leaving 123.
    const QString typed = QStringLiteral("1a2.-3 e,");
    for (QLineEdit* edit : {&form.eWidth, &form.eHeight, &form.eDelay, &form.eBallSize, &form.eBallSpeed,
                            &form.eInitialFrame, &form.eRotSpeed}) {
        edit->clear();
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(edit->text(), QStringLiteral("123"));
        // A paste that is not all digits is refused as a whole.
        SetText(*edit, QStringLiteral("4x"));
        EXPECT_EQ(edit->text(), QStringLiteral("123"));
    }
    // The number of rotations takes the text unchanged; whether it is a number is decided only
    // when the settings are read.
    form.eNumRots.clear();
    QTest::keyClicks(&form.eNumRots, typed);
    EXPECT_EQ(form.eNumRots.text(), typed);
}

TEST_F(GifSettingsForm, CreateIsEnabledWhileTheBallOrTheRotationIsChecked)
{
    // The cases run in sequence on the same form, each clicking only the boxes that differ from
    // the current state; the last one checks that OK becomes enabled again after both boxes were
    // clear.
    const struct {
        bool ball, rotate, enabled;
    } cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {false, false, false},
                 {true, false, true}};
    for (const auto& c : cases) {
        // Clicked on the box itself: the wide check boxes react only to their box and caption.
        if (form.cbBall.isChecked() != c.ball)
            QTest::mouseClick(&form.cbBall, Qt::LeftButton, {}, QPoint(6, 8));
        if (form.cbAutoRotate.isChecked() != c.rotate)
            QTest::mouseClick(&form.cbAutoRotate, Qt::LeftButton, {}, QPoint(6, 8));
        ASSERT_EQ(form.cbBall.isChecked(), c.ball);
        ASSERT_EQ(form.cbAutoRotate.isChecked(), c.rotate);
        // OK is enabled when either box is checked and disabled only when both are clear.
        EXPECT_EQ(form.btnOk.isEnabled(), c.enabled) << c.ball << c.rotate;
    }
    // Filling the form applies the same rule.
    TSceneState content;
    content.Ball = false;
    content.AutoRotate = false;
    // ShowContent sets both boxes without any click, so the enabling must follow the state that
    // was set, not just user clicks.
    form.ShowContent(content);
    EXPECT_FALSE(form.btnOk.isEnabled());
}

TEST_F(GifSettingsForm, ColourBoxOpensTheColourDialogBySpaceClickAndEnterOnlyWhileCreateIsDisabled)
{
    const TColor chosen = 0x12AB34;
    // choose confirms a fixed colour, while cancel first shows a different colour and then
    // cancels, so a Cancel that applied the shown colour would be caught.
    const auto choose = [&](TclrDlg& dialog) {
        dialog.ShowColor(chosen);
        dialog.btnOK->click();
    };
    const auto cancel = [&](TclrDlg& dialog) {
        dialog.ShowColor(0x000000);
        dialog.btnCancel->click();
    };

    form.ccBallColour.setFocus();
    // With the focus on the colour box, Space opens the dialog exactly once.
    EXPECT_EQ(WithColourDialog([&] { QTest::keyClick(&form.ccBallColour, Qt::Key_Space); }, cancel), 1);
    EXPECT_EQ(form.ccBallColour.Color(), TColor{0x0000FF}) << "Cancel keeps the colour";

    form.btnCancel.setFocus();
    // The click comes while focus is on Cancel, so the check below also proves that clicking moves
    // the focus to the box.
    EXPECT_EQ(WithColourDialog([&] { QTest::mouseClick(&form.ccBallColour, Qt::LeftButton); }, choose), 1);
    EXPECT_EQ(form.ccBallColour.Color(), chosen);
    EXPECT_EQ(form.focusWidget(), &form.ccBallColour) << "a click gives the box the focus";

    form.cbBall.setChecked(false);
    form.cbAutoRotate.setChecked(false);
    // With both boxes clear, OK is disabled, so Enter reaches the colour box and opens the dialog
    // instead of closing the form.
    EXPECT_EQ(WithColourDialog([&] { QTest::keyClick(&form.ccBallColour, Qt::Key_Return); }, cancel), 1);
    EXPECT_TRUE(form.isVisible());
    // Any other key opens nothing, so the count must stay 0.
    EXPECT_EQ(WithColourDialog([&] { QTest::keyClick(&form.ccBallColour, Qt::Key_X); }, cancel), 0);

    // With "Create GIF" enabled, Enter presses it instead.
    form.cbBall.setChecked(true);
    EXPECT_EQ(WithColourDialog(
                  [&] {
                      // Enter now presses the default OK button, which closes the form, so no
                      // colour dialog opens; the wait allows up to two seconds for the form to
                      // hide before its visibility is checked.
                      QTest::keyClick(&form.ccBallColour, Qt::Key_Return);
                      (void)QTest::qWaitFor([&] { return !form.isVisible(); }, 2000);
                  },
                  cancel),
              0);
    EXPECT_FALSE(form.isVisible());
    // The form records mrOk as its result, and since every value was valid, no error was reported.
    EXPECT_EQ(form.result(), ModalResults::mrOk);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(GifSettingsForm, TabGoesFromShowBallToTheColourBox)
{
    form.cbBall.setFocus();
    QTest::keyClick(&form.cbBall, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &form.ccBallColour);
    // The colour box passes Tab on to the ball size edit rather than keeping the focus.
    QTest::keyClick(&form.ccBallColour, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &form.eBallSize);
}

TEST_F(GifSettingsForm, SettingsThatCannotBeRecordedAreRefusedWithTheReasonAndTheFormStaysOpen)
{
    // Each row sets one field on a new form. With a message, OK must report exactly that error
    // once, keep the form open and put the focus on the offending edit; without one, OK must close
    // the form with mrOk.
    const struct {
        QLineEdit TGIFfrm::*field;
        const char* text;
        const char* message;  // none: the form closes with OK
    } cases[] = {
        {&TGIFfrm::eWidth, "0", "The width must lie between 1 and 65535 pixels."},
        {&TGIFfrm::eWidth, "65536", "The width must lie between 1 and 65535 pixels."},
        {&TGIFfrm::eHeight, "0", "The height must lie between 1 and 65535 pixels."},
        {&TGIFfrm::eDelay, "65536", "The delay must lie between 0 and 65535 hundredths of a second."},
        {&TGIFfrm::eRotSpeed, "0", "The rotation speed must be at least 1."},
        {&TGIFfrm::eNumRots, "0", "rotations"},
        {&TGIFfrm::eNumRots, "-1", "rotations"},
        {&TGIFfrm::eNumRots, "0.0001", "rotations"},  // 0.036 frames
        {&TGIFfrm::eNumRots, "1e9", "rotations"},     // beyond 2^31 − 1 frames
        {&TGIFfrm::eNumRots, "nan", "rotations"},
        {&TGIFfrm::eDelay, "65535", nullptr},
        {&TGIFfrm::eWidth, "1", nullptr},
        {&TGIFfrm::eNumRots, "0.0002", nullptr},  // 0.072 × 10 = 0.72: one frame
        // Not a number: the reader reports it after OK.
        {&TGIFfrm::eNumRots, "abc", nullptr},
        {&TGIFfrm::eWidth, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new form for each case keeps one case's bad value from affecting the next.
        TGIFfrm fresh;
        fresh.eRotSpeed.setText(QStringLiteral("1"));  // 3600 frames a turn
        QLineEdit& edit = fresh.*c.field;
        SetText(edit, QString::fromUtf8(c.text));
        fresh.show();
        fresh.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
        Errors.clear();
        fresh.btnOk.click();
        if (c.message) {
            ASSERT_EQ(Errors.size(), 1);
            EXPECT_TRUE(Errors[0].contains(QString::fromUtf8(c.message))) << Errors[0].toStdString();
            EXPECT_TRUE(fresh.isVisible());
            // Focus moves back to the edit whose value was refused, so the user can correct it at
            // once.
            EXPECT_EQ(QApplication::focusWidget(), &edit);
        } else {
            EXPECT_TRUE(Errors.isEmpty());
            EXPECT_FALSE(fresh.isVisible());
            EXPECT_EQ(fresh.result(), ModalResults::mrOk);
        }
    }
}

// The density's points per frame: the edit is for the density only, a count
// outside 1…10^9 is refused naming the range with the form kept open, and
// the density needs the camera's turn.
TEST_F(GifSettingsForm, DensityPointsPerFrameOutsideTheirRangeAreRefusedAndTheFormStaysOpen)
{
    // taken is the DensityPoints value that Settings() must return once OK is accepted; refused
    // rows leave it unused.
    const struct {
        const char* points;
        bool rotate;
        const char* message;  // none: the form closes with OK
        std::int64_t taken;
    } cases[] = {
        {"0", true, "The points per frame must lie between 1 and 1000000000.", 0},
        {"1000000001", true, "The points per frame must lie between 1 and 1000000000.", 0},
        {"99999999999999999999999", true, "The points per frame must lie between 1 and 1000000000.", 0},
        {"", true, "The points per frame must lie between 1 and 1000000000.", 0},
        {"1", true, nullptr, 1},
        {"1000000000", true, nullptr, 1'000'000'000},
        {"5000", false, "The density is recorded while the camera turns: check Auto rotate.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        TGIFfrm fresh;
        // One Down from the initial Curve selects Density, which is what enables the points edit.
        QTest::keyClick(&fresh.cbRecordedView, Qt::Key_Down);  // to "Density"
        ASSERT_EQ(fresh.cbRecordedView.currentText(), QStringLiteral("Density"));
        ASSERT_TRUE(fresh.eDensityPoints.isEnabled());
        SetText(fresh.eDensityPoints, QString::fromLatin1(c.points));
        fresh.cbAutoRotate.setChecked(c.rotate);  // the ball stays checked: OK can be pressed
        fresh.show();
        fresh.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
        Errors.clear();
        fresh.btnOk.click();
        if (c.message) {
            ASSERT_EQ(Errors.size(), 1);
            EXPECT_EQ(Errors[0], QString::fromUtf8(c.message));
            EXPECT_TRUE(fresh.isVisible());
            // Focus goes to the control the user must change: the points edit for a count out of
            // range, the Auto rotate box when the camera does not turn.
            EXPECT_EQ(QApplication::focusWidget(),
                      c.rotate ? static_cast<QWidget*>(&fresh.eDensityPoints) : &fresh.cbAutoRotate);
        } else {
            EXPECT_TRUE(Errors.isEmpty());
            EXPECT_FALSE(fresh.isVisible());
            const TGIFSettings taken = fresh.Settings();
            EXPECT_EQ(taken.View, TRecordedView::Density);
            EXPECT_EQ(taken.DensityPoints, c.taken);
        }
    }
    // With the curve the points mean nothing: a 0 left in the disabled edit is not refused.
    TGIFfrm curve;
    // This form stays on Curve, so its points edit is disabled and its text is ignored on OK.
    SetText(curve.eDensityPoints, QStringLiteral("0"));
    curve.show();
    Errors.clear();
    curve.btnOk.click();
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_FALSE(curve.isVisible());

    // Shown again as they were taken.
    TGIFSettings settings;
    settings.View = TRecordedView::Density;
    settings.DensityPoints = 2'500'000;
    TGIFfrm shown;
    // ShowOutput must select Density, put the count back as plain digits and enable the edit, just
    // as choosing Density by hand does.
    shown.ShowOutput(settings);
    EXPECT_EQ(shown.cbRecordedView.currentText(), QStringLiteral("Density"));
    EXPECT_EQ(shown.eDensityPoints.text(), QStringLiteral("2500000"));
    EXPECT_TRUE(shown.eDensityPoints.isEnabled());
}

TEST(GifSettings, ContentShownIsReadBackAndTextsThatAreNoNumbersRaiseTheConversionMessage)
{
    TGIFfrm form;
    TSceneState content;
    content.Ball = false;
    content.BallColour = 0x00FF80;
    content.BallSize = 3;
    content.BallSpeed = 25;
    content.FrameIndex = 123456;
    content.AutoRotate = true;
    content.RotSpeed = 7;
    content.ColouredLines = false;
    content.ThickLines = true;
    content.Light = true;
    content.Axes = false;
    // ShowContent fills the content group from a scene state, and Settings() must give each field
    // back unchanged in Scene, alongside the output fields read from their own edits and boxes.
    form.ShowContent(content);
    form.eNumRots.setText(QStringLiteral("1.5"));
    // The two GIF-only options start clear and are read from their check boxes on each Settings()
    // call.
    EXPECT_FALSE(form.Settings().ChangedAreasOnly);
    EXPECT_FALSE(form.Settings().RefinePalette);
    form.cbChangedAreasOnly.setChecked(true);
    form.cbRefinePalette.setChecked(true);
    const TGIFSettings read = form.Settings();
    EXPECT_TRUE(read.ChangedAreasOnly);
    EXPECT_TRUE(read.RefinePalette);
    EXPECT_EQ(read.Scene.Ball, content.Ball);
    EXPECT_EQ(read.Scene.BallColour, content.BallColour);
    EXPECT_EQ(read.Scene.BallSize, 3);
    EXPECT_EQ(read.Scene.BallSpeed, 25);
    EXPECT_EQ(read.Scene.FrameIndex, 123456);
    EXPECT_EQ(read.Scene.AutoRotate, true);
    EXPECT_EQ(read.Scene.RotSpeed, 7);
    EXPECT_EQ(read.Scene.ColouredLines, false);
    EXPECT_EQ(read.Scene.ThickLines, true);
    EXPECT_EQ(read.Scene.Light, true);
    EXPECT_EQ(read.Scene.Axes, false);
    EXPECT_EQ(read.Turns, 1.5L);
    // Width, height and delay keep the form's initial values of 512, 512 and 3.
    EXPECT_EQ(read.Width, 512);
    EXPECT_EQ(read.Height, 512);
    EXPECT_EQ(read.Delay, 3);

    // The first field that fails, in the order the fields are taken over.
    const struct {
        // A bad value is paired with another field emptied; the message must name the first one,
        // which shows that eBallSize is read before eRotSpeed, eInitialFrame before eWidth, and
        // eNumRots before eHeight and eDelay.
        QLineEdit TGIFfrm::*field;
        const char* text;
        const char* message;
        QLineEdit TGIFfrm::*later;  // fails too, but later in the order
    } cases[] = {
        {&TGIFfrm::eBallSize, "", "'''' is not a valid integer value", &TGIFfrm::eRotSpeed},
        {&TGIFfrm::eInitialFrame, "2147483648", "''2147483648'' is not a valid integer value", &TGIFfrm::eWidth},
        {&TGIFfrm::eNumRots, "1,5", "'1,5' is not a valid floating point value", &TGIFfrm::eHeight},
        {&TGIFfrm::eNumRots, "", "'' is not a valid floating point value", &TGIFfrm::eDelay},
        {&TGIFfrm::eDelay, "99999999999", "''99999999999'' is not a valid integer value", nullptr},
    };
    for (const auto& c : cases) {
        TGIFfrm bad;
        (bad.*c.field).setText(QString::fromUtf8(c.text));
        // A null later leaves every other field valid, so the delay's own message is tested alone;
        // 2147483648, one past the largest 32-bit int, fails as an integer conversion.
        if (c.later)
            (bad.*c.later).setText(QString());
        try {
            (void)bad.Settings();
            ADD_FAILURE() << c.text << " was read";
        } catch (const EConvertError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(GifSettingsPlan, FrameCountsComeFromTheTurnsAndSpeedTypedInTheUsersNumberFormat)
{
    // frames is turns × 3600 ÷ speed, rounded half to even: 1 × 3600 ÷ 10 = 360, 1.5 × 3600 ÷ 7 ≈
    // 771.4 gives 771, and 0.5 × 3600 ÷ 1000 = 1.8 gives 2, while 2.5 and 4.5 round to the even 2
    // and 4.
    const struct {
        const char* locale;
        const char* turns;
        const char* speed;
        int frames;
    } cases[] = {
        {"C", "1", "10", 360},        {"C", "1.5", "7", 771},      {"C", "0.5", "1000", 2},
        {"C", "0.5", "720", 2},       // 2.5 to even
        {"C", "1.5", "1200", 4},      // 4.5 to even
        {"de_DE", "1,5", "7", 771},
    };
    // The default locale is global state, so it is saved here and restored after the loop, letting
    // later tests read numbers as before.
    const QLocale saved;
    for (const auto& c : cases) {
        // Under de_DE the comma is the decimal separator, so 1,5 reads as 1.5 and gives the same
        // 771 frames as the C case.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        TGIFfrm form;
        form.eNumRots.setText(QString::fromUtf8(c.turns));
        form.eRotSpeed.setText(QString::fromUtf8(c.speed));
        // ReadGIFSettings returns the validated settings together with the derived frame total.
        const TGIFRecordingPlan plan = ReadGIFSettings(form);
        EXPECT_EQ(plan.FrameTotal, c.frames) << c.locale << " " << c.turns << " " << c.speed;
        EXPECT_EQ(plan.Settings.Width, 512);
        EXPECT_EQ(plan.Settings.Delay, 3);
    }
    QLocale::setDefault(saved);
}

TEST(GifSettingsPlan, RefusedOrUnreadableSettingsRaiseBeforeAnythingIsHandedBack)
{
    // conversion tells which exception the row expects: EConvertError for text that is no number,
    // EInvalidArgument for a number outside its allowed range; any other exception type escapes
    // and fails the test.
    const struct {
        QLineEdit TGIFfrm::*field;
        const char* text;
        const char* message;
        bool conversion;
    } cases[] = {
        {&TGIFfrm::eRotSpeed, "0", "The rotation speed must be at least 1.", false},
        {&TGIFfrm::eWidth, "0", "The width must lie between 1 and 65535 pixels.", false},
        {&TGIFfrm::eHeight, "0", "The height must lie between 1 and 65535 pixels.", false},
        {&TGIFfrm::eDelay, "65536", "The delay must lie between 0 and 65535 hundredths of a second.", false},
        {&TGIFfrm::eNumRots, "x", "'x' is not a valid floating point value", true},
        {&TGIFfrm::eBallSpeed, "", "'''' is not a valid integer value", true},
    };
    for (const auto& c : cases) {
        // Only one field differs from the defaults, so the message can come from that field alone.
        TGIFfrm form;
        (form.*c.field).setText(QString::fromUtf8(c.text));
        try {
            (void)ReadGIFSettings(form);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const EConvertError& error) {
            EXPECT_TRUE(c.conversion);
            EXPECT_EQ(std::string(error.what()), c.message);
        } catch (const EInvalidArgument& error) {
            EXPECT_FALSE(c.conversion);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace
