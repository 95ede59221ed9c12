// The parameter map as part of the exploration document, through the real
// window: a map set up, saved, the window closed and the document opened in a
// new one shows the same settings (its window open or not as it was), a
// change to the map marks the caption, and an exploration without a map
// closes the map shown when it opens.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <cstring>

#include "MainTestSupport.h"
#include "main/AnalysisWindows.h"
#include "TempDir.h"
#include "dialogs/ParameterMapWindow.h"

namespace {

// Turns the std::string paths that TempDir hands out into the QString that the window's file
// dialogs take.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Compares the first 10 bytes of each value's storage instead of using ==, so a number read back
// from the file must match bit for bit, not merely compare equal.
bool SameBits(TNuR a, TNuR b) { return std::memcmp(&a, &b, 10) == 0; }

// Polls Computing while Qt keeps handling events, because the map is computed in the background;
// returns false if it is still running after 120 000 ms.
bool WaitUntilDone(const TParameterMapWindow& map)
{
    return QTest::qWaitFor([&] { return !map.Computing(); }, 120000);
}

// What the map window's fields show, in one line to compare.
QString Fields(const TParameterMapWindow& map)
{
    // Joins, with '|', the item data behind the parameter boxes, the range texts, the counts, the
    // measure's shown text and the two times, so that one string comparison covers every field
    // before and after reopening.
    return QStringList{map.AcrossParameter().currentData().toString(), map.AcrossFrom().text(), map.AcrossTo().text(),
                       QString::number(map.AcrossCount().value()), map.UpParameter().currentData().toString(),
                       map.UpFrom().text(), map.UpTo().text(), QString::number(map.UpCount().value()),
                       map.Measure().currentText(), map.Transient().text(), map.RecordTime().text()}
        .join(QLatin1Char('|'));
}

// The same SaveAs answer gives the file name to the dialog that aOpenExploration raises; the
// assertion fails the test if no dialog asked for it.
void OpenDocument(TmainFrm& window, const QString& file)
{
    TModalAnswers answers({SaveAs(file)});
    Trigger(window, "aOpenExploration");
    ASSERT_TRUE(answers.AllAnswered());
}

// aSaveExplorationAs asks for a name even when the document already has one, so the file chosen
// here is always the one written.
void SaveDocument(TmainFrm& window, const QString& file)
{
    TModalAnswers answers({SaveAs(file)});
    Trigger(window, "aSaveExplorationAs");
    ASSERT_TRUE(answers.AllAnswered());
}

// The caption ends in " *" while the exploration differs from its file; callers run UpdateActions
// first so that the caption has caught up.
bool Marked(const TmainFrm& window) { return window.windowTitle().endsWith(QStringLiteral(" *")); }

}  // namespace

