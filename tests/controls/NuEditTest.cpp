/*
 * Tests TNuEdit by driving a shown, focused edit with QTest key and mouse events and checking its
 * text, caret, selection, scroll position and OnChange count. Text positions are 1-based, so a
 * caret after the last of n characters sits at n + 1. The fixture hands the edit a clock that
 * returns the member `now`, so tests that depend on the time between keys move time forward by
 * hand instead of sleeping. One test swaps in its own error reporter and puts the previous one
 * back afterwards.
 */
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "controls/NuEdit.h"

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A shown edit with the keyboard focus and a clock the test advances by hand.
class NuEditTest : public testing::Test {
protected:
    // Showing the edit and waiting until it is exposed and active comes before setFocus, because
    // keyboard focus only reaches a widget in the active window; the ASSERTs stop the test if the
    // window never gets there.
    void SetUp() override
    {
        edit.resize(318, 33);
        edit.SetCaption(QStringLiteral("σ"));
        edit.SetTabStop(true);
        // The lambda captures `this`, so each call reads the current `now` and sees every change a
        // test makes to it.
        edit.SetClock([this] { return now; });
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
    }
    TNuEdit edit;
    // Tests add their pauses to this starting value in milliseconds.
    std::uint32_t now = 1'000'000;
};

// QTest::keyClicks sends the text as key events with the character as text;
// that is how a character reaches the control.
void TypeInto(TNuEdit& edit, const QString& text)
{
    QTest::keyClicks(&edit, text);
}

}  // namespace

TEST_F(NuEditTest, AutoReplacementAtTriggerCharacters)
{
    struct Case {
        QString typed;
        QString expected;
    };
    // Space, comma, period, backslash and § count as triggers here, and underscore does not. A
    // command is replaced only when it ends right before the trigger: in "a<=b " the "b" stands
    // between them, so the text stays as typed.
    const Case cases[] = {
        {QStringLiteral("\\alpha "), QStringLiteral("α ")},
        {QStringLiteral("x<= "), QStringLiteral("x≤ ")},
        {QStringLiteral("a<=b "), QStringLiteral("a<=b ")},   // "<=" is not right before the trigger
        {QStringLiteral("\\pi\\pi "), QStringLiteral("ππ ")}, // the second "\" already triggers
        {QStringLiteral("\\vect "), QStringLiteral("\u2768\u2769 ")},
        {QStringLiteral("\\Omicron,\\omikron."), QStringLiteral("\u039F,\u03BF.")},
        {QStringLiteral("\\OmegaPi "), QStringLiteral("\u03D6 ")},
        {QStringLiteral("\\alpha_"), QStringLiteral("\\alpha_")},  // _ is no trigger
        {QStringLiteral("\\alpha§"), QStringLiteral("α§")},
        {QStringLiteral("a->b:=c "), QStringLiteral("a->b:=c ")},
        {QStringLiteral("a-> b:= "), QStringLiteral("a↦ b≔ ")},
    };
    for (const Case& c : cases) {
        // The text is emptied between cases, so each case types into an empty edit.
        edit.SetText({});
        TypeInto(edit, c.typed);
        EXPECT_EQ(edit.Text(), c.expected) << c.typed.toStdString();
        // After every case the caret sits just past the last character (size + 1) with no
        // selection, whether or not a replacement shortened the text.
        EXPECT_EQ(edit.CaretPos(), edit.Text().size() + 1) << c.typed.toStdString();
        EXPECT_EQ(edit.SelEndPos(), edit.CaretPos());
    }
}

TEST_F(NuEditTest, AutoReplaceOffKeepsCommands)
{
    edit.AutoReplace = false;
    TypeInto(edit, QStringLiteral("\\alpha x<= "));
    EXPECT_EQ(edit.Text(), QStringLiteral("\\alpha x<= "));
}

TEST_F(NuEditTest, ReplacementTableHoldsNoKeyThatEndsAnother)
{
    // At most one command may end before a trigger, so the table order never matters.
    const TKeyValList& items = edit.AutoReplaceItems();
    // The exact count fixes the size of the table; the loops below then compare every ordered
    // pair, 198 × 197 = 39006 checks.
    EXPECT_EQ(items.Count(), 198u);
    for (std::size_t i = 0; i < items.Count(); ++i)
        for (std::size_t j = 0; j < items.Count(); ++j)
            if (i != j) {
                const std::u16string& a = items.Key(i);
                const std::u16string& b = items.Key(j);
                // This is a suffix test: it compares the last a.size() characters of b with a.
                EXPECT_FALSE(b.size() >= a.size() && b.compare(b.size() - a.size(), a.size(), a) == 0)
                    << i << " " << j;
            }
}

