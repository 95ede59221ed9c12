// The parameter map in the window: the values the library gives, a click that
// sets the exploration's parameters, a drag that zooms, cancel, closing while
// it computes, bad fields and the exports.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "MainTestSupport.h"
#include "controls/ParameterText.h"
#include "main/AnalysisWindows.h"
#include "dialogs/MapPicture.h"
#include "dialogs/ParameterMapWindow.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/PlotPicture.h"

namespace {

// Fires the window's parameter-map action and fetches the map window that the analysis part now
// holds, expecting it to exist and be shown; every test reaches the window through this helper.
TParameterMapWindow& OpenMap(TmainFrm& window)
{
    Trigger(window, "aParameterMap");
    TParameterMapWindow* map = window.Parts().Analysis->MapWindow();
    EXPECT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    return *map;
}

// sigma across 8…12, rho up 20…30 (Lorenz), short times.
void SetFields(TParameterMapWindow& map, TMapMeasure measure, int across = 6, int up = 4, const char* record = "20")
{
    // The combo boxes are searched by item data, not by visible text, so each entry's data must
    // hold the parameter's name ("sigma", "rho"). The measure combo holds the enum's integer value
    // in the same way.
    map.AcrossParameter().setCurrentIndex(map.AcrossParameter().findData(QStringLiteral("sigma")));
    map.UpParameter().setCurrentIndex(map.UpParameter().findData(QStringLiteral("rho")));
    map.AcrossFrom().setText(QStringLiteral("8"));
    map.AcrossTo().setText(QStringLiteral("12"));
    map.UpFrom().setText(QStringLiteral("20"));
    map.UpTo().setText(QStringLiteral("30"));
    map.AcrossCount().setValue(across);
    map.UpCount().setValue(up);
    map.Measure().setCurrentIndex(map.Measure().findData(static_cast<int>(measure)));
    map.Transient().setText(QStringLiteral("5"));
    map.RecordTime().setText(QString::fromLatin1(record));
}

// Polls Computing() until it turns false, for up to 120000 ms. A timeout returns false, which the
// callers turn into an assertion failure.
bool WaitUntilDone(const TParameterMapWindow& map)
{
    return QTest::qWaitFor([&] { return !map.Computing(); }, 120000);
}

// A cell counts as finished only when its entry in Done equals 1, so this gives how many cells
// have arrived so far.
std::int64_t CellsDone(const TParameterMap& map)
{
    return std::count(map.Done.begin(), map.Done.end(), 1);
}

// The centre of cell (i, j) on the canvas.
QPoint CellCentre(const TParameterMapWindow& map, int i, int j)
{
    // Maps cell indices to canvas pixels within the plot area. Rows grow upward, so y is measured
    // from the bottom. For 6 cells across and 4 up, cell (4, 2) lands at x = left + 4.5/6 of the
    // width (0.75) and y = top + height − 2.5/4 of the height (0.375 down from the top).
    const QRect plot = PlotArea(map.Canvas().size(), true);
    const double x = plot.left() + (i + 0.5) * plot.width() / map.Map().Width();
    const double y = plot.top() + plot.height() - (j + 0.5) * plot.height() / map.Map().Height();
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

// A missing name is reported as a non-fatal failure and yields 0, so the test goes on and shows
// every mismatch.
TNuR ShownParameter(const TmainFrm& window, const std::string& name)
{
    for (const TSystemParameter& p : window.Model().ShownSystem.Parameters)
        if (p.Name == name)
            return p.Value;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

}  // namespace

// Computes the same grid twice, once through the window and once by calling the library directly
// with identical settings. It then checks that the values and both exports agree exactly.
TEST(ParameterMapWindow, ComputesTheLibrarysValuesAndExportsTheCommandLinesBytes)
{
    const auto window = StartedMainWindow();
    TParameterMapWindow& map = OpenMap(*window);
    // The exploration's values lie inside the start ranges.
    EXPECT_EQ(map.AcrossParameter().currentData().toString(), "sigma");
    EXPECT_EQ(map.UpParameter().currentData().toString(), "rho");
    // The start ranges must contain the exploration's own values, sigma 10 and rho 28, the same
    // values that undo restores in the next test.
    EXPECT_LT(TextToParameter(map.AcrossFrom().text()), 10);
    EXPECT_GT(TextToParameter(map.AcrossTo().text()), 10);
    EXPECT_LT(TextToParameter(map.UpFrom().text()), 28);
    EXPECT_GT(TextToParameter(map.UpTo().text()), 28);

    QTemporaryDir folder;
    for (const TMapMeasure measure : {TMapMeasure::Lyapunov, TMapMeasure::Period}) {
        SCOPED_TRACE(MapMeasureName(measure));
        SetFields(map, measure);
        ASSERT_TRUE(map.Compute()) << map.Message().toStdString();
        ASSERT_TRUE(WaitUntilDone(map));
        ASSERT_TRUE(map.Map().Complete());

        TParameterMapSettings settings;
        // These settings mirror SetFields' defaults exactly: 6 columns over 8…12, 4 rows over
        // 20…30, transient 5 and record time 20.
        settings.Across = {"sigma", 8, 12, 6};
        settings.Up = {"rho", 20, 30, 4};
        settings.Measure = measure;
        settings.Transient = 5;
        settings.RecordTime = 20;
        TParameterMap expected = MakeParameterMap(window->Model().Trajectory.Request, settings);
        ComputeParameterMap(expected);
        ASSERT_EQ(map.Map().Values.size(), expected.Values.size());
        int finite = 0;
        for (std::size_t k = 0; k < expected.Values.size(); ++k) {
            const double got = map.Map().Values[k], want = expected.Values[k];
            // NaN never equals itself, so a cell passes when the values are identical or both are
            // NaN. Counting the finite values guards against a map that is all NaN.
            EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << k << ": " << got << " vs " << want;
            finite += std::isfinite(want);
        }
        EXPECT_GT(finite, 0);

        const QString csv = folder.filePath(QStringLiteral("map.csv")), png = folder.filePath(QStringLiteral("map.png"));
        ASSERT_TRUE(map.ExportCsv(csv)) << map.Message().toStdString();
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), MapCsv(expected));
        ASSERT_TRUE(map.ExportPicture(png)) << map.Message().toStdString();
        const QImage picture(png);
        EXPECT_EQ(picture.size(), QSize(800, 600));
        // The loaded PNG is converted to RGB32 before the comparison, so the two images are
        // compared in a single pixel format at 800 by 600.
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), MapPicture(expected, 800, 600));
    }
}

