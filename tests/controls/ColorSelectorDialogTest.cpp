/*
 * Drives the colour selector dialog and its picking controls through real widgets, keys and mouse
 * clicks under QTest. A fixture shows and activates a TclrDlg on red and collects error messages
 * through SetErrorReporter instead of boxes. It also has helpers to switch pages, enter text and
 * click named colours. Other tests run TOrvaneColorDialog::Execute modally and act on the dialog
 * from a zero-delay timer. The checks cover each page, bad input, the screen picker, resizing, the
 * single picker controls and how the colour container draws.
 */
#include <QApplication>
#include <QCommandLinkButton>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/ColorText.h"
#include "controls/BlinkLabel.h"
#include "controls/ColorContainer.h"
#include "controls/HSVMaps.h"
#include "controls/HueSelector.h"
#include "controls/OrvaneColorDialog.h"
#include "controls/QtHelpers.h"
#include "controls/SaturationSelector.h"
#include "controls/ValueSelector.h"
#include "controls/ColorSelectorDialog.h"

// Lets googletest print QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A shown, active colour dialog on a colour, with a page chosen.
class ColorSelectorDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The C locale makes numbers show with a decimal point, matching expected texts such as
        // "1.000".
        QLocale::setDefault(QLocale::c());
        // 0x0000FF shows as hex FF0000, so the integer's lowest byte holds red.
        dlg.ShowColor(0x0000FF);
        dlg.show();
        // Focus and key events reach the edits only once the window is shown and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // Messages are collected in reported, and the previous reporter is kept so TearDown can
        // put it back.
        previousReporter = SetErrorReporter([this](const QString& m) { reported << m; });
    }
    void TearDown() override { SetErrorReporter(previousReporter); }

    void Page(QWidget* page) { dlg.PageControl1->setCurrentWidget(page); }
    QString Hex() const { return QString::fromStdString(TColorToHex(dlg.cc->Color())); }
    QString SidePanel() const
    {
        return QStringList{dlg.lblH->text(), dlg.lblS->text(), dlg.lblV->text(), Hex()}.join(u" / ");
    }
    // Focus comes first so that Return goes to the edit, where it confirms the value.
    void Enter(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void ClickName(const QString& name)
    {
        const QList<QListWidgetItem*> items = dlg.lbNamedColors->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        // Scrolling first keeps the item's rect inside the viewport so the click lands on it.
        dlg.lbNamedColors->scrollToItem(items[0]);
        QTest::mouseClick(dlg.lbNamedColors->viewport(), Qt::LeftButton, {},
                          dlg.lbNamedColors->visualItemRect(items[0]).center());
    }

    TclrDlg dlg;
    QStringList reported;
    TErrorReporter previousReporter;
};

}  // namespace

TEST(ColorDialog, ExecuteOpensOnRedAndCancelKeepsTheShownColour)
{
    QLocale::setDefault(QLocale::c());
    TOrvaneColorDialog dialog;
    QString opened;
    QString title;
    TColor shown = 0;
    // The zero-delay timer fires once Execute's modal loop runs, when the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TclrDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        dlg->PageControl1->setCurrentWidget(dlg->tsCoords);
        opened = QStringList{dlg->eHue->text(), dlg->eSat->text(), dlg->eVal->text(), dlg->eHex->text()}.join(u" / ");
        // Pick in the SV map, then cancel.
        dlg->PageControl1->setCurrentWidget(dlg->tsHSliderSVMap);
        QTest::mouseClick(dlg->SVColorMap, Qt::LeftButton, {},
                          QPoint(dlg->SVColorMap->width() / 2, dlg->SVColorMap->height() - 1));
        shown = dlg->cc->Color();
        QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(title, QStringLiteral("Colour Selector"));
    EXPECT_EQ(opened, QStringLiteral("0.0 / 1.000 / 1.000 / FF0000"));
    // Cancelled, yet Color holds what the map picked: red at half saturation.
    EXPECT_EQ(dialog.Color, shown);
    // At saturation ½, green and blue are V·(1 − ½)·255, half of red's V·255; the tolerance of 2
    // allows for rounding to bytes.
    EXPECT_NEAR(GreenOf(shown), RedOf(shown) / 2, 2);
    EXPECT_EQ(GreenOf(shown), BlueOf(shown));

    dialog.Color = 0x123456;
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TclrDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, 0x123456u);
}

