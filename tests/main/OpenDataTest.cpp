// "Open point set..." and "Copy picture" through the window: files chosen in
// the real open dialog, the curve they give, the activation recompute that
// must not replace it, damaged files, and the clipboard against "Save...".

#include <QClipboard>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "TempDir.h"
#include "common/PointSet.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/SeparationPlot.h"
#include "main/ExportFiles.h"
#include "main/MainStatusBar.h"
#include "recording/MainScene.h"
#include "session/ExplorationFile.h"
#include "view3d/VisualizationControl3D.h"

namespace {

std::vector<TNuRArray> Points(const TNuSet& set)
{
    std::vector<TNuRArray> points;
    for (const auto& v : set.Vectors)
        points.emplace_back(v.begin(), v.end());
    return points;
}

TNuSet SmallSet()
{
    TNuSet set;
    InitPointSet(set);
    SetPointSetCapacity(set, 4);
    const TNuR points[4][4] = {{1.5L, -2, 3, 0xFF0000}, {4, 5.25L, -6, 0x00FF00}, {-7, 8, 9.125L, 0x0000FF},
                               {10, 11, 12, 0xFFFFFF}};
    for (const auto& p : points)
        AppendPoint(set, p);
    FinishPointSet(set);
    return set;
}

void WriteText(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// Opens `fileName` through the open dialog; an error box that follows is
// dismissed and its text kept.
void Open(TmainFrm& window, const std::string& fileName, QString* errorText = nullptr)
{
    TModalAnswers answers({SaveAs(QString::fromStdString(fileName)), Dismiss(nullptr, errorText)});
    Trigger(window, "aOpenPointSet");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 10000));
}

// As after a dialog when the window manager hands the activation back: the
// start-up timer runs once.
void Reactivate(TmainFrm& window)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    QTimer* timer = FindTimer(window, "InitTimer");
    ASSERT_TRUE(timer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 10000));
}

TModalAnswer AcceptParameters()
{
    return [](QWidget* window) {
        auto* dialog = qobject_cast<QDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Accepted); });
    };
}