TEST(ParameterMapWindow, AClickSetsTheCellsParametersAsOneUndoStepAndADragZooms)
{
    const auto window = StartedMainWindow();
    TParameterMapWindow& map = OpenMap(*window);
    SetFields(map, TMapMeasure::Lyapunov);
    ASSERT_TRUE(map.Compute());
    ASSERT_TRUE(WaitUntilDone(map));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));

    QWidget& canvas = map.Canvas();
    // CellAt must invert CellCentre, so the pixel at the centre of a cell resolves back to that
    // same cell.
    const QPoint centre = CellCentre(map, 4, 2);
    const std::optional<std::pair<int, int>> cell = map.CellAt(centre);
    ASSERT_TRUE(cell && *cell == (std::pair{4, 2}));
    QTest::mouseMove(&canvas, centre);
    EXPECT_TRUE(QTest::qWaitFor([&] { return map.ReadOut() == map.CellText(4, 2); }, 5000))
        << map.ReadOut().toStdString();
    // The values come from spacing Count points so that they include both ends. Across, (12 − 8)/5
    // = 0.8, and index 4 gives 8 + 3.2 = 11.2. Up, 10/3, and index 2 gives 20 + 6.6667 = 26.6667.
    EXPECT_TRUE(map.ReadOut().startsWith(QStringLiteral("sigma = 11.2, rho = 26.6667: lyapunov ")))
        << map.ReadOut().toStdString();

    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre);
    const TNuR sigma = MapAxisValue(map.Map().Settings.Across, 4), rho = MapAxisValue(map.Map().Settings.Up, 2);
    EXPECT_EQ(ShownParameter(*window, "sigma"), sigma);
    EXPECT_EQ(ShownParameter(*window, "rho"), rho);
    // Only the two mapped parameters change; beta keeps its 8/3.
    EXPECT_EQ(ShownParameter(*window, "beta"), 8.0L / 3.0L);
    EXPECT_EQ(window->Parts().ParameterPanel->Values()[0].Value, sigma);
    EXPECT_EQ(window->Parts().ParameterPanel->Values()[1].Value, rho);
    // The map computed nothing new: a click only chooses.
    EXPECT_FALSE(map.Computing());

    // A single undo brings both sigma and rho back to 10 and 28, which shows the click was
    // recorded as one step.
    Trigger(*window, "aUndo");
    EXPECT_EQ(ShownParameter(*window, "sigma"), 10);
    EXPECT_EQ(ShownParameter(*window, "rho"), 28);
    Trigger(*window, "aRedo");
    EXPECT_EQ(ShownParameter(*window, "sigma"), sigma);

    // A drag from cell (1, 1) to cell (3, 2): those values become the ranges.
    const QPoint from = CellCentre(map, 1, 2), to = CellCentre(map, 3, 1);
    // The press is on the upper row and the release on the lower one, yet From stays below To:
    // across, index 1 gives 8.8 and index 3 gives 10.4; up, index 1 gives 23.333 and index 2 gives
    // 26.667.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, to);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    // A zoom starts a new computation straight away, and on a small grid that computation may
    // already have finished.
    EXPECT_TRUE(map.Computing() || map.Map().Complete());
    const TParameterMapSettings& zoomed = map.Map().Settings;
    EXPECT_NEAR(static_cast<double>(zoomed.Across.From), 8.8, 0.05);
    EXPECT_NEAR(static_cast<double>(zoomed.Across.To), 10.4, 0.05);
    EXPECT_NEAR(static_cast<double>(zoomed.Up.From), 23.3333, 0.05);
    EXPECT_NEAR(static_cast<double>(zoomed.Up.To), 26.6667, 0.05);
    // Only the ranges change; the cell count across stays at 6.
    EXPECT_EQ(zoomed.Across.Count, 6);
    // Rounded to a thousandth of the span (1.6 and 3.3 here): no more than three decimals.
    const QRegularExpression readable(QStringLiteral("^\\d+(\\.\\d{1,3})?$"));
    for (const QLineEdit* edit : {&map.AcrossFrom(), &map.AcrossTo(), &map.UpFrom(), &map.UpTo()})
        EXPECT_TRUE(readable.match(edit->text()).hasMatch()) << edit->text().toStdString();
    // The zoom's computation is waited out before the test ends, and it must leave the
    // exploration's parameters as the click set them.
    ASSERT_TRUE(WaitUntilDone(map));
    // The exploration is not changed by a zoom.
    EXPECT_EQ(ShownParameter(*window, "sigma"), sigma);
}

