/*
 * Tests the integer and text input boxes of TMultiInputBox by opening each one modally and driving
 * it from a zero-delay timer that fires inside the box's own event loop. WithOpenBox finds the
 * dialog's parts by object name, hands them to a `drive` callback as a TOpenBox, and returns what
 * the box function returned. The tests cover when OK is enabled for a range, which keys the
 * integer edit accepts, a text check that refuses input and reports it through the error reporter,
 * every way out other than OK, and the box's layout.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include "controls/QtHelpers.h"
#include "dialogs/MultiInputBox.h"

namespace {

// References to the parts of the box that `open` shows; the tests use them only inside `drive`,
// while the box is up.
struct TOpenBox {
    QDialog& Form;
    QLabel& Prompt;
    QLineEdit& Edit;
    QPushButton& OK;
    QPushButton& Cancel;
    QWidget& Header;
};

// Runs `open`, which shows a box modally, and calls `drive` on the box once it
// is up. `drive` is expected to end the box; a box it leaves open is a failure
// and is cancelled so that the test goes on.
bool WithOpenBox(const std::function<bool()>& open, const std::function<void(TOpenBox&)>& drive)
{
    // Set only when every part was found and `drive` ran, so a box that never appeared or lacked a
    // part fails the test.
    bool driven = false;
    QTimer timer;
    timer.setSingleShot(true);
    // The timeout is queued, so it runs inside the modal loop that `open` enters, where the box is
    // the active modal widget.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no modal box is open";
            return;
        }
        auto* prompt = form->findChild<QLabel*>(QStringLiteral("PromptLabel"));
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
        auto* ok = form->findChild<QPushButton*>(QStringLiteral("OKButton"));
        auto* cancel = form->findChild<QPushButton*>(QStringLiteral("CancelButton"));
        auto* header = form->findChild<QWidget*>(QStringLiteral("HeaderShape"));
        // All five parts are needed; if any is missing, `drive` is skipped and only the failure is
        // recorded.
        if (prompt && edit && ok && cancel && header) {
            TOpenBox box{*form, *prompt, *edit, *ok, *cancel, *header};
            drive(box);
            driven = true;
        } else {
            ADD_FAILURE() << "the box lacks one of its parts";
        }
        // Rejecting a box that was left open lets `open` return, so the test goes on instead of
        // waiting forever.
        if (form->isVisible()) {
            ADD_FAILURE() << "the box was left open";
            form->reject();
        }
    });
    // The timer must be started before `open`, which does not return until the box closes.
    timer.start(0);
    const bool result = open();
    EXPECT_TRUE(driven);
    return result;
}

// Replaces the whole text the way a paste over a selection does: no key
// filtering, one change of the text.
void PasteOver(QLineEdit& edit, const QString& text)
{
    edit.selectAll();
    edit.insert(text);
}

}  // namespace

TEST(IntegerInputBox, OKFollowsTheRangeFromTheFirstChangeAndEnterConfirmsOnlyWhenEnabled)
{
    // Each case gives the range, the value shown first, the text pasted over it, whether OK is
    // enabled afterwards, and the value returned on confirming. For example, "007" parses to 7,
    // which lies in 1..100, so it is taken; "2147483648" is one past INT_MAX and is refused.
    const struct {
        int min, max, initial;
        const char* text;
        bool enabled;
        int confirmed;
    } cases[] = {
        {1, 100, 50, "0", false, 0},
        {1, 100, 50, "1", true, 1},
        {1, 100, 50, "100", true, 100},
        {1, 100, 50, "101", false, 0},
        {1, 100, 50, "", false, 0},
        {1, 100, 50, "007", true, 7},
        {1, 100, 50, "+5", true, 5},
        {1, 100, 50, "-", false, 0},
        {1, 100, 50, "5 ", false, 0},
        {1, 100, 50, "1e2", false, 0},
        // Maximum below minimum: the value shown first is out of range too, but
        // only a change is checked, and after one OK can never be enabled.
        {0, -1, 0, "0", false, 0},
        {0, -1, 0, "-1", false, 0},
        {INT_MIN, INT_MAX, 0, "2147483647", true, INT_MAX},
        {INT_MIN, INT_MAX, 0, "-2147483648", true, INT_MIN},
        {INT_MIN, INT_MAX, 0, "2147483648", false, 0},
        {INT_MIN, INT_MAX, 0, "-2147483649", false, 0},
        {INT_MIN, INT_MAX, 0, "99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " \"" << c.text << '"');
        // The value must stay at `initial` unless the box is confirmed.
        int value = c.initial;
        const bool confirmed = WithOpenBox(
            [&] { return TMultiInputBox::IntegerInputBox(nullptr, "Vortiq", "Number:", c.min, c.max, value); },
            [&](TOpenBox& box) {
                EXPECT_EQ(box.Edit.text(), QString::number(c.initial));
                // OK starts enabled whatever the first value is, because only a change is checked.
                EXPECT_TRUE(box.OK.isEnabled()) << "before the first change";
                PasteOver(box.Edit, QString::fromUtf8(c.text));
                EXPECT_EQ(box.OK.isEnabled(), c.enabled);
                // While OK is disabled, Return must leave the box open, so Escape ends it;
                // otherwise WithOpenBox would report the box as left open.
                QTest::keyClick(&box.Edit, Qt::Key_Return);
                if (!c.enabled) {
                    EXPECT_TRUE(box.Form.isVisible()) << "Enter must do nothing while OK is disabled";
                    QTest::keyClick(&box.Edit, Qt::Key_Escape);
                }
            });
        // Return confirms exactly when OK was enabled after the paste.
        EXPECT_EQ(confirmed, c.enabled);
        EXPECT_EQ(value, c.enabled ? c.confirmed : c.initial);
    }
}

TEST(IntegerInputBox, AValueOutsideTheRangeIsAcceptedWhileUnchanged)
{
    // 500 lies outside 1..100, but with the text unchanged OK stays enabled, so clicking it
    // confirms and returns 500.
    int value = 500;
    EXPECT_TRUE(WithOpenBox([&] { return TMultiInputBox::IntegerInputBox(nullptr, "Vortiq", "Number:", 1, 100, value); },
                            [](TOpenBox& box) { box.OK.click(); }));
    EXPECT_EQ(value, 500);
}

TEST(IntegerInputBox, OnlyDigitsCanBeTyped)
{
    int value = 10;
    const bool confirmed = WithOpenBox(
        [&] { return TMultiInputBox::IntegerInputBox(nullptr, "Vortiq", "Number:", 0, 100000, value); },
        [](TOpenBox& box) {
            // The shown value starts selected, so typing replaces it.
            QTest::keyClicks(&box.Edit, QStringLiteral("4a-2 .b,7x"));
            // The letters, minus, space, dot and comma are dropped, so "4a-2 .b,7x" becomes "427".
            EXPECT_EQ(box.Edit.text(), QStringLiteral("427"));
            // Backspace leaves "42", Home puts the cursor in front, and typing 9 gives "942",
            // which lies inside 0..100000.
            QTest::keyClick(&box.Edit, Qt::Key_Backspace);
            QTest::keyClick(&box.Edit, Qt::Key_Home);
            QTest::keyClicks(&box.Edit, QStringLiteral("9"));
            EXPECT_EQ(box.Edit.text(), QStringLiteral("942"));
            QTest::keyClick(&box.Edit, Qt::Key_Return);
        });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(value, 942);
}

TEST(TextInputBox, ReturnsTheTextAsTypedOnlyOnOK)
{
    QString value = QStringLiteral("(1, 1, 1)");
    // Leading spaces and the trailing tab and space must come back untrimmed.
    const QString typed = QStringLiteral("  (2, -3.5, 4e1)\t ");
    EXPECT_TRUE(WithOpenBox([&] { return TMultiInputBox::TextInputBox(nullptr, "Vortiq", "Point:", value); },
                            [&](TOpenBox& box) {
                                EXPECT_EQ(box.Edit.text(), QStringLiteral("(1, 1, 1)"));
                                box.Edit.selectAll();
                                box.Edit.insert(typed);
                                QTest::keyClick(&box.Edit, Qt::Key_Return);
                            }));
    EXPECT_EQ(value, typed);
}

// With a check, OK and Enter close the box only for a text the check passes;
// a refused text stays as typed, marked until it changes, and is reported.
TEST(TextInputBox, ACheckedTextIsTakenOnlyOnceItPasses)
{
    QStringList reported;
    // Messages are captured here; the earlier reporter is put back after the box closes, so later
    // tests report as before.
    const TErrorReporter previous = SetErrorReporter([&](const QString& m) { reported << m; });
    // An empty string means the text passes; any other string is the message to report.
    const auto check = [](const QString& text) {
        return text.startsWith(u'(') ? QString() : QStringLiteral("Point: '%1' lacks the \"(\".").arg(text);
    };
    QString value = QStringLiteral("(1)");
    const bool confirmed = WithOpenBox(
        [&] { return TMultiInputBox::TextInputBox(nullptr, "Vortiq", "Point:", value, check); },
        [&](TOpenBox& box) {
            PasteOver(box.Edit, QStringLiteral("2)"));
            QTest::keyClick(&box.Edit, Qt::Key_Return);
            // Focus goes to OK before the click, so the later focus check shows that a refusal
            // moves focus back to the edit.
            box.OK.setFocus();
            box.OK.click();
            EXPECT_TRUE(box.Form.isVisible());
            // Each refused attempt reports once, so Return and the OK click give two identical
            // messages.
            EXPECT_EQ(reported, QStringList(2, QStringLiteral("Point: '2)' lacks the \"(\".")));
            EXPECT_EQ(box.Edit.text(), QStringLiteral("2)"));
            EXPECT_EQ(box.Edit.toolTip(), reported.value(0));
            // The leftmost pixel at mid-height lies on the edit's frame, which must be red while
            // the text is refused.
            EXPECT_EQ(box.Edit.grab().toImage().pixelColor(0, box.Edit.height() / 2), QColor(Qt::red)) << "framed in red";
            EXPECT_EQ(box.Form.focusWidget(), &box.Edit);
            // The refused text is selected as a whole, so typing would replace it.
            EXPECT_EQ(box.Edit.selectedText(), QStringLiteral("2)"));

            // Inserting "(" at the start gives "(2)"; this first change clears both the tooltip
            // and the red style.
            QTest::keyClick(&box.Edit, Qt::Key_Home);
            QTest::keyClicks(&box.Edit, QStringLiteral("("));
            EXPECT_TRUE(box.Edit.toolTip().isEmpty());
            EXPECT_TRUE(box.Edit.styleSheet().isEmpty());
            QTest::keyClick(&box.Edit, Qt::Key_Return);
        });
    SetErrorReporter(previous);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(value, QStringLiteral("(2)"));
    // The passing attempt adds no third report.
    EXPECT_EQ(reported.size(), 2);
}

// Cancel, Esc and the window frame all end either box with false and leave the
// value as it was, whatever was typed.
TEST(InputBoxes, EveryWayOutOtherThanOKLeavesTheValueUnchanged)
{
    // Each dismissal is applied to both kinds of box.
    const std::pair<const char*, std::function<void(TOpenBox&)>> dismissals[] = {
        {"Cancel", [](TOpenBox& box) { box.Cancel.click(); }},
        {"Esc", [](TOpenBox& box) { QTest::keyClick(&box.Edit, Qt::Key_Escape); }},
        {"frame", [](TOpenBox& box) { box.Form.close(); }},
    };
    for (const auto& [name, dismiss] : dismissals) {
        SCOPED_TRACE(name);
        QString text = QStringLiteral("before");
        EXPECT_FALSE(WithOpenBox([&] { return TMultiInputBox::TextInputBox(nullptr, "Vortiq", "Text:", text); },
                                 [&](TOpenBox& box) {
                                     // Typing changes the text before dismissing, to show that the
                                     // typed text is thrown away.
                                     QTest::keyClicks(&box.Edit, QStringLiteral("after"));
                                     dismiss(box);
                                 }));
        EXPECT_EQ(text, QStringLiteral("before"));

        int number = 5;
        EXPECT_FALSE(
            WithOpenBox([&] { return TMultiInputBox::IntegerInputBox(nullptr, "Vortiq", "Number:", 1, 100, number); },
                        [&](TOpenBox& box) {
                            QTest::keyClicks(&box.Edit, QStringLiteral("42"));
                            // "42" lies inside 1..100, so false comes from the dismissal itself
                            // and not from a refused value.
                            ASSERT_TRUE(box.OK.isEnabled());
                            dismiss(box);
                        }));
        EXPECT_EQ(number, 5);
    }
}

TEST(InputBoxes, LayoutFollowsThePromptEditAndButtonRules)
{
    // The owner gets a fixed, visible geometry so that centring on it can be measured.
    QWidget owner;
    owner.setGeometry(100, 80, 1008, 710);
    owner.show();
    int value = 10;
    WithOpenBox(
        [&] {
            return TMultiInputBox::IntegerInputBox(&owner, "Vortiq", "Please set the speed of the ball:", 1, 10000,
                                                   value);
        },
        [&](TOpenBox& box) {
            const int clientWidth = box.Form.width();
            EXPECT_EQ(clientWidth, 512);
            EXPECT_EQ(box.Form.windowTitle(), QStringLiteral("Vortiq"));
            EXPECT_TRUE(box.Form.isModal());
            EXPECT_EQ(box.Form.parentWidget(), &owner);
            EXPECT_EQ(box.Form.minimumSize(), box.Form.maximumSize()) << "fixed frame";
            const QPoint offset = box.Form.frameGeometry().center() - owner.frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 2) << "centred on the owner";

            const QRect prompt = box.Prompt.geometry();
            const QRect edit = box.Edit.geometry();
            const QRect ok = box.OK.geometry();
            const QRect cancel = box.Cancel.geometry();
            EXPECT_EQ(box.Prompt.text(), QStringLiteral("Please set the speed of the ball:"));
            EXPECT_EQ(prompt.topLeft(), QPoint(8, 8));
            // A width of at least the size hint means the prompt is not wrapped.
            EXPECT_GE(prompt.width(), box.Prompt.sizeHint().width()) << "the prompt fits on one line";
            EXPECT_EQ(edit.left(), 8);
            EXPECT_EQ(edit.width(), clientWidth - 16);
            EXPECT_EQ(edit.top(), prompt.top() + prompt.height() + 8);
            // The accepted range is stated 4 pixels under the edit; the buttons keep 16 below it.
            const QLabel* range = box.Form.findChild<QLabel*>(QStringLiteral("RangeLabel"));
            ASSERT_NE(range, nullptr);
            EXPECT_EQ(range->text(), QStringLiteral("A whole number from 1 to 10000."));
            EXPECT_EQ(range->geometry().top(), edit.top() + edit.height() + 4);
            // QRect's bottom is inclusive, so bottom() + 1 is the first row under the range label;
            // if the label ends at row 59, Cancel starts at row 76.
            EXPECT_EQ(cancel.top(), range->geometry().bottom() + 1 + 16);
            EXPECT_EQ(cancel.left() + cancel.width(), clientWidth - 8);
            EXPECT_EQ(ok.top(), cancel.top());
            // OK's right edge stands 4 pixels left of Cancel.
            EXPECT_EQ(ok.left() + ok.width(), cancel.left() - 4);
            EXPECT_EQ(box.Form.height(), ok.top() + ok.height() + 8);
            EXPECT_EQ(box.OK.text(), QStringLiteral("OK"));
            EXPECT_EQ(box.Cancel.text(), QStringLiteral("Cancel"));
            EXPECT_TRUE(box.OK.isDefault());

            // A white band behind the prompt and the edit, ending 8 pixels above
            // the buttons, beneath every other part.
            EXPECT_EQ(box.Header.geometry(), QRect(0, 0, clientWidth, ok.top() - 8));
            // (4, 4) lies above and left of the prompt at (8, 8), so only the header covers it.
            EXPECT_EQ(box.Form.childAt(4, 4), &box.Header);
            EXPECT_EQ(box.Form.childAt(prompt.center()), &box.Prompt);
            EXPECT_EQ(box.Form.childAt(edit.center()), &box.Edit);
            const QImage shown = box.Form.grab().toImage();
            EXPECT_EQ(shown.pixel(4, 4), qRgb(255, 255, 255));
            // The header spans rows 0 to ok.top() − 9, so this is its last white row.
            EXPECT_EQ(shown.pixel(clientWidth - 4, ok.top() - 9), qRgb(255, 255, 255));
            // ok.top() − 4 falls in the 8-pixel gap between the header and the buttons.
            EXPECT_NE(shown.pixel(4, ok.top() - 4), qRgb(255, 255, 255)) << "the buttons stand on the face colour";
            // Closing the box lets WithOpenBox finish; the result of the box is not checked.
            box.Cancel.click();
        });
}