TEST(OpenData, DataFileAndCsvReplaceTheCurveAndSurviveActivationUntilParametersAreSet)
{
    TempDir dir;
    const auto window = StartedMainWindow();
    const std::vector<TNuRArray> computed = Points(window->Model().Points);

    const TNuSet small = SmallSet();
    SaveNumiraFile(small, dir.File("small.nrd"));
    Open(*window, dir.File("small.nrd"));
    EXPECT_EQ(Points(window->Model().Points), Points(small));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq - small.nrd"));
    Reactivate(*window);
    EXPECT_EQ(Points(window->Model().Points), Points(small)) << "the start-up recompute replaced the opened set";

    // Columns in another order; the speed column colours the points on the
    // file's own scale (on Lorenz's 0 … 500 both would be nearly the same blue),
    // which the legend names.
    WriteText(dir.File("points.CSV"), "speed,z,y,x\r\n3,1,2,0.5\r\n\r\n40,-1,-2,-0.5\r\n21.5,0,0,0\n");
    Open(*window, dir.File("points.CSV"));
    const TNuR blue = 0xFF0000, red = 0x0000FF, green = 0x00FF00;  // $00BBGGRR
    EXPECT_EQ(Points(window->Model().Points),
              (std::vector<TNuRArray>{{0.5L, 2, 1, blue}, {-0.5L, -2, -1, red}, {0, 0, 0, green}}));
    EXPECT_EQ(window->Parts().Legend->SpeedRange(), (std::optional<std::pair<double, double>>{{3, 40}}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq - points.CSV"));
    // Colouring the lines keeps the opened set (its colours are the file's).
    Trigger(*window, "aColouredLines");
    EXPECT_EQ(window->Model().Points.Vectors.size(), 3u);

    // Several trajectories: the first is shown and the caption says so.
    WriteText(dir.File("three.csv"), "x,y,z,trajectory\n1,1,1,2\n2,2,2,0\n3,3,3,0\n4,4,4,1\n");
    Open(*window, dir.File("three.csv"));
    EXPECT_EQ(Points(window->Model().Points), (std::vector<TNuRArray>{{2, 2, 2, 0xFFFFFF}, {3, 3, 3, 0xFFFFFF}}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq - three.csv (trajectory 0, the first of 3)"));
    Trigger(*window, "aColouredLines");

    {
        TModalAnswers answers({AcceptParameters()});
        Trigger(*window, "aParameters");
        ASSERT_TRUE(answers.AllAnswered());
    }
    // A computed trajectory again (beta went through the dialog's rounded text).
    EXPECT_EQ(window->Model().Points.Vectors.size(), computed.size());
    EXPECT_EQ(window->Model().Points.Vectors[0][0], computed.front()[0]);  // x of the first step: no beta in it
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq"));
    EXPECT_TRUE(window->Model().OpenedSetName.isEmpty());
}

// An opened set takes the place of the nearby trajectories and of what was
// measured on them; a command that computes again says it replaced the set.
TEST(OpenData, AnOpenedSetReplacesTheNearbyTrajectoriesAndTheirSeparation)
{
    TempDir dir;
    const auto window = StartedMainWindow();
    Trigger(*window, "aAddNearby");
    Trigger(*window, "aAddNearby");
    Trigger(*window, "aSeparationPlot");
    TSeparationPlot& plot = window->Parts().Separation->Plot();
    // Lorenz is drawn with forward Euler: the plot follows its runs with RK4 in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot.Series().size() == 2u; }, 30000));

    WriteText(dir.File("points.csv"), "x,y,z\n1,2,3\n4,5,6\n7,8,9\n");
    Open(*window, dir.File("points.csv"));
    EXPECT_EQ(window->Model().Points.Vectors.size(), 3u);
    EXPECT_TRUE(window->Model().Nearby.empty());
    EXPECT_EQ(TMainSceneJobs(window->View().DrawJobs).NearbyCount(), 0) << "the old neighbours are still drawn";
    EXPECT_TRUE(window->Parts().Legend->Trajectories().empty());
    EXPECT_TRUE(plot.Series().empty());
    EXPECT_TRUE(plot.Summary().contains(QStringLiteral("points.csv"))) << plot.Summary().toStdString();
    EXPECT_FALSE(FindTimer(*window, "LyapunovTimer")->isActive()) << "the old system's exponent would follow";
    EXPECT_FALSE(plot.Summary().contains(QStringLiteral("exponent"))) << plot.Summary().toStdString();
    window->UpdateActions();
    EXPECT_FALSE(FindAction(*window, "aRemoveNearby")->isEnabled());
    EXPECT_EQ(window->Model().OpenedSetName, QStringLiteral("points.csv"));

    // Computing again replaces the opened set, and the window says so.
    Trigger(*window, "aAddNearby");
    EXPECT_TRUE(window->Model().OpenedSetName.isEmpty());
    EXPECT_EQ(window->Model().Nearby.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return plot.Series().size() == 1u; }, 30000));
    const QLabel* notice = window->findChild<QLabel*>(QStringLiteral("ViewNoticeText"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("points.csv"))) << notice->text().toStdString();
}

TEST(OpenData, ADamagedFileIsRefusedByNameAndLeavesTheSceneAsItWas)
{
    TempDir dir;
    const auto window = StartedMainWindow();
    SaveNumiraFile(SmallSet(), dir.File("small.nrd"));
    Open(*window, dir.File("small.nrd"));
    const std::vector<TNuRArray> shown = Points(window->Model().Points);

    std::string bytes = ReadWholeFile(dir.File("small.nrd"));
    WriteText(dir.File("cut.nrd"), bytes.substr(0, bytes.size() - 3));
    WriteText(dir.File("text.nrd"), "x,y,z\n1,2,3\n");
    WriteText(dir.File("bad.csv"), "x,y,z\n1,2,3\n4,five,6\n");
    WriteText(dir.File("empty.csv"), "");
    for (const char* name : {"cut.nrd", "text.nrd", "bad.csv", "empty.csv"}) {
        SCOPED_TRACE(name);
        QString error;
        Open(*window, dir.File(name), &error);
        EXPECT_TRUE(error.contains(QStringLiteral("Cannot open"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(name))) << error.toStdString();
        EXPECT_EQ(Points(window->Model().Points), shown);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq - small.nrd"));
    }
}

TEST(CopyPicture, TheClipboardHoldsThePixelsSaveWrites)
{
    TempDir dir;
    const auto window = StartedMainWindow();
    Trigger(*window, "aShowBall");
    QApplication::clipboard()->clear();
    Trigger(*window, "aCopyPicture");
    const QImage copied = QApplication::clipboard()->image();
    {
        TModalAnswers answers({SaveAs(QString::fromStdString(dir.File("view.bmp")))});
        Trigger(*window, "aSave");
        ASSERT_TRUE(answers.AllAnswered());
    }
    const QImage saved = QImageReader(QString::fromStdString(dir.File("view.bmp"))).read();
    ASSERT_FALSE(saved.isNull());
    ASSERT_EQ(copied.size(), saved.size());
    ASSERT_EQ(copied.size(), window->View().size() * window->View().devicePixelRatio());
    const QImage a = copied.convertToFormat(QImage::Format_RGB32), b = saved.convertToFormat(QImage::Format_RGB32);
    int differing = 0, lit = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
            lit += (a.pixel(x, y) & 0xFFFFFF) != 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 1000) << "the copied view shows no curve";
}

}  // namespace

// A large file is read in the background: Cancel leaves the scene as it was,
// a whole file replaces the curve, and a fault found at its end is named in
// the error box with the scene kept.
TEST(OpenData, ALargeFileIsReadInTheBackground)
{
    TempDir dir;
    const auto window = StartedMainWindow();
    Trigger(*window, "aStatusBar");
    constexpr int kRows = 300'000;  // about 14 MB
    std::string rows = "x,y,z\n";
    char line[96];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(line, sizeof line, "%d.123456789012345678,%d.5,-%d.25\n", i % 40, i % 30, i % 20);
        rows += line;
    }
    const std::string big = dir.File("big.csv"), bad = dir.File("bad.csv");
    WriteText(big, rows);
    WriteText(bad, rows + "1,two,3\n");
    const std::vector<TNuRArray> computed = Points(window->Model().Points);
    auto& cancel = window->findChild<TMainStatusBar*>()->CancelWorkButton();

    {
        TModalAnswers answers({SaveAs(QString::fromStdString(big))});
        Trigger(*window, "aOpenPointSet");
    }
    ASSERT_TRUE(window->Parts().Computation->Computing());
    EXPECT_TRUE(cancel.isVisible());
    QTest::mouseClick(&cancel, Qt::LeftButton);
    EXPECT_FALSE(window->Parts().Computation->Computing());
    QTest::qWait(300);
    EXPECT_EQ(Points(window->Model().Points), computed);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq"));

    {
        TModalAnswers answers({SaveAs(QString::fromStdString(big))});
        Trigger(*window, "aOpenPointSet");
    }
    window->Parts().Computation->Wait();
    ASSERT_EQ(window->Model().Points.Vectors.size(), std::size_t(kRows));
    EXPECT_EQ(window->Model().Points.Vectors[kRows - 1][0], 39.123456789012345678L);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq - big.csv"));

    QString error;
    {
        TModalAnswers answers({SaveAs(QString::fromStdString(bad)), Dismiss(nullptr, &error)});
        Trigger(*window, "aOpenPointSet");
        window->Parts().Computation->Wait();
        EXPECT_TRUE(answers.AllAnswered());
    }
    EXPECT_TRUE(error.contains(QStringLiteral("bad.csv")) && error.contains(QStringLiteral("\"two\" is not a number")))
        << error.toStdString();
    EXPECT_EQ(window->Model().Points.Vectors.size(), std::size_t(kRows));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq - big.csv"));
}

