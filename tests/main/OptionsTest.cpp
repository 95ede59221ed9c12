#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <cmath>

#include "MainTestSupport.h"
#include "controls/ColorSelectorDialog.h"
#include "controls/NuEdit.h"
#include "dialogs/ParametersDialog.h"
#include "recording/MainScene.h"
#include "view3d/VisualizationControl3D.h"

namespace {

TNuRArray LastPoint(const TmainFrm& window)
{
    const auto p = window.Model().Points.Vectors[window.Model().Points.Vectors.size() - 1];
    return {p.begin(), p.end()};
}

TEST(Options, SkipInitialRegionTogglesBetween100000And99001Points)
{
    const auto window = StartedMainWindow();
    const TNuRArray last = LastPoint(*window);
    Trigger(*window, "aSkipInitial");
    EXPECT_TRUE(FindAction(*window, "aSkipInitial")->isChecked());
    EXPECT_EQ(window->Model().Points.Vectors.size(), 99001u);
    EXPECT_EQ(LastPoint(*window), last);  // the same motion, only its start left out
    Trigger(*window, "aSkipInitial");
    EXPECT_FALSE(FindAction(*window, "aSkipInitial")->isChecked());
    EXPECT_EQ(window->Model().Points.Vectors.size(), 100000u);
}

// Types into an input box and presses OK after this answer returns, so that
// an error box the OK raises gets answered in turn.
TModalAnswer TypeThenOK(const QString& text, QString* shown)
{
    return [=](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
        auto* ok = box->findChild<QPushButton*>(QStringLiteral("OKButton"));
        if (!edit || !ok) {
            ADD_FAILURE() << "not an input box: " << box->metaObject()->className();
            box->close();
            return;
        }
        *shown = edit->text();
        edit->setText(text);
        QTimer::singleShot(0, ok, &QPushButton::click);
    };
}

TEST(Options, InitialPointInputs)
{
    const struct {
        const char* Typed;
        bool Accepted;
        TNuRArray Point;
    } cases[] = {
        {"2, 3, 4", true, {2, 3, 4}},
        {"(2, 3, 4)", true, {2, 3, 4}},
        {"2 3 4", true, {2, 3, 4}},
        {"  (2,3,4)  ", true, {2, 3, 4}},
        {"1e1, -2.5, 0.5", true, {10, -2.5L, 0.5L}},
        {"2,3", false, {}},
        {"2,3,4,5", false, {}},
        {"2,,3", false, {}},
        {"2,5, 3, 4", false, {}},
        {"((2,3,4))", false, {}},
        {"a, b, c", false, {}},
    };
    const auto window = StartedMainWindow();
    for (const auto& c : cases) {
        const TState before = window->Model().Trajectory.InitialPoint();
        const TNuRArray lastBefore = LastPoint(*window);
        QString shown, errorText, keptText;
        // A refused point leaves the box open with the text as typed; it is cancelled then.
        TModalAnswers answers(c.Accepted ? std::vector<TModalAnswer>{TypeIntoBox(QString::fromUtf8(c.Typed), true, &shown)}
                                         : std::vector<TModalAnswer>{TypeThenOK(QString::fromUtf8(c.Typed), &shown),
                                                                     Dismiss(nullptr, &errorText),
                                                                     TypeIntoBox({}, false, &keptText)});
        Trigger(*window, "aInitialPoint");
        EXPECT_TRUE(answers.AllAnswered()) << c.Typed;
        if (c.Accepted) {
            const TState now = window->Model().Trajectory.InitialPoint();
            EXPECT_EQ(TNuRArray(now.begin(), now.end()), c.Point) << c.Typed;
            EXPECT_NE(LastPoint(*window), lastBefore) << c.Typed << ": not recomputed";
        } else {
            EXPECT_EQ(window->Model().Trajectory.InitialPoint(), before) << c.Typed;
            EXPECT_TRUE(errorText.contains(QStringLiteral("Invalid coordinates.\n"))) << c.Typed;
            EXPECT_EQ(keptText, QString::fromUtf8(c.Typed));
        }
        // Back to the default for the next case, through the box again.
        TModalAnswers reset({TypeIntoBox(QStringLiteral("1, 1, 1"))});
        Trigger(*window, "aInitialPoint");
    }
    QString shown;
    TModalAnswers answers({TypeIntoBox(QStringLiteral("1, 1, 1"), false, &shown)});
    Trigger(*window, "aInitialPoint");
    EXPECT_EQ(shown, QStringLiteral("(1, 1, 1)"));
}

TEST(Options, SystemParametersAreAppliedAllOrNothing)
{
    QLocale::setDefault(QLocale::c());
    const auto window = StartedMainWindow();
    const TNuRArray defaultLast = LastPoint(*window);
    QStringList shown;
    {
        TModalAnswers answers({SetParameters(QStringLiteral("10"), QStringLiteral("29"), QStringLiteral("3"), &shown)});
        Trigger(*window, "aParameters");
        ASSERT_TRUE(answers.AllAnswered());
    }
    EXPECT_EQ(shown, (QStringList{"10", "28", "2.66666666666667"}));
    EXPECT_EQ(window->Model().Trajectory.Parameter("rho"), 29);
    EXPECT_EQ(window->Model().Trajectory.Parameter("beta"), 3);
    EXPECT_NE(LastPoint(*window), defaultLast);

    // A text that is not a number keeps the dialog open and changes none of the three.
    QString errorText;
    bool stillOpen = false;
    {
        TModalAnswers answers({SetParameters(QStringLiteral("11"), QStringLiteral("abc"), QStringLiteral("4")),
                               Dismiss(nullptr, &errorText), [&](QWidget* dialog) {
                                   stillOpen = qobject_cast<TparamsFrm*>(dialog) != nullptr;
                                   dialog->close();
                               }});
        Trigger(*window, "aParameters");
        ASSERT_TRUE(answers.AllAnswered());
    }
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(errorText.contains(QStringLiteral("ρ: 'abc' is not a number."))) << errorText.toStdString();
    EXPECT_EQ(window->Model().Trajectory.Parameter("sigma"), 10);
    EXPECT_EQ(window->Model().Trajectory.Parameter("rho"), 29);
    EXPECT_EQ(window->Model().Trajectory.Parameter("beta"), 3);
}

TEST(Options, ATrajectoryThatOverflowsIsNamedAndTheViewStaysUsable)
{
    QLocale::setDefault(QLocale::c());
    const auto window = StartedMainWindow();
    Trigger(*window, "aStatusBar");
    const QLabel* hint = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel3"));
    {
        TModalAnswers answers({SetParameters(QStringLiteral("1e300"), QStringLiteral("28"), QStringLiteral("3"))});
        Trigger(*window, "aParameters");
        ASSERT_TRUE(answers.AllAnswered());
    }
    const QString prefix = QStringLiteral("The trajectory leaves every bound at t = ");
    ASSERT_TRUE(hint->text().startsWith(prefix)) << hint->text().toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq - ") + hint->text());
    // The time named is that of the first point that is not finite.
    bool isNumber = false;
    const double time = hint->text().mid(prefix.size()).toDouble(&isNumber);
    ASSERT_TRUE(isNumber) << hint->text().toStdString();
    const auto finite = [&](long index) {
        const auto p = window->Model().Points.Vectors[static_cast<std::size_t>(index)];
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    };
    const long first = std::lround(time / 0.001) - 1;  // point i lies at step i + 1
    ASSERT_GT(first, 0);
    EXPECT_FALSE(finite(first));
    EXPECT_TRUE(finite(first - 1));

    // The camera and the menus go on working; a valid parameter brings the curve back.
    const TNuR azimuth = window->View().Azimuth;
    window->View().setFocus();
    QTest::keyClick(&window->View(), Qt::Key_Left);
    EXPECT_EQ(window->View().Azimuth, azimuth + 1);
    Trigger(*window, "aFitView");
    Trigger(*window, "aResetView");
    Trigger(*window, "aRepaint");
    {
        TModalAnswers answers({SetParameters(QStringLiteral("10"), QStringLiteral("28"), QStringLiteral("3"))});
        Trigger(*window, "aParameters");
        ASSERT_TRUE(answers.AllAnswered());
    }
    EXPECT_EQ(hint->text(), "");
    EXPECT_EQ(window->windowTitle(), "Vortiq");
    EXPECT_TRUE(finite(static_cast<long>(window->Model().Points.Vectors.size()) - 1));
}

TEST(Options, BallColourComesFromTheColourDialog)
{
    const auto window = StartedMainWindow();
    const auto ballColour = [&] { return TMainSceneJobs(window->View().DrawJobs).Ball().Style.Color; };
    EXPECT_EQ(ballColour(), 255u);
    const auto pick = [](TColor colour, bool ok) {
        return [=](QWidget* shown) {
            auto* dialog = qobject_cast<TclrDlg*>(shown);
            if (!dialog) {
                ADD_FAILURE() << "not the colour dialog: " << shown->metaObject()->className();
                shown->close();
                return;
            }
            dialog->ShowColor(colour);
            dialog->done(ok ? ModalResults::mrOk : ModalResults::mrCancel);
        };
    };
    {
        TModalAnswers answers({pick(0x00FF00, false)});
        Trigger(*window, "aBallColour");
        ASSERT_TRUE(answers.AllAnswered());
    }
    EXPECT_EQ(ballColour(), 255u);
    {
        TModalAnswers answers({pick(0x00FF00, true)});
        Trigger(*window, "aBallColour");
        ASSERT_TRUE(answers.AllAnswered());
    }
    EXPECT_EQ(ballColour(), 0x00FF00u);
}

}  // namespace