// The grid of 40 by 30 (1200 cells) with record time 400 runs long enough for the cancel to land
// partway through.
TEST(ParameterMapWindow, CancelLeavesAPartialMapThatIsNotExported)
{
    const auto window = StartedMainWindow();
    TParameterMapWindow& map = OpenMap(*window);
    SetFields(map, TMapMeasure::Lyapunov, 40, 30, "400");
    ASSERT_TRUE(map.Compute());
    ASSERT_TRUE(map.Computing());
    // Cancelling only after the first cell arrives ensures the partial map is not empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CellsDone(map.Map()) > 0; }, 60000));
    QTest::mouseClick(&map.CancelButton(), Qt::LeftButton);
    // Computing() is already false when the click returns, so cancelling takes effect without
    // waiting.
    EXPECT_FALSE(map.Computing());
    const std::int64_t done = CellsDone(map.Map());
    EXPECT_GT(done, 0);
    EXPECT_LT(done, map.Map().Cells());
    // The message states how many of the 1200 cells finished.
    EXPECT_TRUE(map.Message().startsWith(QStringLiteral("Cancelled: %1 of 1200 cells").arg(done)))
        << map.Message().toStdString();
    // Nothing arrives after the cancel.
    QTest::qWait(200);
    // A count that holds steady after 200 ms shows that no cell still in flight was written after
    // the cancel.
    EXPECT_EQ(CellsDone(map.Map()), done);

    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("partial.csv"));
    // A partial map is refused for export and no file is left behind.
    EXPECT_FALSE(map.ExportCsv(csv));
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_TRUE(map.Message().contains(QStringLiteral("not complete")));
}