// Files dropped on the window open as their commands open them: a point set
// replaces the curve, an exploration document takes over the exploration,
// other files are not taken.
TEST(OpenData, DroppedFilesOpen)
{
    TempDir dir;
    const auto window = StartedMainWindow();
    WriteText(dir.File("points.csv"), "x,y,z\n1,2,3\n4,5,6\n");
    WriteText(dir.File("notes.txt"), "x,y,z\n1,2,3\n");
    const auto drop = [&](const std::string& fileName) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(fileName))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
        return true;
    };
    EXPECT_FALSE(drop(dir.File("notes.txt")));
    ASSERT_TRUE(drop(dir.File("points.csv")));
    EXPECT_EQ(window->Model().Points.Vectors.size(), 2u);
    EXPECT_EQ(window->Model().OpenedSetName, QStringLiteral("points.csv"));

    TExploration rossler;
    rossler.Trajectory.System = "rossler";
    SaveExplorationFile(rossler, QString::fromStdString(dir.File("study.vortiq")));
    ASSERT_TRUE(drop(dir.File("study.vortiq")));
    EXPECT_EQ(window->Model().Trajectory.Request.System, "rossler");
    EXPECT_TRUE(window->Model().OpenedSetName.isEmpty());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("study.vortiq"))) << window->windowTitle().toStdString();
}
