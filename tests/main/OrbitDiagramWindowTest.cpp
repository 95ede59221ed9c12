// The orbit diagram in the window: the library's diagram computed off the
// window's thread, the command line's bytes exported, a click that sets the
// exploration's parameter as one undo step, a drag that zooms, cancel and a
// newer computation replacing an older one, bad fields.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "MainTestSupport.h"
#include "controls/ParameterText.h"
#include "main/AnalysisWindows.h"
#include "dialogs/OrbitDiagramPicture.h"
#include "dialogs/OrbitDiagramWindow.h"
#include "dialogs/PlotPicture.h"

namespace {

TOrbitDiagramWindow& OpenOrbitDiagram(TmainFrm& window)
{
    Trigger(window, "aOrbitDiagram");
    TOrbitDiagramWindow* orbit = window.Parts().Analysis->OrbitWindow();
    EXPECT_NE(orbit, nullptr);
    EXPECT_TRUE(orbit->isVisible());
    return *orbit;
}

void SetFields(TOrbitDiagramWindow& orbit, const char* parameter, const char* from, const char* to, int count,
               const char* transient, const char* record)
{
    orbit.Parameter().setCurrentIndex(orbit.Parameter().findData(QString::fromLatin1(parameter)));
    orbit.From().setText(QString::fromLatin1(from));
    orbit.To().setText(QString::fromLatin1(to));
    orbit.Count().setValue(count);
    orbit.Transient().setText(QString::fromLatin1(transient));
    orbit.RecordTime().setText(QString::fromLatin1(record));
}

bool WaitUntilDone(const TOrbitDiagramWindow& orbit)
{
    return QTest::qWaitFor([&] { return !orbit.Computing(); }, 120000);
}

bool SameBits(TNuR a, TNuR b) { return std::memcmp(&a, &b, 10) == 0; }

// The canvas point of parameter value k of the diagram shown, halfway up.
QPoint ValuePoint(const TOrbitDiagramWindow& orbit, int k)
{
    const QRect plot = orbit.Plot();
    const double x = plot.left() + double(k) / (orbit.Settings().Count - 1) * (plot.width() - 1);
    return {static_cast<int>(std::lround(x)), plot.center().y()};
}

TNuR ShownParameter(const TmainFrm& window, const std::string& name)
{
    for (const TSystemParameter& p : window.Model().ShownSystem.Parameters)
        if (p.Name == name)
            return p.Value;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

// Pixels of `image` inside `area` within a small distance of `colour`.
int PixelsNear(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <= 30)
                ++count;
        }
    return count;
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(OrbitDiagramWindow, ComputesTheLibrarysDiagramAndExportsTheCommandLinesBytes)
{
    TTrajectoryRequest rossler;
    rossler.System = "rossler";
    const auto window = StartedMainWindow(rossler);
    TOrbitDiagramWindow& orbit = OpenOrbitDiagram(*window);
    // Rössler's own defaults: its first parameter, 0.5× to 1.5× of it, maxima of x.
    EXPECT_EQ(orbit.Parameter().currentData().toString(), "a");
    EXPECT_EQ(TextToParameter(orbit.From().text()), 0.1L);
    EXPECT_EQ(TextToParameter(orbit.To().text()), 0.3L);
    EXPECT_EQ(orbit.Coordinate().currentIndex(), 0);
    EXPECT_EQ(orbit.Count().value(), 800);
    EXPECT_FALSE(orbit.ContinueFromPrevious().isChecked());

    SetFields(orbit, "c", "2.5", "4", 7, "100", "60");
    QTest::mouseClick(&orbit.ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(orbit.Computing()) << orbit.Message().toStdString();
    EXPECT_TRUE(orbit.Progress().isVisible());
    ASSERT_TRUE(WaitUntilDone(orbit));
    ASSERT_TRUE(orbit.HasDiagram()) << orbit.Message().toStdString();
    EXPECT_FALSE(orbit.Progress().isVisible());

    TOrbitDiagramSettings settings;
    settings.Parameter = "c";
    settings.From = 2.5L;
    settings.To = 4;
    settings.Count = 7;
    settings.Transient = 100;
    settings.RecordTime = 60;
    const TOrbitDiagram expected = ComputeOrbitDiagram(window->Model().Trajectory.Request, settings);
    ASSERT_EQ(orbit.Diagram().Columns.size(), expected.Columns.size());
    for (std::size_t k = 0; k < expected.Columns.size(); ++k) {
        const std::vector<TNuR>& got = orbit.Diagram().Columns[k].Values;
        const std::vector<TNuR>& want = expected.Columns[k].Values;
        ASSERT_EQ(got.size(), want.size()) << k;
        ASSERT_FALSE(want.empty());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(SameBits(got[i], want[i])) << k << ", " << i;
    }

    // The exports through their buttons, byte for byte what the command line writes.
    QTemporaryDir folder;
    orbit.SetAskFileName([&](const QString& suffix) { return folder.filePath(QStringLiteral("window.") + suffix); });
    for (QPushButton* button : orbit.findChildren<QPushButton*>())
        if (button->text().startsWith(QStringLiteral("Export")))
            QTest::mouseClick(button, Qt::LeftButton);
    QProcess program;
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As run from a terminal without a display.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTIQ_EXECUTABLE),
                  QStringList{QStringLiteral("--system"), QStringLiteral("rossler"), QStringLiteral("--orbit-diagram"),
                              QStringLiteral("c=2.5:4:7"), QStringLiteral("--transient"), QStringLiteral("100"),
                              QStringLiteral("--record-time"), QStringLiteral("60"), QStringLiteral("--save-data"),
                              QStringLiteral("cli.csv"), QStringLiteral("--export"), QStringLiteral("cli.png"),
                              QStringLiteral("--size"), QStringLiteral("800x500")});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QByteArray csv = ReadAll(folder.filePath(QStringLiteral("window.csv")));
    EXPECT_EQ(csv.count('\n'), 1 + [&] {
        qsizetype rows = 0;
        for (const TOrbitColumn& column : expected.Columns)
            rows += static_cast<qsizetype>(column.Values.size());
        return rows;
    }());
    EXPECT_TRUE(csv.startsWith("c,x\n"));
    EXPECT_EQ(csv, ReadAll(folder.filePath(QStringLiteral("cli.csv"))));
    const QImage fromWindow(folder.filePath(QStringLiteral("window.png")));
    const QImage fromCommandLine(folder.filePath(QStringLiteral("cli.png")));
    EXPECT_EQ(fromWindow.size(), QSize(800, 500));
    EXPECT_EQ(fromWindow, fromCommandLine);