TEST_F(NuEditTest, WordMovesAndDeletes)
{
    // In "ab cd" the positions are a=1, b=2, space=3, c=4, d=5 and end=6. Ctrl+Left from 6 stops
    // at 3, before the space, and Ctrl+Right from there goes back to 6.
    edit.SetText(QStringLiteral("ab cd"));
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit.CaretPos(), 3);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(edit.CaretPos(), 6);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.SelText(), QStringLiteral(" cd"));

    QSignalSpy changes(&edit, &TNuEdit::OnChange);
    QTest::keyClick(&edit, Qt::Key_End);
    // Ctrl+Backspace from the end removes " cd", leaving "ab" with the caret at 3, and raises
    // OnChange once.
    QTest::keyClick(&edit, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), QStringLiteral("ab"));
    EXPECT_EQ(edit.CaretPos(), 3);
    EXPECT_EQ(changes.count(), 1);

    edit.SetText(QStringLiteral("ab cd"));
    // After SetText the caret is at 1 here, so Ctrl+Delete removes "ab" and keeps the space.
    QTest::keyClick(&edit, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), QStringLiteral(" cd"));
}

TEST_F(NuEditTest, DeletingASelectionRaisesNoChange)
{
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        edit.SetText(QStringLiteral("abcd"));
        // The range 2..4 covers "bc"; both Backspace and Delete remove only the selection, leave
        // the caret at 2 and raise no OnChange.
        edit.SetSelection(2, 4);
        QSignalSpy changes(&edit, &TNuEdit::OnChange);
        QTest::keyClick(&edit, key);
        EXPECT_EQ(edit.Text(), QStringLiteral("ad"));
        EXPECT_EQ(edit.CaretPos(), 2);
        EXPECT_FALSE(edit.SelectionExists());
        EXPECT_EQ(changes.count(), 0);
    }
}

TEST_F(NuEditTest, CaretKeysStayInsideTheText)
{
    edit.SetText(QStringLiteral("abc"));
    // CaretPos reports the anchor and SelEndPos the moving end. Shift+Left at 1 cannot go further,
    // so the end stays at 1.
    edit.SetSelection(3, 1);  // anchored at 3, moving end at 1
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(edit.SelEndPos(), 1);
    EXPECT_EQ(edit.CaretPos(), 3);
    // Shift+End moves the end from 1 to 4, so with the anchor at 3 the selection is "c". A plain
    // Right then collapses it at 4, the last position.
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit.SelText(), QStringLiteral("c"));
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.SelEndPos(), 4);
    EXPECT_EQ(edit.CaretPos(), 4);
    QTest::keyClick(&edit, Qt::Key_Home);
    EXPECT_EQ(edit.CaretPos(), 1);
}

TEST_F(NuEditTest, DoubleClickSelectsTheWordUnderThePointer)
{
    edit.SetText(QStringLiteral("ab cd"));
    const QRect input = edit.InputRect();
    const QFontMetrics metrics(edit.font());
    struct Case {
        int index;  // 1-based character clicked
        int selStart, selEnd;
    };
    // Clicking c (4) or d (5) selects 4..6, "cd"; clicking a or b selects 1..3, "ab", ending
    // before the space.
    for (const Case c : {Case{4, 4, 6}, Case{5, 4, 6}, Case{2, 1, 3}, Case{1, 1, 3}}) {
        // x starts at InputRect().left() + 4, adds the advances of the characters before the one
        // clicked, then half of its own width to land in its middle.
        int x = input.left() + 4;
        for (int i = 1; i < c.index; ++i)
            x += metrics.horizontalAdvance(edit.Text()[i - 1]);
        x += metrics.horizontalAdvance(edit.Text()[c.index - 1]) / 2;
        const QPoint at(x, edit.height() / 2);
        // The full sequence a real double click produces: press, release, double click, release.
        QTest::mousePress(&edit, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&edit, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&edit, Qt::LeftButton, {}, at);
        EXPECT_EQ(edit.CaretPos(), c.selStart) << c.index;
        EXPECT_EQ(edit.SelEndPos(), c.selEnd) << c.index;
    }
}

TEST_F(NuEditTest, ClickLandsBeforeTheCharacterHit)
{
    edit.SetText(QStringLiteral("WWW"));
    const int w = QFontMetrics(edit.font()).horizontalAdvance(QLatin1Char('W'));
    const int left = edit.InputRect().left() + 4;
    // With W the width of one W: left + 1 and left + w - 1 both lie inside the first W and give 1,
    // left + w + 1 lies in the second and gives 2, and a point past the text gives the end, 4.
    for (const auto& [x, pos] : {std::pair{left + 1, 1}, {left + w - 1, 1}, {left + w + 1, 2}, {edit.width() - 5, 4}}) {
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(x, edit.height() / 2));
        EXPECT_EQ(edit.CaretPos(), pos) << x;
    }
    // From the caret at 4, a Shift click at the first character extends the selection back to 1,
    // covering all three characters.
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::ShiftModifier, QPoint(left + 1, edit.height() / 2));
    EXPECT_EQ(edit.SelText(), QStringLiteral("WWW"));
}