TEST(ExplorationMap, ASavedMapOpensAgainWithTheSameSettingsAndItsWindow)
{
    TempDir dir;
    const QString file = Q(dir.File("map.vortiq"));
    QString fieldsBefore;
    TParameterMapSettings before;
    {
        auto window = StartedMainWindow();
        Trigger(*window, "aParameterMap");
        // aParameterMap has just created the map window, so this pointer is set here; the fresh
        // window further down starts without one.
        TParameterMapWindow& map = *window->Parts().Analysis->MapWindow();
        // Parameters are picked by the name stored as item data, which is also what Fields and the
        // saved settings record.
        map.AcrossParameter().setCurrentIndex(map.AcrossParameter().findData(QStringLiteral("rho")));
        map.UpParameter().setCurrentIndex(map.UpParameter().findData(QStringLiteral("beta")));
        map.AcrossFrom().setText(QStringLiteral("20.25"));
        map.AcrossTo().setText(QStringLiteral("30"));
        map.UpFrom().setText(QStringLiteral("1"));
        map.UpTo().setText(QStringLiteral("3.5"));
        map.AcrossCount().setValue(5);
        map.UpCount().setValue(3);
        map.Measure().setCurrentIndex(map.Measure().findData(static_cast<int>(TMapMeasure::Period)));
        map.Transient().setText(QStringLiteral("4"));
        map.RecordTime().setText(QStringLiteral("12.5"));
        // Compute returns false when a field is rejected, and the window's Message says why; it is
        // printed if the assertion fails.
        ASSERT_TRUE(map.Compute()) << map.Message().toStdString();
        ASSERT_TRUE(WaitUntilDone(map));
        fieldsBefore = Fields(map);
        // The settings inside the computed map, not the fields' text, are what the reopened
        // document is checked against.
        before = map.Map().Settings;
        SaveDocument(*window, file);
        window->UpdateActions();
        EXPECT_FALSE(Marked(*window)) << window->windowTitle().toStdString();

        // Another map is another exploration: the caption marks it, and so
        // does closing the map's window.
        map.UpCount().setValue(4);
        ASSERT_TRUE(map.Compute());
        ASSERT_TRUE(WaitUntilDone(map));
        window->UpdateActions();
        EXPECT_TRUE(Marked(*window)) << window->windowTitle().toStdString();
        // Three rows again give exactly the map that was saved, so the mark must go: the caption
        // compares against the saved state rather than counting edits.
        map.UpCount().setValue(3);
        ASSERT_TRUE(map.Compute());
        ASSERT_TRUE(WaitUntilDone(map));
        window->UpdateActions();
        EXPECT_FALSE(Marked(*window)) << "the same map again: " << window->windowTitle().toStdString();
        // Whether the map window is open is part of the document, so closing it alone marks the
        // caption.
        map.close();
        window->UpdateActions();
        EXPECT_TRUE(Marked(*window)) << window->windowTitle().toStdString();
        Trigger(*window, "aParameterMap");  // open again: the document's state
        window->UpdateActions();
        EXPECT_FALSE(Marked(*window)) << window->windowTitle().toStdString();
        window->close();
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray json = saved.readAll();
    // A document holding a map is written as JSON with version "1.1".
    EXPECT_TRUE(json.contains("\"version\": \"1.1\"")) << json.toStdString();

    auto window = StartedMainWindow();
    EXPECT_EQ(window->Parts().Analysis->MapWindow(), nullptr);
    OpenDocument(*window, file);
    TParameterMapWindow* map = window->Parts().Analysis->MapWindow();
    ASSERT_NE(map, nullptr);
    // The map was open when the document was saved, so opening the document shows it again.
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(Fields(*map), fieldsBefore);
    // Opening recomputes the map from its settings in the background, so the test waits before
    // checking that it is complete.
    ASSERT_TRUE(WaitUntilDone(*map));
    EXPECT_TRUE(map->Map().Complete());
    const TParameterMapSettings& after = map->Map().Settings;
    EXPECT_EQ(after.Across.Parameter, "rho");
    EXPECT_EQ(after.Up.Parameter, "beta");
    EXPECT_TRUE(SameBits(after.Across.From, before.Across.From) && SameBits(after.Up.To, before.Up.To));
    EXPECT_EQ(after.Up.Count, 3);
    EXPECT_EQ(after.Measure, TMapMeasure::Period);
    // Coordinate was never set in the window, so this checks that its untouched value survives the
    // round trip as well.
    EXPECT_EQ(after.Coordinate, before.Coordinate);
    EXPECT_TRUE(SameBits(after.RecordTime, before.RecordTime));
    window->UpdateActions();
    EXPECT_FALSE(Marked(*window)) << window->windowTitle().toStdString();
    window->close();
}

TEST(ExplorationMap, AClosedMapOpensHiddenAndAnExplorationWithoutAMapHasNone)
{
    TempDir dir;
    const QString withMap = Q(dir.File("closed-map.vortiq"));
    const QString withoutMap = Q(dir.File("plain.vortiq"));
    auto window = StartedMainWindow();
    // Saved before any map exists, so this file is the exploration without one.
    SaveDocument(*window, withoutMap);
    Trigger(*window, "aParameterMap");
    TParameterMapWindow& map = *window->Parts().Analysis->MapWindow();
    map.AcrossCount().setValue(3);
    map.UpCount().setValue(2);
    map.Transient().setText(QStringLiteral("2"));
    map.RecordTime().setText(QStringLiteral("5"));
    ASSERT_TRUE(map.Compute());
    ASSERT_TRUE(WaitUntilDone(map));
    // Closed before saving: the second file keeps the map but records its window as closed.
    map.close();
    SaveDocument(*window, withMap);

    // Without a map: the map shown goes, and the file stays as it was written.
    QFile plain(withoutMap);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray plainBytes = plain.readAll();
    plain.close();
    EXPECT_FALSE(plainBytes.contains("\"map\"")) << plainBytes.toStdString();
    OpenDocument(*window, withoutMap);
    // Opening the document without a map removes the map window left over from the previous
    // exploration.
    EXPECT_EQ(window->Parts().Analysis->MapWindow(), nullptr);
    window->UpdateActions();
    EXPECT_FALSE(Marked(*window)) << window->windowTitle().toStdString();
    Trigger(*window, "aSaveExploration");  // to the file opened, without asking
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // Saving again must give the same bytes, so opening and saving adds no map or any other field.
    EXPECT_EQ(plain.readAll(), plainBytes);

    OpenDocument(*window, withMap);
    ASSERT_NE(window->Parts().Analysis->MapWindow(), nullptr);
    // The map comes back with its settings, but its window stays hidden, as it was when saved.
    EXPECT_FALSE(window->Parts().Analysis->MapWindow()->isVisible());
    EXPECT_EQ(window->Parts().Analysis->MapWindow()->Map().Settings.Across.Count, 3);
    window->UpdateActions();
    EXPECT_FALSE(Marked(*window)) << window->windowTitle().toStdString();
    window->close();
}
