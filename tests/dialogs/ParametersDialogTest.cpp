#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "controls/ParameterText.h"
#include "controls/QtHelpers.h"
#include "dialogs/ParametersDialog.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int kStillOpen = 77;

// Runs the dialog modally, lets `act` work on it once it is shown, and returns
// its result; kStillOpen when the actions left it open.
template <typename Act>
int RunModal(TparamsFrm& frm, Act act)
{
    QTimer::singleShot(0, &frm, [&] {
        frm.activateWindow();
        if (!QTest::qWaitForWindowActive(&frm))
            ADD_FAILURE() << "the dialog did not become active";
        act(frm);
        if (frm.isVisible())
            frm.done(kStillOpen);
    });
    return frm.exec();
}

// Restores the default locale when a test ends.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

TEST(ParamsDialog, LayoutAndTabOrder)
{
    LocaleGuard c(QLocale::c());
    TparamsFrm frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("System parameters"));
    EXPECT_EQ(frm.size(), QSize(334, 181));
    EXPECT_EQ(frm.eSigma.geometry(), QRect(8, 8, 318, 33));
    EXPECT_EQ(frm.eRho.geometry(), QRect(8, 47, 318, 33));
    EXPECT_EQ(frm.eBeta.geometry(), QRect(8, 86, 318, 33));
    EXPECT_EQ(frm.btnOk.geometry(), QRect(64, 125, 128, 48));
    EXPECT_EQ(frm.btnCancel.geometry(), QRect(198, 125, 128, 48));
    EXPECT_EQ(frm.eSigma.Caption() + frm.eRho.Caption() + frm.eBeta.Caption(), QStringLiteral("σρβ"));
    EXPECT_EQ(frm.btnOk.IndentSize(), 16);
    EXPECT_EQ(frm.btnCancel.IndentSize(), 0);

    QStringList order;
    RunModal(frm, [&](TparamsFrm& f) {
        for (int i = 0; i < 6; ++i) {
            QWidget* w = QApplication::focusWidget();
            if (auto* e = qobject_cast<TNuEdit*>(w))
                order << e->Caption();
            else if (auto* b = qobject_cast<TNuButton2*>(w))
                order << b->Caption();
            QTest::keyClick(w, Qt::Key_Tab);
        }
        (void)f;
    });
    EXPECT_EQ(order, (QStringList{u"σ"_qs, u"ρ"_qs, u"β"_qs, u"OK"_qs, u"Cancel"_qs, u"σ"_qs}));
}