TEST_F(NuEditTest, UpAndDownStepIntegers)
{
    struct Case {
        QString text;
        Qt::Key key;
        QString expected;
    };
    // The text is read as a 32-bit integer and written back without leading zeros or sign: "-0"
    // plus one gives "1", and "007" minus one gives "6".
    const Case cases[] = {
        {QStringLiteral("41"), Qt::Key_Up, QStringLiteral("42")},
        {QStringLiteral("0"), Qt::Key_Down, QStringLiteral("-1")},
        {QStringLiteral("-0"), Qt::Key_Up, QStringLiteral("1")},
        {QStringLiteral("007"), Qt::Key_Down, QStringLiteral("6")},
        {QStringLiteral("2147483647"), Qt::Key_Up, QStringLiteral("-2147483648")},  // 32-bit wrap
        {QStringLiteral(""), Qt::Key_Up, QStringLiteral("")},
        {QStringLiteral("4.5"), Qt::Key_Up, QStringLiteral("4.5")},  // not digits only: untouched
    };
    for (const Case& c : cases) {
        edit.SetText(c.text);
        QTest::keyClick(&edit, Qt::Key_End);
        QSignalSpy changes(&edit, &TNuEdit::OnChange);
        QTest::keyClick(&edit, c.key);
        EXPECT_EQ(edit.Text(), c.expected) << c.text.toStdString();
        // Only a changed text is checked for the caret, which goes to 1, and for exactly one
        // OnChange.
        if (c.expected != c.text) {
            EXPECT_EQ(edit.CaretPos(), 1);
            EXPECT_EQ(changes.count(), 1);
        }
    }
}

TEST_F(NuEditTest, UpAndDownReportTextsThatAreNoInteger)
{
    // These texts hold only digits and minus signs but no valid integer, and "99999999999" is
    // beyond 32 bits. StepInteger throws EConvertError for each of them and leaves the text as it
    // was.
    for (const QString& text : {QStringLiteral("--"), QStringLiteral("-"), QStringLiteral("1-2"),
                                QStringLiteral("99999999999")}) {
        edit.SetText(text);
        try {
            edit.StepInteger(1);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const EConvertError& error) {
            // The message puts the text between doubled single quotes.
            EXPECT_EQ(std::string(error.what()), "''" + text.toStdString() + "'' is not a valid integer value");
        }
        EXPECT_EQ(edit.Text(), text);
    }
    // From the keyboard the error reaches the error reporter and the text stays.
    QStringList reported;
    // SetErrorReporter returns the reporter it replaces, which is put back right after the key
    // press so later tests report as before.
    const TErrorReporter previous = SetErrorReporter([&](const QString& m) { reported << m; });
    edit.SetText(QStringLiteral("--"));
    QTest::keyClick(&edit, Qt::Key_Down);
    SetErrorReporter(previous);
    EXPECT_EQ(reported, QStringList{QStringLiteral("''--'' is not a valid integer value")});
    EXPECT_EQ(edit.Text(), QStringLiteral("--"));
}

TEST_F(NuEditTest, SelectionMessages)
{
    edit.SetText(QStringLiteral("abc"));
    // Start 0 with end -1 selects everything (1..4). An end past the text is cut back to 4, and a
    // start below 1 is raised to 1.
    edit.SetSelection(0, -1);
    EXPECT_EQ(edit.CaretPos(), 1);
    EXPECT_EQ(edit.SelEndPos(), 4);
    edit.SetSelection(3, 99);
    EXPECT_EQ(edit.CaretPos(), 3);
    EXPECT_EQ(edit.SelEndPos(), 4);
    EXPECT_EQ(edit.SelText(), QStringLiteral("c"));
    edit.SetSelection(-5, 2);
    EXPECT_EQ(edit.CaretPos(), 1);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.SelText(), QStringLiteral("abc"));
}