// The dialog opens centred over the window it came from, moved back inside the
// screen where that would put it past an edge.
TEST(ColorDialog, OpensOverItsOwnerAndInsideTheScreen)
{
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QRect available = owner.screen()->availableGeometry();
    const struct {
        QPoint ownerCentre;
        bool centred;
    } cases[] = {{available.center(), true}, {available.bottomRight() - QPoint(50, 50), false},
                 {available.topLeft() + QPoint(20, 20), false}};
    // Near the bottom-right and top-left corners a centred dialog would stick out, so only
    // containment is checked there. The first case is also checked for centring within 2 pixels.
    for (const auto& c : cases) {
        QRect placed(0, 0, 400, 300);
        placed.moveCenter(c.ownerCentre);
        owner.setGeometry(placed);
        QRect frame;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TclrDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            frame = dlg->frameGeometry();
            // reject() closes the modal dialog, so Execute returns and the next case can run.
            dlg->reject();
        });
        TOrvaneColorDialog(&owner).Execute();
        SCOPED_TRACE(testing::Message() << c.ownerCentre.x() << "," << c.ownerCentre.y());
        EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y();
        if (c.centred) {
            EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 2);
        }
    }
}

TEST_F(ColorSelectorDialogTest, OpeningOnRedFillsTheSidePanel)
{
    EXPECT_EQ(SidePanel(), QStringLiteral("0.0 / 1.000 / 1.000 / FF0000"));
    // Red, green and blue each show three decimals; here they are joined without separators.
    EXPECT_EQ(dlg.lblR->text() + dlg.lblG->text() + dlg.lblB->text(), QStringLiteral("1.0000.0000.000"));
}