    // Continuing from the previous value: the library's continued diagram,
    // whose later values start elsewhere than from the initial point.
    orbit.ContinueFromPrevious().setChecked(true);
    ASSERT_TRUE(orbit.Compute());
    orbit.WaitForDiagram();
    ASSERT_TRUE(orbit.Complete());
    settings.Continue = true;
    const TOrbitDiagram continued = ComputeOrbitDiagram(window->Model().Trajectory.Request, settings);
    ASSERT_EQ(orbit.Diagram().Columns.size(), continued.Columns.size());
    for (std::size_t k = 0; k < continued.Columns.size(); ++k)
        EXPECT_EQ(orbit.Diagram().Columns[k].Values, continued.Columns[k].Values) << k;
    EXPECT_NE(continued.Columns[1].Values, expected.Columns[1].Values);
}

TEST(OrbitDiagramWindow, LargestExponentIsPlottedUnderTheDiagramAndExported)
{
    TTrajectoryRequest rossler;
    rossler.System = "rossler";
    const auto window = StartedMainWindow(rossler);
    TOrbitDiagramWindow& orbit = OpenOrbitDiagram(*window);
    EXPECT_FALSE(orbit.LargestExponent().isChecked());
    EXPECT_FALSE(orbit.ExponentTime().isEnabled());

    // c = 2.5, 2.7, …, 5.7: a limit cycle at 2.5 and 3.5, chaos at 5.7.
    SetFields(orbit, "c", "2.5", "5.7", 17, "200", "50");
    orbit.LargestExponent().setChecked(true);
    EXPECT_TRUE(orbit.ExponentTime().isEnabled());
    orbit.ExponentTime().setText(QStringLiteral("1000"));
    ASSERT_TRUE(orbit.Compute()) << orbit.Message().toStdString();
    ASSERT_TRUE(WaitUntilDone(orbit));
    ASSERT_TRUE(orbit.Complete()) << orbit.Message().toStdString();

    TOrbitDiagramSettings settings;
    settings.Parameter = "c";
    settings.From = 2.5L;
    settings.To = 5.7L;
    settings.Count = 17;
    settings.Transient = 200;
    settings.RecordTime = 50;
    settings.LargestExponent = true;
    settings.ExponentTime = 1000;
    const TOrbitDiagram expected = ComputeOrbitDiagram(window->Model().Trajectory.Request, settings);
    ASSERT_EQ(orbit.Diagram().Columns.size(), 17u);
    for (std::size_t k = 0; k < 17; ++k)
        EXPECT_TRUE(SameBits(orbit.Diagram().Columns[k].LargestExponent, expected.Columns[k].LargestExponent)) << k;
    EXPECT_LT(std::fabs(static_cast<double>(orbit.Diagram().Columns[0].LargestExponent)), 0.003);
    EXPECT_LT(std::fabs(static_cast<double>(orbit.Diagram().Columns[5].LargestExponent)), 0.003);
    EXPECT_GT(static_cast<double>(orbit.Diagram().Columns[16].LargestExponent), 0.05);

    // On the canvas: the density above, the exponent's line below it.
    const QSize canvas = orbit.Canvas().size();
    const QRect exponentArea = OrbitExponentArea(canvas);
    EXPECT_LT(orbit.Plot().bottom(), exponentArea.top());
    EXPECT_EQ(orbit.Plot().left(), exponentArea.left());
    EXPECT_EQ(orbit.Plot().width(), exponentArea.width());
    const QColor lineColour = OrbitExponentLine(orbit.Diagram()).Colour;
    EXPECT_GT(PixelsNear(orbit.Canvas().grab().toImage(), exponentArea, lineColour), 20);
    // Hovering over it tells the nearest value's exponent: here the last, c = 5.7.
    // (The move reaches the canvas once its window is on screen, and through
    // the event queue: a loaded machine takes a while.)
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&orbit));
    QTest::mouseMove(&orbit.Canvas(), QPoint(exponentArea.right(), exponentArea.center().y()));
    const QString lastValue = QStringLiteral("c = 5.7, λ1 = %1")
                                  .arg(QLocale::system().toString(
                                      static_cast<double>(expected.Columns[16].LargestExponent), 'g', 6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return orbit.ReadOut() == lastValue; }, 5000)) << orbit.ReadOut().toStdString();

    // The exports: the picture with the line under the diagram, λ₁ as a third CSV column.
    QTemporaryDir folder;
    ASSERT_TRUE(orbit.ExportPicture(folder.filePath(QStringLiteral("lambda.png")))) << orbit.Message().toStdString();
    ASSERT_TRUE(orbit.ExportCsv(folder.filePath(QStringLiteral("lambda.csv")))) << orbit.Message().toStdString();
    const QImage picture(folder.filePath(QStringLiteral("lambda.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(PixelsNear(picture, OrbitExponentArea(picture.size()), lineColour), 20);
    EXPECT_EQ(PixelsNear(picture, OrbitDiagramArea(picture.size(), true), lineColour), 0);
    const QList<QByteArray> lines = ReadAll(folder.filePath(QStringLiteral("lambda.csv"))).split('\n');
    ASSERT_GT(lines.size(), 17);
    EXPECT_EQ(lines[0], "c,x,lambda1");
    std::size_t k = 0;
    for (qsizetype r = 1; r < lines.size() && !lines[r].isEmpty(); ++r) {
        const QList<QByteArray> fields = lines[r].split(',');
        ASSERT_EQ(fields.size(), 3) << lines[r].toStdString();
        while (k < 17 && !SameBits(std::strtold(fields[0].constData(), nullptr), expected.Columns[k].Parameter))
            ++k;
        ASSERT_LT(k, 17u) << lines[r].toStdString();
        EXPECT_TRUE(SameBits(std::strtold(fields[2].constData(), nullptr), expected.Columns[k].LargestExponent)) << r;
    }
    EXPECT_EQ(k, 16u);
}

TEST(OrbitDiagramWindow, AClickSetsTheParameterAsOneUndoStepAndADragZooms)
{
    const auto window = StartedMainWindow();
    TOrbitDiagramWindow& orbit = OpenOrbitDiagram(*window);
    EXPECT_EQ(orbit.Coordinate().currentIndex(), 2);  // Lorenz: maxima of z
    SetFields(orbit, "rho", "20", "40", 5, "5", "20");
    ASSERT_TRUE(orbit.Compute()) << orbit.Message().toStdString();
    ASSERT_TRUE(WaitUntilDone(orbit));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&orbit));
    QWidget& canvas = orbit.Canvas();

    QTest::mouseMove(&canvas, ValuePoint(orbit, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return orbit.ReadOut().startsWith(QStringLiteral("rho = 30, maxima of z = ")); },
                                5000))
        << orbit.ReadOut().toStdString();
    // A click a pixel off value 2 still picks value 2 (30), exactly.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, ValuePoint(orbit, 2) + QPoint(1, 0));
    EXPECT_EQ(ShownParameter(*window, "rho"), 30);
    EXPECT_EQ(ShownParameter(*window, "sigma"), 10);
    EXPECT_FALSE(orbit.Computing());  // a click only chooses
    Trigger(*window, "aUndo");
    EXPECT_EQ(ShownParameter(*window, "rho"), 28);
    Trigger(*window, "aRedo");
    EXPECT_EQ(ShownParameter(*window, "rho"), 30);

    // A drag from value 1 (25) to value 3 (35), over the top half of the plot.
    const QRect plot = orbit.Plot();
    const TPlotAxis before = orbit.ValueAxis();
    const QPoint from(ValuePoint(orbit, 1).x(), plot.top()), to(ValuePoint(orbit, 3).x(), plot.center().y());
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, to);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    EXPECT_TRUE(orbit.Computing());
    // To the pixel (20 / 500 here), rounded to a thousandth of the span.
    const QRegularExpression readable(QStringLiteral("^\\d+(\\.\\d{1,3})?$"));
    for (const QLineEdit* edit : {&orbit.From(), &orbit.To()})
        EXPECT_TRUE(readable.match(edit->text()).hasMatch()) << edit->text().toStdString();
    EXPECT_NEAR(static_cast<double>(TextToParameter(orbit.From().text())), 25, 0.05);
    EXPECT_NEAR(static_cast<double>(TextToParameter(orbit.To().text())), 35, 0.05);
    ASSERT_TRUE(WaitUntilDone(orbit));
    EXPECT_EQ(orbit.Settings().From, TextToParameter(orbit.From().text()));
    EXPECT_EQ(orbit.Settings().To, TextToParameter(orbit.To().text()));
    EXPECT_EQ(orbit.Settings().Count, 5);
    const TPlotAxis after = orbit.ValueAxis();
    const double middle = (before.From + before.To) / 2;
    EXPECT_NEAR(after.To, before.To, (before.To - before.From) * 0.01);
    EXPECT_NEAR(after.From, middle, (before.To - before.From) * 0.01);
    // The exploration is not changed by a zoom.
    EXPECT_EQ(ShownParameter(*window, "rho"), 30);
}