TEST_F(NuEditTest, ClipboardAndContextMenu)
{
    edit.SetText(QStringLiteral("hello world"));
    // 1..6 covers "hello". After the cut, End and Ctrl+V append it, and the caret lands at 11 + 1
    // = 12.
    edit.SetSelection(1, 6);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_EQ(edit.Text(), QStringLiteral(" world"));
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), QStringLiteral(" worldhello"));
    EXPECT_EQ(edit.CaretPos(), 12);

    const auto itemStates = [&] {
        // The signal is emitted by hand because the menu's enabled states are only checked after
        // aboutToShow; the string lists each item's text with + for enabled and - for disabled,
        // separators left out.
        emit edit.ContextMenu()->aboutToShow();
        QString states;
        for (QAction* a : edit.ContextMenu()->actions())
            if (!a->isSeparator())
                states += a->text() + (a->isEnabled() ? QStringLiteral("+ ") : QStringLiteral("- "));
        return states;
    };
    EXPECT_EQ(itemStates(), QStringLiteral("Cut- Copy- Paste+ Clear- Select All+ "));
    edit.SetSelection(1, 3);
    EXPECT_EQ(itemStates(), QStringLiteral("Cut+ Copy+ Paste+ Clear+ Select All+ "));
    // In read-only mode only Copy and Select All stay enabled, with the selection " w" (1..3)
    // still in place.
    edit.SetReadOnly(true);
    EXPECT_EQ(itemStates(), QStringLiteral("Cut- Copy+ Paste- Clear- Select All+ "));

    // Read-only refuses every change but still copies.
    QTest::keyClicks(&edit, QStringLiteral("xyz"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), QStringLiteral(" worldhello"));
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" w"));
}

TEST_F(NuEditTest, AsteriskAndMinusCycleOnQuickRepeats)
{
    edit.ToggleAsterisk = true;
    edit.ToggleMinus = true;
    struct Step {
        QChar typed;
        std::uint32_t pause;  // ms since the previous key
        QString expected;
    };
    // A repeat within 500 ms cycles the glyph last typed: asterisk through three glyphs and back
    // (pauses of 100, 499 and 10), minus between two. A pause of 500 ms or more types a new glyph
    // beside the old one.
    const Step steps[] = {
        {u'a', 0, QStringLiteral("a")},
        {u'*', 0, QStringLiteral("a⋅")},
        {u'*', 100, QStringLiteral("a×")},
        {u'*', 499, QStringLiteral("a*")},
        {u'*', 10, QStringLiteral("a⋅")},
        {u'*', 500, QStringLiteral("a⋅⋅")},  // after a pause a new glyph starts beside the old one
        {u'-', 1000, QStringLiteral("a⋅⋅−")},
        {u'-', 100, QStringLiteral("a⋅⋅-")},
        {u'-', 100, QStringLiteral("a⋅⋅−")},
    };
    for (const Step& s : steps) {
        // `now` is moved forward before the key is sent, so the edit's clock already shows the
        // pause when it handles the key.
        now += s.pause;
        TypeInto(edit, QString(s.typed));
        EXPECT_EQ(edit.Text(), s.expected);
        EXPECT_EQ(edit.CaretPos(), edit.Text().size() + 1);
    }
}

TEST_F(NuEditTest, OverwriteReplacesTheCharacterAtTheCaret)
{
    edit.SetText(QStringLiteral("abc"));
    // Insert turns on overwrite, so typing "xy" at position 1 replaces "a" and "b" and leaves "c".
    QTest::keyClick(&edit, Qt::Key_Insert);
    EXPECT_TRUE(edit.Overwrite());
    TypeInto(edit, QStringLiteral("xy"));
    EXPECT_EQ(edit.Text(), QStringLiteral("xyc"));
    EXPECT_GT(edit.CaretRect().width(), 2);  // a block as wide as the character under it
}

TEST_F(NuEditTest, LongTextScrollsToKeepTheCaretVisible)
{
    // 200 'm' characters are far wider than the 318-pixel box, so End has to scroll past position
    // 1, and Home scrolls back to 1.
    edit.SetText(QString(200, u'm'));
    QTest::keyClick(&edit, Qt::Key_End);
    EXPECT_GT(edit.ScrollPos(), 1);
    EXPECT_LE(edit.CaretRect().right(), edit.InputRect().right());
    QTest::keyClick(&edit, Qt::Key_Home);
    EXPECT_EQ(edit.ScrollPos(), 1);
}

TEST_F(NuEditTest, EnterMovesTheFocusWhenAsked)
{
    // Only `first` has EnterMeansTab set: Return there moves the focus to `second`, while Return
    // in `second` keeps the focus where it is.
    QWidget form;
    TNuEdit first(&form), second(&form);
    first.SetTabStop(true);
    second.SetTabStop(true);
    second.move(0, 40);
    first.EnterMeansTab = true;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first.setFocus();
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_TRUE(second.hasFocus());
    QTest::keyClick(&second, Qt::Key_Return);  // second does not turn Enter into Tab
    EXPECT_TRUE(second.hasFocus());
}