TEST_F(ColorSelectorDialogTest, HexInputWithOrWithoutPrefix)
{
    Page(dlg.tsCoords);
    for (const QString& text : {QStringLiteral("FF8000"), QStringLiteral("#FF8000"), QStringLiteral("$FF8000"),
                                QStringLiteral("ff8000")}) {
        // Each round starts from black, so the result cannot be left over from the previous text.
        dlg.ShowColor(0);
        Enter(dlg.eHex, text);
        // FF8000 has green at 128/255 ≈ 0.502, so the hue is 60 · 0.502 ≈ 30.12, shown as 30.1.
        EXPECT_EQ(dlg.eHue->text() + u' ' + dlg.eSat->text() + u' ' + dlg.eVal->text(),
                  QStringLiteral("30.1 1.000 1.000"))
            << text.toStdString();
        EXPECT_EQ(Hex(), QStringLiteral("FF8000"));
    }
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ColorSelectorDialogTest, CoordinateEditsConfirmWithEnterAndReportBadTexts)
{
    Page(dlg.tsCoords);
    Enter(dlg.eHue, QStringLiteral("120"));
    EXPECT_EQ(Hex(), QStringLiteral("00FF00"));
    Enter(dlg.eVal, QStringLiteral("0.5"));
    // 0.5 · 255 = 127.5 rounds to 128, which is 0x80.
    EXPECT_EQ(Hex(), QStringLiteral("008000"));
    // While an edit has focus, a hint label is shown and OK stops being the default button.
    EXPECT_TRUE(dlg.lblConfirmEdit->isVisible());
    EXPECT_FALSE(dlg.btnOK->isDefault());
    EXPECT_TRUE(dlg.isVisible());  // Enter confirmed the value, not the dialog

    dlg.eRed->setText(QStringLiteral("1"));
    dlg.eGreen->setText(QStringLiteral("0"));
    // Red and green are only typed; Return in blue takes all three, giving FF00FF at hue 300.
    Enter(dlg.eBlue, QStringLiteral("1"));
    EXPECT_EQ(Hex(), QStringLiteral("FF00FF"));
    EXPECT_EQ(dlg.eHue->text(), QStringLiteral("300.0"));

    // Typing cannot make a coordinate longer than four characters, six digits
    // and a prefix for the hex text.
    dlg.eSat->setFocus();
    dlg.eSat->setText(QStringLiteral("0.5"));
    QTest::keyClicks(dlg.eSat, QStringLiteral("55"));
    // Typing stops at four characters, so only the first 5 is added.
    EXPECT_EQ(dlg.eSat->text(), QStringLiteral("0.55"));
    dlg.eHex->setFocus();
    dlg.eHex->clear();
    QTest::keyClicks(dlg.eHex, QStringLiteral("#FF00FF00"));
    // Seven characters fit: the prefix and six digits.
    EXPECT_EQ(dlg.eHex->text(), QStringLiteral("#FF00FF"));

    Enter(dlg.eSat, QStringLiteral("abc"));
    Enter(dlg.eHex, QStringLiteral("GG0000"));
    EXPECT_EQ(reported, (QStringList{u"Saturation: 'abc' is not a number. Saturation takes a number such as 0.75, "
                                     u"from 0 to 1."_qs,
                                     u"Hex: The base-N digit G is not used in base 16. Hex takes six hexadecimal "
                                     u"digits RRGGBB such as FF8000, with or without a leading # or $."_qs}));
    EXPECT_EQ(Hex(), QStringLiteral("FF00FF"));

    // Moving focus out of the edits hides the hint and makes OK the default again.
    dlg.btnCancel->setFocus();
    EXPECT_FALSE(dlg.lblConfirmEdit->isVisible());
    EXPECT_TRUE(dlg.btnOK->isDefault());
}

TEST_F(ColorSelectorDialogTest, NamedColoursFilterAndPick)
{
    Page(dlg.tsNamedColors);
    EXPECT_TRUE(dlg.eNamedColorFilter->isVisible());
    QStringList all = dlg.ListedColorNames();
    EXPECT_EQ(all.size(), 147);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));

    dlg.eNamedColorFilter->setText(QStringLiteral("blue"));
    const QStringList blue = dlg.ListedColorNames();
    EXPECT_EQ(blue.size(), 20);
    for (const QString& name : blue)
        EXPECT_TRUE(name.contains(u"blue"_qs)) << name.toStdString();
    // The filter is case-sensitive: "blue" lists 20 names and "Blue" none.
    dlg.eNamedColorFilter->setText(QStringLiteral("Blue"));
    EXPECT_TRUE(dlg.ListedColorNames().isEmpty());
    // Clearing the filter makes every name findable for ClickName.
    dlg.eNamedColorFilter->clear();

    // grey and gray are both listed and give the same 808080.
    for (const auto& [name, hex] : {std::pair{"lime", "00FF00"}, {"grey", "808080"}, {"gray", "808080"},
                                    {"aliceblue", "F0F8FF"}, {"yellowgreen", "9ACD32"}}) {
        ClickName(QString::fromLatin1(name));
        EXPECT_EQ(Hex(), QString::fromLatin1(hex)) << name;
    }
    Page(dlg.tsCoords);
    EXPECT_FALSE(dlg.eNamedColorFilter->isVisible());
}