TEST(ParameterMapWindow, ClosingWhileComputingIsSafe)
{
    {
        // The map window closed: its work stops.
        const auto window = StartedMainWindow();
        TParameterMapWindow& map = OpenMap(*window);
        SetFields(map, TMapMeasure::Lyapunov, 40, 30, "400");
        ASSERT_TRUE(map.Compute());
        // Closing the window ends the computation before close() returns.
        map.close();
        EXPECT_FALSE(map.Computing());
    }
    {
        // The main window destroyed with the map computing beside it.
        auto window = StartedMainWindow();
        TParameterMapWindow& map = OpenMap(*window);
        SetFields(map, TMapMeasure::Period, 40, 30, "400");
        ASSERT_TRUE(map.Compute());
        ASSERT_TRUE(QTest::qWaitFor([&] { return CellsDone(map.Map()) > 0; }, 60000));
        // Destroying the main window while cells are still being computed must end without a crash
        // or a hang; that is the whole check.
        window.reset();
    }
}

TEST(ParameterMapWindow, AWrongFieldIsNamedAndChangesNothing)
{
    const auto window = StartedMainWindow();
    TParameterMapWindow& map = OpenMap(*window);
    SetFields(map, TMapMeasure::Lyapunov);
    ASSERT_TRUE(map.Compute());
    ASSERT_TRUE(WaitUntilDone(map));
    // A snapshot of the finished map, so every failed Compute can be shown to leave it untouched.
    const std::vector<double> before = map.Map().Values;
    const struct {
        const char* Field;
        const char* Text;
        const char* Says;
    } cases[] = {
        {"AcrossFrom", "abc", "The first value across"},
        {"UpTo", "", "The last value up"},
        {"AcrossTo", "7", "across run from a smaller to a larger one: 8 is not below 7"},
        {"RecordTime", "-1", "time"},
    };
    // Each case restores valid fields first and then spoils exactly one of them, so the message
    // has to name that field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        SetFields(map, TMapMeasure::Lyapunov);
        QLineEdit* edit = std::string(c.Field) == "AcrossFrom" ? &map.AcrossFrom()
                          : std::string(c.Field) == "UpTo"     ? &map.UpTo()
                          : std::string(c.Field) == "AcrossTo" ? &map.AcrossTo()
                                                               : &map.RecordTime();
        edit->setText(QString::fromLatin1(c.Text));
        // A rejected field stops Compute before any work starts: it returns false, and nothing is
        // running afterwards.
        EXPECT_FALSE(map.Compute());
        EXPECT_FALSE(map.Computing());
        EXPECT_TRUE(map.Message().contains(QString::fromLatin1(c.Says), Qt::CaseInsensitive))
            << map.Message().toStdString();
        // Bit for bit: a NaN cell compares unequal to itself.
        ASSERT_EQ(map.Map().Values.size(), before.size());
        // Comparing the bytes also treats NaN cells as equal, which == would not.
        EXPECT_EQ(std::memcmp(map.Map().Values.data(), before.data(), before.size() * sizeof(double)), 0);
    }
}

TEST(ParameterMapWindow, TypedEquationsOfferTheirOwnParameters)
{
    TTrajectoryRequest typed;
    typed.Equations = "dx = a*(y - x); dy = x*(b - z) - y; dz = x*y - 2*z";
    typed.Parameters = {{"a", 10}, {"b", 28}};
    typed.InitialPoint = TState{1, 1, 1};
    const auto window = StartedMainWindow(typed);
    TParameterMapWindow& map = OpenMap(*window);
    // Typed equations offer only their own two parameters, the first across and the second up.
    ASSERT_EQ(map.AcrossParameter().count(), 2);
    EXPECT_EQ(map.AcrossParameter().currentData().toString(), "a");
    EXPECT_EQ(map.UpParameter().currentData().toString(), "b");
    map.AcrossCount().setValue(3);
    map.UpCount().setValue(2);
    map.Transient().setText(QStringLiteral("1"));
    map.RecordTime().setText(QStringLiteral("5"));
    ASSERT_TRUE(map.Compute()) << map.Message().toStdString();
    ASSERT_TRUE(WaitUntilDone(map));
    ASSERT_TRUE(map.Map().Complete());
    // ChooseCell is the path a click takes, and it sets a and b to the values of that column and
    // row.
    map.ChooseCell(2, 0);
    EXPECT_EQ(ShownParameter(*window, "a"), MapAxisValue(map.Map().Settings.Across, 2));
    EXPECT_EQ(ShownParameter(*window, "b"), MapAxisValue(map.Map().Settings.Up, 0));
}