TEST(ParamsDialog, FourEntersConfirmWithTheTextsUnchanged)
{
    LocaleGuard c(QLocale::c());
    TparamsFrm frm;
    frm.SetParameters({10, 28, 8.0L / 3});
    const int result = RunModal(frm, [](TparamsFrm&) {
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(frm.eSigma.Text(), QStringLiteral("10"));
    EXPECT_EQ(frm.eBeta.Text(), QStringLiteral("2.66666666666667"));
}

TEST(ParamsDialog, CancelCloseBoxAndEscape)
{
    struct Case {
        const char* name;
        void (*act)(TparamsFrm&);
        int expected;
    };
    const Case cases[] = {
        {"Cancel clicked", [](TparamsFrm& f) { QTest::mouseClick(&f.btnCancel, Qt::LeftButton); }, 2},
        {"Space on Cancel", [](TparamsFrm& f) { f.btnCancel.setFocus(); QTest::keyClick(&f.btnCancel, Qt::Key_Space); }, 2},
        {"OK clicked", [](TparamsFrm& f) { QTest::mouseClick(&f.btnOk, Qt::LeftButton); }, 1},
        {"close box", [](TparamsFrm& f) { f.close(); }, 2},
        {"Escape everywhere",
         [](TparamsFrm& f) {
             for (QWidget* w : std::initializer_list<QWidget*>{&f.eSigma, &f.eRho, &f.eBeta, &f.btnOk, &f.btnCancel}) {
                 w->setFocus();
                 QTest::keyClick(w, Qt::Key_Escape);
             }
         },
         kStillOpen},
    };
    for (const Case& c : cases) {
        TparamsFrm frm;
        frm.SetParameters({10, 28, 8.0L / 3});
        EXPECT_EQ(RunModal(frm, c.act), c.expected) << c.name;
    }
}

// OK with a text that does not convert leaves the dialog open with every text
// as typed: each bad edit framed in red with its reason as tooltip, the first
// one focused, one error box naming them and what they take. Once the texts
// are mended, OK closes the dialog and the values read back.
TEST(ParamsDialog, OKWithTextsThatDoNotConvertKeepsTheDialogOpen)
{
    const QString accepted = u" takes a number such as 10, -2.5 or 1.5E-3, between -1.7E308 and 1.7E308."_qs;
    const struct {
        const char* sigma;
        const char* rho;
        const char* beta;
        QString message;
        QString bad;  // the captions of the edits marked
        TNuEdit TparamsFrm::*focused;
    } cases[] = {
        {"", "28", "3", u"σ is empty. σ"_qs + accepted, u"σ"_qs, &TparamsFrm::eSigma},
        {"10", "abc", "3", u"ρ: 'abc' is not a number. ρ"_qs + accepted, u"ρ"_qs, &TparamsFrm::eRho},
        {"10", "28", "1e999", u"β: 1e999 is out of range. β"_qs + accepted, u"β"_qs, &TparamsFrm::eBeta},
        {"10", "28", "-1e-999", u"β: -1e-999 is out of range. β"_qs + accepted, u"β"_qs, &TparamsFrm::eBeta},
        {"1.2.3", "28", "1,5",
         u"σ: '1.2.3' is not a number. σ"_qs + accepted + u"\nβ: '1,5' is not a number. β"_qs + accepted, u"σβ"_qs,
         &TparamsFrm::eSigma},
    };
    LocaleGuard cLocale(QLocale::c());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QStringList reported;
        const TErrorReporter previous = SetErrorReporter([&](const QString& m) { reported << m; });
        TparamsFrm frm;
        frm.SetParameters({1, 2, 3});
        const QString texts[] = {QString::fromUtf8(c.sigma), QString::fromUtf8(c.rho), QString::fromUtf8(c.beta)};
        TNuEdit* edits[] = {&frm.eSigma, &frm.eRho, &frm.eBeta};
        const int result = RunModal(frm, [&](TparamsFrm& f) {
            for (int i = 0; i < 3; ++i)
                edits[i]->SetText(texts[i]);
            for (int i = 0; i < 4; ++i)  // Enter through the three edits to OK, which confirms
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(reported, QStringList{c.message});
            EXPECT_EQ(QApplication::focusWidget(), &(f.*c.focused));
            for (int i = 0; i < 3; ++i) {
                const bool bad = c.bad.contains(edits[i]->Caption());
                EXPECT_EQ(edits[i]->Text(), texts[i]) << "the typed text stays";
                EXPECT_EQ(edits[i]->BorderColor(), bad ? 0x0000FFu : TNuEdit::kDefaultBorderColor) << i;
                EXPECT_EQ(!edits[i]->toolTip().isEmpty(), bad) << i;
            }
            // Mending the texts takes the marks away; OK then closes the dialog.
            for (TNuEdit* edit : edits)
                edit->SetText(QStringLiteral("7.5"));
            for (TNuEdit* edit : edits) {
                EXPECT_EQ(edit->BorderColor(), TNuEdit::kDefaultBorderColor);
                EXPECT_TRUE(edit->toolTip().isEmpty());
            }
            QTest::mouseClick(&f.btnOk, Qt::LeftButton);
        });
        SetErrorReporter(previous);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(reported.size(), 1);
        EXPECT_EQ(frm.Parameters().Beta, 7.5L);
    }
}

TEST(ParamsDialog, TypedTextIsReplacedAndReadBack)
{
    LocaleGuard c(QLocale::c());
    TparamsFrm frm;
    frm.SetParameters({10, 28, 8.0L / 3});
    frm.eRho.SelectAll();
    QTest::keyClicks(&frm.eRho, QStringLiteral("1.5e2"));
    const TparamsFrm::TParameters p = frm.Parameters();
    EXPECT_EQ(p.Sigma, 10);
    EXPECT_EQ(p.Rho, 150);
    // Read back in the full precision of TNuR, not rounded to double.
    EXPECT_EQ(p.Beta, 2.66666666666667L);
}

// A text that does not convert leaves every parameter as it was: all three are
// read before any is handed back, and the error names the offending text.
TEST(ParamsDialog, AnInvalidTextChangesNoParameter)
{
    LocaleGuard c(QLocale::c());
    TparamsFrm frm;
    TparamsFrm::TParameters stored{10, 28, 8.0L / 3};
    frm.SetParameters({5, 6, 7});
    frm.eRho.SetText(QStringLiteral("abc"));
    std::string message;
    try {
        stored = frm.Parameters();
    } catch (const EConvertError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "'abc' is not a valid floating point value");
    EXPECT_EQ(stored.Sigma, 10);  // σ = 5 converted before ρ failed, yet is not applied
    EXPECT_EQ(stored.Rho, 28);
}

TEST(ParamsDialog, ParameterTexts)
{
    LocaleGuard c(QLocale::c());
    const std::pair<TNuR, const char*> shown[] = {
        {10, "10"}, {8.0L / 3, "2.66666666666667"}, {-0.5, "-0.5"}, {1e-7L, "1E-7"}, {1e20L, "1E20"}, {0, "0"},
    };
    for (const auto& [value, text] : shown)
        EXPECT_EQ(ParameterToText(value), QString::fromLatin1(text)) << text;

    for (const char* bad : {"", "abc", "1.2.3", "1,5", "1e", "--1", "1,000"})
        EXPECT_THROW(TextToParameter(QString::fromLatin1(bad)), EConvertError) << bad;
    EXPECT_EQ(TextToParameter(QStringLiteral(" 2.5 ")), 2.5L);
    EXPECT_EQ(TextToParameter(QStringLiteral("-1.5E3")), -1500);
}

TEST(ParamsDialog, CommaDecimalLocale)
{
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    TparamsFrm frm;
    frm.SetParameters({10, 28, 8.0L / 3});
    EXPECT_EQ(frm.eBeta.Text(), QStringLiteral("2,66666666666667"));
    EXPECT_EQ(frm.Parameters().Beta, 2.66666666666667L);
    EXPECT_EQ(TextToParameter(QStringLiteral("2,5")), 2.5L);
    // "." groups thousands here; reading 2.5 as 25 would be silently wrong.
    EXPECT_THROW(TextToParameter(QStringLiteral("2.5")), EConvertError);
    EXPECT_EQ(ParameterTextError(u"σ"_qs, u"2.5"_qs),
              u"σ: '2.5' is not a number. σ takes a number such as 10, -2,5 or 1,5E-3, between -1,7E308 and 1,7E308."_qs);
    EXPECT_EQ(ParameterTextError(u"σ"_qs, u"2,5"_qs), QString());

    // The initial point keeps "." whatever the locale.
    TNuRArray point;
    EXPECT_TRUE(TextToInitialPoint(QStringLiteral("2.5, 3, 4"), point));
    EXPECT_EQ(point, (TNuRArray{2.5L, 3, 4}));
    EXPECT_FALSE(TextToInitialPoint(QStringLiteral("2,5, 3, 4"), point));
}

TEST(InitialPoint, TypedForms)
{
    EXPECT_EQ(InitialPointToText({1, 1, 1}), QStringLiteral("(1, 1, 1)"));
    const std::pair<const char*, TNuRArray> accepted[] = {
        {"2, 3, 4", {2, 3, 4}},
        {"(2, 3, 4)", {2, 3, 4}},
        {"2 3 4", {2, 3, 4}},
        {"  (2,3,4)  ", {2, 3, 4}},
        {"1e1, -2.5, 0.5", {10, -2.5L, 0.5L}},
        {"\t(2,3,4)\n", {2, 3, 4}},
        {"\"2\", 3, +4", {2, 3, 4}},
        {".5, 5., 1E-1", {0.5L, 5, 0.1L}},
    };
    for (const auto& [text, expected] : accepted) {
        TNuRArray point{9, 9, 9};
        EXPECT_TRUE(TextToInitialPoint(QString::fromUtf8(text), point)) << text;
        EXPECT_EQ(point, expected) << text;
    }
    for (const char* text : {"2,3", "2,3,4,5", "2,,3", "2,5, 3, 4", "((2,3,4))", "2,3,", "", "a, b, c", "2, 3, 4e",
                             "2, 3, 0x10", "2, 3, inf", "1,000, 2, 3"}) {
        TNuRArray point{9, 9, 9};
        EXPECT_FALSE(TextToInitialPoint(QString::fromUtf8(text), point)) << text;
        EXPECT_EQ(point, (TNuRArray{9, 9, 9})) << text;
        EXPECT_TRUE(InitialPointTextError(QString::fromUtf8(text)).startsWith(u"Invalid coordinates.\n"_qs)) << text;
    }
    EXPECT_EQ(InitialPointTextError(u"(2, 3, 4)"_qs), QString());
}

// The error names what is wrong and shows the form the point takes.
TEST(InitialPoint, ErrorSaysWhatIsWrongAndTheExpectedForm)
{
    const QString form = u"\nThe initial point takes three numbers in the form (x, y, z), written with \".\" as the "
                         u"decimal point, such as (1, -2.5, 1.5e2)."_qs;
    const std::pair<const char*, const char*> cases[] = {
        {"", "No coordinates were given."},
        {"2,3", "2 items were given, not three."},
        {"2,3,4,5", "4 items were given, not three."},
        {"2, abc, 4", "y: 'abc' is not a number."},
        {"2,,3", "y: '' is not a number."},
        {"1, 2, 1e99999", "z: 1e99999 is out of range."},
    };
    for (const auto& [text, why] : cases)
        EXPECT_EQ(InitialPointTextError(QString::fromUtf8(text)), u"Invalid coordinates.\n"_qs + QString::fromUtf8(why) + form)
            << text;
}