TEST_F(ColorSelectorDialogTest, PagesShowTheCurrentColour)
{
    dlg.ShowColor(0x00FF00);  // green, on the SV map page
    EXPECT_EQ(dlg.SVColorMap->Hue(), 120);
    EXPECT_EQ(dlg.svMapHueSelector->Hue(), 120);
    Page(dlg.tsHSVSliders);
    EXPECT_EQ(dlg.HueSelector->Hue(), 120);
    EXPECT_EQ(dlg.ValueSelector->Value(), 1);

    // The value slider shows a rounded position without changing the colour.
    Page(dlg.tsHSMapVSlider);
    // The slider runs 0 to 100 with value 1 at position 0. So 100 − 55.5 = 44.5, which rounds to
    // the even 44.
    dlg.ShowHSV({200, 0.5, 0.555});
    EXPECT_EQ(dlg.tbValue->value(), 44);  // Round(44.5), halves to even
    EXPECT_EQ(dlg.CurrentHSV().V, 0.555);
    // Moving it is a choice: value (100 − position)/100 with the map's hue and saturation.
    dlg.tbValue->setValue(25);
    EXPECT_EQ(dlg.CurrentHSV().H, 200);
    EXPECT_EQ(dlg.CurrentHSV().S, 0.5);
    EXPECT_EQ(dlg.CurrentHSV().V, 0.75);
}

TEST_F(ColorSelectorDialogTest, SVPageHueStripChangesTheColourAtOnce)
{
    dlg.ShowHSV({0, 0.5, 0.5});
    // The strip spans 360 degrees over its width, so a third of the way is about 120; the
    // tolerance of 1 allows for the pixel grid.
    const QPoint at(dlg.svMapHueSelector->width() / 3, 5);  // a hue of about 120
    QTest::mouseClick(dlg.svMapHueSelector, Qt::LeftButton, {}, at);
    EXPECT_NEAR(dlg.SVColorMap->Hue(), 120, 1);
    EXPECT_NEAR(dlg.CurrentHSV().H, 120, 1);
    EXPECT_EQ(dlg.CurrentHSV().S, 0.5);
    EXPECT_EQ(dlg.CurrentHSV().V, 0.5);
    EXPECT_EQ(dlg.lblH->text(), QString::number(dlg.CurrentHSV().H, 'f', 1));
    // The shown colour must be exactly the HSV value converted, with the hue label at one decimal.
    EXPECT_EQ(dlg.cc->Color(), HSVToTColor(dlg.CurrentHSV()));
}

// Switching pages shows the exact colour, not its rounding to bytes, and Enter
// on a coordinate as shown changes nothing.
TEST_F(ColorSelectorDialogTest, PagesAndUnchangedCoordinatesKeepTheExactColour)
{
    const THSV exact{237.1, 0.613, 0.707};
    dlg.ShowHSV(exact);
    for (int round = 0; round < 2; ++round)
        for (QWidget* page : {dlg.tsHSMapVSlider, dlg.tsHSVSliders, dlg.tsCoords, dlg.tsNamedColors, dlg.tsScreenPick,
                              dlg.tsHSliderSVMap}) {
            Page(page);
            // Going through bytes would not keep these: 0.707 · 255 = 180.285 becomes 180, which
            // reads back as about 0.706.
            EXPECT_EQ(dlg.CurrentHSV().H, exact.H);
            EXPECT_EQ(dlg.CurrentHSV().S, exact.S);
            EXPECT_EQ(dlg.CurrentHSV().V, exact.V);
        }
    Page(dlg.tsCoords);
    EXPECT_EQ(dlg.eHue->text(), QStringLiteral("237.1"));
    // Return on unchanged texts must not replace the exact colour with the rounded one, including
    // on eHex, whose six digits are rounded to bytes.
    for (QLineEdit* edit : {dlg.eHue, dlg.eSat, dlg.eRed, dlg.eHex}) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dlg.CurrentHSV().H, exact.H);
        EXPECT_EQ(dlg.CurrentHSV().S, exact.S);
    }
    EXPECT_EQ(dlg.lblH->text(), QStringLiteral("237.1"));
}