TEST(OrbitDiagramWindow, DrawsAsItComputesCancelKeepsThatAndANewerComputationWins)
{
    const auto window = StartedMainWindow();
    TOrbitDiagramWindow& orbit = OpenOrbitDiagram(*window);
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("kept.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }

    SetFields(orbit, "rho", "20", "200", 800, "100", "2000");
    ASSERT_TRUE(orbit.Compute());
    ASSERT_TRUE(orbit.Computing());
    EXPECT_TRUE(orbit.CancelButton().isEnabled());
    // The first values show while the rest are computed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return orbit.HasDiagram(); }, 60000));
    EXPECT_TRUE(orbit.Computing());
    EXPECT_FALSE(orbit.Complete());
    EXPECT_GT(orbit.Diagram().Columns.size(), 0u);
    QTest::mouseClick(&orbit.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(orbit.Computing());
    EXPECT_FALSE(orbit.CancelButton().isEnabled());
    const std::size_t done = orbit.Diagram().Columns.size();
    EXPECT_LT(done, 800u);
    EXPECT_EQ(orbit.Message(), QStringLiteral("Cancelled: %1 of 800 values computed.").arg(done));
    for (const TOrbitColumn& column : orbit.Diagram().Columns)
        EXPECT_FALSE(column.Values.empty());
    // A partial diagram is not exported: the file there stays as it was.
    EXPECT_FALSE(orbit.ExportCsv(csv));
    EXPECT_EQ(ReadAll(csv), QByteArray("kept\n"));
    // Nothing arrives after the cancel.
    QTest::qWait(300);
    EXPECT_EQ(orbit.Diagram().Columns.size(), done);

    // A long computation, then a short one: the short one is shown.
    ASSERT_TRUE(orbit.Compute());
    SetFields(orbit, "sigma", "8", "12", 3, "5", "10");
    ASSERT_TRUE(orbit.Compute());
    ASSERT_TRUE(WaitUntilDone(orbit));
    ASSERT_TRUE(orbit.HasDiagram());
    EXPECT_EQ(orbit.Settings().Parameter, "sigma");
    EXPECT_EQ(orbit.Diagram().Columns.size(), 3u);
    QTest::qWait(300);
    EXPECT_EQ(orbit.Settings().Parameter, "sigma");
}

TEST(OrbitDiagramWindow, AWrongFieldIsNamedAndChangesNothing)
{
    const auto window = StartedMainWindow();
    TOrbitDiagramWindow& orbit = OpenOrbitDiagram(*window);
    const struct {
        const char *From, *To, *Transient, *Record;
        const char* Message;
    } cases[] = {
        {"abc", "30", "5", "10", "The first value"},
        {"20", "", "5", "10", "The last value"},
        {"30", "20", "5", "10", "30 is not below 20"},
        {"20", "30", "-1", "10", "the transient"},
        {"20", "30", "5", "1e9", "the record time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        SetFields(orbit, "rho", c.From, c.To, 5, c.Transient, c.Record);
        EXPECT_FALSE(orbit.Compute());
        EXPECT_FALSE(orbit.Computing());
        EXPECT_TRUE(orbit.Message().contains(QString::fromLatin1(c.Message), Qt::CaseInsensitive))
            << orbit.Message().toStdString();
        EXPECT_FALSE(orbit.HasDiagram());
    }
}

// A new system brings its own parameters, range and natural coordinate.
TEST(OrbitDiagramWindow, FollowsTheSystem)
{
    TOrbitDiagramWindow orbit;
    orbit.SetRequest(TTrajectoryRequest{});
    EXPECT_EQ(orbit.Parameter().count(), 3);
    EXPECT_EQ(orbit.Parameter().currentData().toString(), "sigma");
    EXPECT_EQ(orbit.Coordinate().currentIndex(), 2);
    orbit.From().setText(QStringLiteral("7"));
    TTrajectoryRequest moved;
    moved.Parameters = {{"rho", 30}};
    orbit.SetRequest(moved);  // the same system: the fields stay
    EXPECT_EQ(orbit.From().text(), QStringLiteral("7"));
    TTrajectoryRequest rossler;
    rossler.System = "rossler";
    orbit.SetRequest(rossler);
    EXPECT_EQ(orbit.Parameter().currentData().toString(), "a");
    EXPECT_EQ(orbit.Coordinate().currentIndex(), 0);
    EXPECT_EQ(TextToParameter(orbit.From().text()), 0.1L);
}