// "abc" in Hue and Enter, with the real error box: once the box is gone the
// dialog is still open, the colour unchanged and the field marked and focused.
TEST_F(ColorSelectorDialogTest, AnInvalidCoordinateKeepsTheDialogOpen)
{
    // With no reporter set, the error shows as a real QMessageBox.
    SetErrorReporter({});
    QStringList boxes;
    QTimer answer;
    // The box runs its own modal loop inside the keyClick below, so only a timer polling every 10
    // ms can read its text and press Return on it.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start(10);
    Page(dlg.tsCoords);
    dlg.eHue->setFocus();
    dlg.eHue->selectAll();
    QTest::keyClicks(dlg.eHue, QStringLiteral("abc"));
    QTest::keyClick(dlg.eHue, Qt::Key_Return);
    answer.stop();
    const QString message = u"Hue: 'abc' is not a number. Hue takes an angle in degrees such as 30.5, from 0 to 360."_qs;
    EXPECT_EQ(boxes, QStringList{message});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Hex(), QStringLiteral("FF0000"));
    EXPECT_EQ(dlg.eHue->text(), QStringLiteral("abc"));
    // The message stays as the field's tooltip, and a non-empty style sheet marks the field.
    EXPECT_EQ(dlg.eHue->toolTip(), message);
    EXPECT_FALSE(dlg.eHue->styleSheet().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), dlg.eHue);
}

// Leaving the hex edit with Tab takes its value; a value that does not convert
// stays marked, and OK then keeps the dialog open and says why.
TEST_F(ColorSelectorDialogTest, TabTakesTheHexValueOrMarksIt)
{
    Page(dlg.tsCoords);
    dlg.eHex->setFocus();
    dlg.eHex->selectAll();
    QTest::keyClicks(dlg.eHex, QStringLiteral("00FF00"));
    QTest::keyClick(dlg.eHex, Qt::Key_Tab);
    EXPECT_EQ(Hex(), QStringLiteral("00FF00"));
    EXPECT_EQ(dlg.eHue->text(), QStringLiteral("120.0"));

    dlg.eHex->setFocus();
    dlg.eHex->selectAll();
    QTest::keyClicks(dlg.eHex, QStringLiteral("12XY"));
    QTest::keyClick(dlg.eHex, Qt::Key_Tab);
    EXPECT_EQ(Hex(), QStringLiteral("00FF00"));
    EXPECT_TRUE(reported.isEmpty()) << "no box for leaving a field";
    EXPECT_TRUE(dlg.eHex->toolTip().startsWith(u"Hex: "_qs)) << dlg.eHex->toolTip().toStdString();
    EXPECT_FALSE(dlg.eHex->styleSheet().isEmpty());

    // OK with a marked field reports the tooltip's text, keeps the dialog open and puts focus back
    // on the field.
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(reported, QStringList{dlg.eHex->toolTip()});
    EXPECT_EQ(dlg.focusWidget(), dlg.eHex);
    // Editing the text clears the mark before any confirmation.
    dlg.eHex->setText(QStringLiteral("0000FF"));
    EXPECT_TRUE(dlg.eHex->toolTip().isEmpty());
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Hex(), QStringLiteral("0000FF"));
}

TEST_F(ColorSelectorDialogTest, ScreenPickerSamplesUnderThePointerUntilF9)
{
    dlg.ShowColor(0x00FF00);
    Page(dlg.tsScreenPick);
    QTest::mouseClick(dlg.btnPick, Qt::LeftButton);
    EXPECT_TRUE(dlg.PickerTimer.isActive());
    EXPECT_EQ(dlg.PickerTimer.interval(), 100);
    EXPECT_FALSE(dlg.btnPick->isVisible());
    EXPECT_TRUE(dlg.lblUnpick->Blink());

    // The colour box shows green; sample it from the screen.
    QCursor::setPos(dlg.cc->mapToGlobal(dlg.cc->rect().center()));
    // The container is repainted and the display synced so the screen shows green before the pixel
    // is read. PickScreenPixel is called directly instead of waiting for the timer.
    dlg.cc->repaint();
    QApplication::sync();
    dlg.PickScreenPixel();
    EXPECT_EQ(Hex(), QStringLiteral("00FF00"));

    QTest::keyClick(&dlg, Qt::Key_F9);
    EXPECT_FALSE(dlg.PickerTimer.isActive());
    EXPECT_FALSE(dlg.lblUnpick->isVisible());
    EXPECT_FALSE(dlg.lblUnpick->Blink());
    EXPECT_TRUE(dlg.btnPick->isVisible());
}

TEST_F(ColorSelectorDialogTest, ResizingHidesThePagesUntilTheDraggingStops)
{
    dlg.resize(900, 400);
    EXPECT_FALSE(dlg.PageControl1->isVisible());
    EXPECT_TRUE(dlg.ResizeTimer.isActive());
    EXPECT_EQ(dlg.ResizeTimer.interval(), 200);
    // The added 182 and 144 are the growth in width and height. The buttons and the right-hand
    // pages move by these amounts while the left pages stretch.
    EXPECT_EQ(dlg.btnCancel->geometry().topLeft(), QPoint(629 + 182, 222 + 144));
    EXPECT_EQ(dlg.PageControl2->geometry(), QRect(548 + 182, 8, 155, 201 + 144));
    EXPECT_EQ(dlg.PageControl1->geometry(), QRect(8, 8, 534 + 182, 201 + 144));
    // The spy waits for the timer's next timeout, after which the pages show again.
    QSignalSpy shown(&dlg.ResizeTimer, &QTimer::timeout);
    ASSERT_TRUE(shown.wait(1000));
    EXPECT_TRUE(dlg.PageControl1->isVisible());
}

TEST(PickingControls, PointerSetsTheValueAndRaisesOnChange)
{
    THueSelector hue;
    TSaturationSelector saturation;
    TValueSelector value;
    TSVColorMap sv;
    THSColorMap hs;
    // Every control gets 200 × 100 pixels so the expected values follow from the pointer position.
    for (QWidget* w : std::initializer_list<QWidget*>{&hue, &saturation, &value, &sv, &hs})
        w->resize(200, 100);
    struct Case {
        THSVPicker* control;
        QPoint at;
        THSV expected;
    };
    // Hue is x/200 · 360, so 50 gives 90; saturation and value are x/200. On the SV map x gives S
    // and y/100 gives V. On the HS map x gives H and y gives S, so (100, 25) is 180 and 0.25.
    const Case cases[] = {
        {&hue, {50, 10}, {90, 1, 1}},
        {&saturation, {50, 10}, {0, 0.25, 1}},
        {&value, {150, 10}, {0, 1, 0.75}},
        {&sv, {50, 75}, {0, 0.25, 0.75}},
        {&hs, {100, 25}, {180, 0.25, 1}},
    };
    for (const Case& c : cases) {
        c.control->SetHSV({0, 1, 1});
        QSignalSpy changes(c.control, &THSVPicker::OnChange);
        // Setting values in code raises no OnChange, so the one change counted comes from the
        // press.
        c.control->SetHSV({10, 0.5, 0.5});  // setters raise no OnChange
        c.control->SetHSV({0, 1, 1});
        QTest::mousePress(c.control, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(changes.count(), 1);
        const THSV got = c.control->GetHSV();
        EXPECT_DOUBLE_EQ(got.H, c.expected.H);
        EXPECT_DOUBLE_EQ(got.S, c.expected.S);
        EXPECT_DOUBLE_EQ(got.V, c.expected.V);
        // Dragging beyond the edges stays within range.
        QMouseEvent drag(QEvent::MouseMove, QPointF(-50, 500), c.control->mapToGlobal(QPointF(-50, 500)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // The drag goes far left and below the control; every coordinate is clamped into range.
        QApplication::sendEvent(c.control, &drag);
        QTest::mouseRelease(c.control, Qt::LeftButton, {}, c.at);
        const THSV dragged = c.control->GetHSV();
        EXPECT_TRUE(dragged.H >= 0 && dragged.H <= 360 && dragged.S >= 0 && dragged.S <= 1 && dragged.V >= 0 &&
                    dragged.V <= 1);
        EXPECT_EQ(changes.count(), 2);
    }
    // The SV map was the last control dragged: x = −50 clamps to saturation 0 and y = 500 to value
    // 1.
    EXPECT_DOUBLE_EQ(sv.Value(), 1);  // dragged below the map: full value
    EXPECT_DOUBLE_EQ(sv.Saturation(), 0);
}

TEST(PickingControls, HueMenuAndMarkers)
{
    THueSelector hue;
    hue.resize(360, 20);
    QSignalSpy changes(&hue, &THSVPicker::OnChange);
    QStringList names;
    for (QAction* a : hue.ContextMenu()->actions())
        names << a->text();
    EXPECT_EQ(names.join(u','), QStringLiteral("Red,Yellow,Green,Aqua,Blue,Fuchsia,Red"));
    // The fifth entry, Blue, sets hue 240 and, unlike a setter, raises OnChange.
    hue.ContextMenu()->actions()[4]->trigger();
    EXPECT_EQ(hue.Hue(), 240);
    EXPECT_EQ(changes.count(), 1);

    // Column i shows hue i·360/W; the marker is black on light colours and white on dark ones.
    QImage image = hue.grab().toImage();
    // With width 360 each column is one degree: column 120 is pure green, and column 240 carries
    // the marker for hue 240.
    EXPECT_EQ(FromQColor(image.pixelColor(120, 5)), 0x00FF00u);
    EXPECT_EQ(image.pixelColor(240, 5), QColor(Qt::black));
    hue.SetValue(0.5);
    image = hue.grab().toImage();
    EXPECT_EQ(image.pixelColor(240, 5), QColor(Qt::white));
    // At value 0.5 green is 127.5, drawn as 0x80.
    EXPECT_EQ(FromQColor(image.pixelColor(120, 5)), 0x008000u);

    TSVColorMap sv;
    sv.resize(100, 100);
    sv.SetHSV({240, 0.3, 0.8});
    image = sv.grab().toImage();
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::black));  // the vertical line at x = 100·S
    EXPECT_EQ(image.pixelColor(60, 80), QColor(Qt::black));  // the horizontal line at y = 100·V
    // The last column is S = 99/100 and the middle row is V = 50/100.
    EXPECT_EQ(FromQColor(image.pixelColor(99, 50)), HSVToTColor({240, 0.99, 0.5}));
}

TEST(ColorContainer, NormalStyleWritesItsHexTextReadablyOnTheForm)
{
    // The text must contrast with the form: white on black, black on white.
    for (const auto& [form, text] : {std::pair{QColor(Qt::black), QColor(Qt::white)}, {QColor(Qt::white), QColor(Qt::black)}}) {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, form);
        window.setPalette(palette);
        TColorContainer box(&window);
        box.resize(113, 30);
        box.SetStyle(ccsNormal);
        box.SetColor(0x0000FF);
        const QImage image = box.grab().toImage();
        int textPixels = 0;
        // Columns 16 to 69 hold the hex text; more than 20 pixels in exactly the contrasting
        // colour count as readable.
        for (int x = 16; x < 70; ++x)
            for (int y = 0; y < 30; ++y)
                textPixels += image.pixelColor(x, y) == text;
        EXPECT_GT(textPixels, 20) << form.name().toStdString();
        // Column 89, 24 pixels from the right edge, lies in the swatch, and column 0 is the
        // border.
        EXPECT_EQ(FromQColor(image.pixelColor(113 - 24, 15)), 0x0000FFu);  // the swatch
        EXPECT_EQ(FromQColor(image.pixelColor(0, 15)), TColorContainer::kDefaultBorderColor);
    }
}
