// The settings kept between runs: a round trip through real windows, "Reset
// settings", damaged files and values out of range, settings folders that
// cannot be written, and the file replaced whole on every write.

#include <QDir>
#include <QDockWidget>
#include <QMessageBox>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "MainTestSupport.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "dialogs/ParameterPanel.h"
#include "recording/GifRecording.h"
#include "main/StoredSettings.h"
#include "view3d/VisualizationControl3D.h"

namespace fs = std::filesystem;

namespace {

// XDG_CONFIG_HOME in a scratch folder of this test while it lives.
class TConfigHome {
public:
    // Keeps the variable's value from before the test so the destructor can put it back, whatever
    // the test sets in between.
    explicit TConfigHome(const QString& path = {}) : m_before(qgetenv("XDG_CONFIG_HOME"))
    {
        // With no path given, the scratch folder owned by this object becomes the config home, so
        // every settings read and write in the test lands in a folder that is deleted afterwards.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path.isEmpty() ? Folder() : path));
    }
    // Puts back the value found at construction, so a test that declares a TConfigHome leaves the
    // environment as the next test expects.
    ~TConfigHome() { qputenv("XDG_CONFIG_HOME", m_before); }
    QString Folder() const { return QString::fromStdString(m_dir.Path().string()); }
    // Must match the layout UserSettingsFile builds from the config home;
    // TheFileLiesInTheUsersConfigFolder checks that layout on its own.
    QString SettingsFile() const { return Folder() + QStringLiteral("/Vortiq/Vortiq.conf"); }
    void WriteSettingsFile(const std::string& bytes) const
    {
        // The application's subfolder is made first because an ofstream does not create missing
        // folders and would silently write nothing.
        fs::create_directories(m_dir.Path() / "Vortiq");
        // Binary mode keeps the bytes exactly as given, including NULs and bytes above 0x7f. The
        // stream is a temporary, so it is flushed and closed before the next statement reads the
        // file.
        std::ofstream(SettingsFile().toStdString(), std::ios::binary) << bytes;
    }

private:
    TempDir m_dir;
    QByteArray m_before;
};

// A window as the program makes it: the user's settings taken before it shows.
std::unique_ptr<TmainFrm> WindowKeepingSettings()
{
    // Unlike a bare TmainFrm, this window is tied to the user's settings file before it is shown,
    // so stored values apply to its first appearance.
    auto window = std::make_unique<TmainFrm>();
    window->KeepSettingsIn(UserSettingsFile());
    window->show();
    window->activateWindow();
    // Waits until the first computation has produced points, so tests that check the model or the
    // parameter panel do not see an empty trajectory.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Model().Points.Vectors.empty(); }, 10000));
    window->UpdateActions();
    return window;
}

// The check marks of the View menu's switches, by action name.
std::map<std::string, bool> ViewChecks(const TmainFrm& window)
{
    // Covers the same nine switches as kStartChecks, so one map comparison checks them all and
    // names any switch that differs.
    std::map<std::string, bool> checks;
    for (const char* name :
         {"aAxes", "aLight", "aAntiAliasing", "aLargeLabels", "aKeepInView", "aThickLines", "aColouredLines",
          "aFittedSpeedScale", "aStatusBar"})
        checks[name] = FindAction(window, name)->isChecked();
    return checks;
}

// A window with no stored settings starts with only the axes switched on; every other switch in
// the View menu is off.
const std::map<std::string, bool> kStartChecks = {
    {"aAxes", true},         {"aLight", false},          {"aAntiAliasing", false}, {"aLargeLabels", false},
    {"aKeepInView", false},
    {"aThickLines", false},  {"aColouredLines", false},  {"aFittedSpeedScale", false}, {"aStatusBar", false}};

// Answers a file dialog: `folder` receives where it opened, then it is cancelled.
TModalAnswer LookWhereItOpens(QString* folder)
{
    // The pointer is captured by value and written when the dialog appears, so the QString it
    // points to must outlive the answer. If no file dialog opens, the string stays empty and the
    // test fails.
    return [=](QWidget* window) {
        QFileDialog* dialog = ExpectFileDialog(window);
        if (!dialog)
            return;
        *folder = dialog->directory().absolutePath();
        // Cancelling means nothing is saved or opened, so looking at a dialog's start folder
        // changes no remembered folder.
        dialog->reject();
    };
}

QString StartFolderOf(TmainFrm& window, const char* action)
{
    QString folder;
    // The answer must be registered before the trigger, because the dialog is modal and the
    // trigger returns only after it is answered.
    TModalAnswers answers({LookWhereItOpens(&folder)});
    Trigger(window, action);
    EXPECT_TRUE(answers.AllAnswered()) << action;
    return folder;
}

// What the recording dialog shows, without recording.
TGIFSettings RecordingDialogShows(TmainFrm& window)
{
    TGIFSettings shown;
    // The dialog is answered without starting a recording, and its shown values are copied into
    // `shown`.
    TModalAnswers answers({AnswerSettings(nullptr, false, &shown)});
    Trigger(window, "aGIF");
    // Waits until the dialog has been answered and no modal widget remains, so the next dialog a
    // test opens does not meet this one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.AllAnswered() && !QApplication::activeModalWidget(); }, 5000));
    return shown;
}

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

TEST(Settings, WhatOneWindowChangedTheNextOneStartsWith)
{
    // One config home spans both windows, so the second window reads exactly the file the first
    // one wrote.
    TConfigHome home;
    TempDir files;
    fs::create_directories(files.Path() / "data");
    fs::create_directories(files.Path() / "movies");
    QSize size;
    int panelWidth = 0;
    {
        // The first window lives in an inner scope and is closed and destroyed before the second
        // is made, so its settings are fully written first.
        auto window = WindowKeepingSettings();
        // Each switch is triggered once, so each ends up the opposite of its start state; the
        // second window must show this inverted map.
        for (const char* name :
             {"aAxes", "aLight", "aAntiAliasing", "aLargeLabels", "aKeepInView", "aThickLines", "aColouredLines",
              "aFittedSpeedScale", "aStatusBar"})
            Trigger(*window, name);
        // The trajectory is not a setting: it starts as designed every time.
        {
            // Sigma is changed to 11 only to show that trajectory parameters are not kept: the
            // next window reads 10 again.
            TModalAnswers answers({SetParameters(QStringLiteral("11"))});
            Trigger(*window, "aParameters");
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->Model().Trajectory.Parameter("sigma") == 11; }, 5000));
        }
        {
            // Every recording field gets a non-default value, so each one that comes back proves
            // it was stored. Auto-rotate is switched on here but must not come back.
            TModalAnswers answers({AnswerSettings([](TGIFfrm& form) {
                form.eWidth.setText(QStringLiteral("320"));
                form.eHeight.setText(QStringLiteral("200"));
                form.eDelay.setText(QStringLiteral("5"));
                form.eNumRots.setText(QStringLiteral("1.5"));
                form.cbChangedAreasOnly.setChecked(true);
                form.cbRefinePalette.setChecked(true);
                form.cbOutputFormat.setCurrentIndex(static_cast<int>(TRecordingOutput::WebM));
                form.ccBallColour.SetColor(0x00FF00);
                form.eBallSize.setText(QStringLiteral("3"));
                form.eBallSpeed.setText(QStringLiteral("20"));
                form.eRotSpeed.setText(QStringLiteral("20"));
                form.cbAutoRotate.setChecked(true);
            })});
            Trigger(*window, "aGIF");
            // At least one frame must exist before the recording is ended, so ending it produces a
            // real file.
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->Parts().Recording->GIF() && window->Parts().Recording->GIF()->FrameCount() >= 1; }, 30000));
        }
        {
            // Saving into "movies" is what records the recording folder, which is later read
            // straight from the file under Folders/Recording.
            TModalAnswers answers({SaveAs(Q(files.Path() / "movies" / "turn.gif"))});
            Trigger(*window, "aEndGIF");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Parts().Recording->Recording(); }, 30000));
            ASSERT_TRUE(fs::exists(files.Path() / "movies" / "turn.gif"));
        }
        {
            // Saving into "data" makes that the folder the next window's save dialog for this kind
            // of file opens in.
            TModalAnswers answers({SaveAs(Q(files.Path() / "data" / "lorenz.nrd"))});
            Trigger(*window, "aNRD");
            ASSERT_TRUE(answers.AllAnswered());
        }
        // The parameter panel shown, moved to the left and widened; the frame resized.
        Trigger(*window, "aParameterPanel");
        TParameterPanel& panel = *window->Parts().ParameterPanel;
        window->addDockWidget(Qt::LeftDockWidgetArea, &panel);
        window->resize(900, 640);
        // The panel is docked on the left and widened so its area, its width and the frame size
        // can each be compared in the next window.
        window->resizeDocks({&panel}, {333}, Qt::Horizontal);
        // The resize may take effect only later, so the test waits for it before measuring.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(900, 640); }, 5000));
        // Lets the dock resize settle before the panel width is read as the value to expect.
        QApplication::processEvents();
        size = window->size();
        panelWidth = panel.width();
        window->close();
    }
    ASSERT_TRUE(QFileInfo::exists(home.SettingsFile())) << "not where the user's settings belong";

    auto window = WindowKeepingSettings();
    std::map<std::string, bool> changed = kStartChecks;
    // Flipping each start value gives the expected map: axes off and the other eight switches on.
    for (auto& [name, checked] : changed)
        checked = !checked;
    EXPECT_EQ(ViewChecks(*window), changed);
    EXPECT_TRUE(window->View().GetAntiAliasing());
    EXPECT_TRUE(window->View().LargeLabels());
    EXPECT_TRUE(window->statusBar()->isVisible());

    const TSceneState& scene = window->Model().Scene;
    EXPECT_EQ(scene.BallColour, 0x00FF00u);
    EXPECT_EQ(scene.BallSize, 3);
    EXPECT_EQ(scene.BallSpeed, 20);
    EXPECT_EQ(scene.RotSpeed, 20);
    // The animation starts still, with the ball hidden, as always.
    EXPECT_FALSE(scene.Ball);
    EXPECT_FALSE(scene.AutoRotate);
    EXPECT_EQ(window->Model().Trajectory.Parameter("sigma"), 10);

    const TGIFSettings shown = RecordingDialogShows(*window);
    EXPECT_EQ(shown.Width, 320);
    EXPECT_EQ(shown.Height, 200);
    EXPECT_EQ(shown.Delay, 5);
    // 1.5 is exact in binary, so the stored and read back long double can be compared with plain
    // equality.
    EXPECT_EQ(shown.Turns, 1.5L);
    EXPECT_TRUE(shown.ChangedAreasOnly);
    EXPECT_TRUE(shown.RefinePalette);
    EXPECT_EQ(shown.Output, TRecordingOutput::WebM);
    EXPECT_EQ(shown.Scene.BallColour, 0x00FF00u);

    EXPECT_EQ(StartFolderOf(*window, "aNRD"), QDir(Q(files.Path() / "data")).absolutePath());
    // A kind of file not saved yet starts in the working folder.
    EXPECT_EQ(StartFolderOf(*window, "aSave"), QDir::currentPath());
    // The recording folder has no dialog to open here, so it is read directly from the INI file.
    EXPECT_EQ(QSettings(home.SettingsFile(), QSettings::IniFormat).value("Folders/Recording").toString(),
              QDir(Q(files.Path() / "movies")).absolutePath());

    EXPECT_EQ(window->size(), size);
    TParameterPanel& panel = *window->Parts().ParameterPanel;
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(window->dockWidgetArea(&panel), Qt::LeftDockWidgetArea);
    EXPECT_EQ(panel.width(), panelWidth);
    // Filled by the first computation.
    EXPECT_FALSE(panel.Values().empty());
}

TEST(Settings, ResetSettingsReturnsToTheStartAndEmptiesTheFile)
{
    TConfigHome home;
    TempDir files;
    // The file is filled before any window exists, so the reset has non-default recording, folder
    // and ball values to clear.
    home.WriteSettingsFile("[Recording]\nWidth=320\nDelay=7\n[Folders]\nDataFile=" + files.Path().string() +
                           "\n[Ball]\nColour=#00ff00\n");
    QSize startSize;
    {
        // A window that never reads the settings file gives the size a reset window must return
        // to.
        TmainFrm plain;
        startSize = plain.size();
    }
    auto window = WindowKeepingSettings();
    // The width of 320 proves the prepared file was read, before the reset is shown to undo it.
    ASSERT_EQ(RecordingDialogShows(*window).Width, 320);
    for (const char* name : {"aLight", "aThickLines", "aColouredLines", "aStatusBar", "aParameterPanel"})
        Trigger(*window, name);
    window->resize(820, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(820, 600); }, 5000));

    // As a user does: the Options menu by its key, then the command's key.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key goes to the focused widget, as a real key press would. Alt+O opens the Options menu,
    // which the next line then waits for.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QMenu* options = window->findChild<QMenu*>(QStringLiteral("menuOptions"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 5000));
    QTest::keyClick(options, Qt::Key_E);
    // aLight turning off is the first visible sign that the reset ran, so the test waits for it
    // before checking the rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FindAction(*window, "aLight")->isChecked(); }, 5000));
    // The reset asks nothing, so no modal box may be open afterwards.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing is lost: no question";

    window->UpdateActions();
    EXPECT_EQ(ViewChecks(*window), kStartChecks);
    EXPECT_EQ(window->Model().Scene, kWindowStartScene);
    EXPECT_FALSE(window->Parts().ParameterPanel->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == startSize; }, 5000));
    // After the reset the file holds no keys at all, not a copy of the defaults.
    EXPECT_TRUE(QSettings(home.SettingsFile(), QSettings::IniFormat).allKeys().isEmpty());
    const TGIFSettings shown = RecordingDialogShows(*window);
    // 512 and 3 are the recording dialog's values when nothing is stored, replacing the 320 and 7
    // from the file.
    EXPECT_EQ(shown.Width, 512);
    EXPECT_EQ(shown.Delay, 3);
    EXPECT_EQ(StartFolderOf(*window, "aNRD"), QDir::currentPath());
    // The white curve again.
    EXPECT_EQ(window->Model().Points.Vectors[500][3], window->Model().Points.Vectors[0][3]);
    window->close();
    window.reset();

    // A new window reads the emptied file and must start exactly like a fresh one.
    window = WindowKeepingSettings();
    EXPECT_EQ(ViewChecks(*window), kStartChecks);
    EXPECT_EQ(RecordingDialogShows(*window).Width, 512);
}

TEST(Settings, DamagedOrOutOfRangeValuesAreIgnoredOneByOne)
{
    TempDir files;
    // A plain file whose path is used as a remembered folder; a folder that names a file must be
    // rejected.
    std::ofstream(files.File("a-file")) << "not a folder";
    std::string garbage(4096, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    const TStoredSettings defaults;
    // Only the three valid values in the "good values beside bad ones" case survive; Axes=perhaps
    // and Width=-5 fall back to their defaults one by one.
    TStoredSettings someKept = defaults;
    someKept.Scene.Light = true;
    someKept.Recording.Height = 300;
    someKept.Recording.Turns = 2.5L;
    const struct {
        const char* Name;
        std::string Bytes;
        TStoredSettings Expected;
    } cases[] = {
        {"garbage bytes", garbage, defaults},
        {"wrong types",
         "[View]\nLight=maybe\nAxes=1\nThickLines=@ByteArray(true)\n[Recording]\nWidth=wide\nTurns=1,5\n"
         "ChangedAreasOnly=\nRefinePalette=yes\nOutput=avi\n[Ball]\nColour=red\nSize=1.5\n[Folders]\nPicture=@Variant(\\0\\0\\0\\x7f)\n",
         defaults},
        {"out of range",
         "[Recording]\nWidth=-5\nHeight=1000000000\nDelay=65536\nTurns=nan\n"
         "[Ball]\nSize=-1\nSpeed=99999999999\nRotationSpeed=0\nColour=#12345\n",
         defaults},
        {"no frame at this speed", "[Ball]\nRotationSpeed=100000\n[Recording]\nTurns=1\n", defaults},
        {"folders that are none",
         "[Folders]\nPicture=" + files.File("a-file") + "\nDataFile=relative/folder\nRecording=\n", defaults},
        {"good values beside bad ones",
         "[View]\nLight=true\nAxes=perhaps\n[Recording]\nWidth=-5\nHeight=300\nTurns=2.5\n", someKept},
        {"a section of lines without keys", "[View\n=\n==\nLight\n\xff\xfe\n", defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own config home inside the loop, so no file from one case is read by
        // the next and the variable is restored at the end of each iteration.
        TConfigHome home;
        home.WriteSettingsFile(c.Bytes);
        EXPECT_TRUE(ReadStoredSettings(UserSettingsFile()) == c.Expected);
    }
}

TEST(Settings, AWindowStartsQuietlyWithDefaultsFromADamagedFile)
{
    TConfigHome home;
    // A frame far off every screen, as another display setup may have left it.
    QByteArray offScreen;
    {
        // The window lives only long enough to capture a geometry placed far off screen, in the
        // format the settings file keeps.
        TmainFrm window;
        window.setGeometry(30000, 30000, 400, 300);
        offScreen = window.saveGeometry();
    }
    {
        // The QSettings object is closed at the end of this scope, so its values are on disk
        // before raw bytes are appended after them.
        QSettings file(home.SettingsFile(), QSettings::IniFormat);
        file.setValue("Window/Geometry", offScreen);
        file.setValue("Window/DockState", QByteArray("\x01\x02 not a dock state"));
    }
    {
        // Appended text adds a line of control bytes and folder values that are missing or lie
        // under /proc, on top of the valid keys written above.
        std::ofstream(home.SettingsFile().toStdString(), std::ios::app)
            << "[View]\nLight=on\n[Recording]\nWidth=1e9\n\x01\x02\x03garbage\n"
            << "[Folders]\nDataFile=" << home.Folder().toStdString() << "/gone\nPicture=/proc/self\n";
    }
    std::unique_ptr<TmainFrm> window;
    {
        // Any modal dialog during startup fails the test: a damaged file must not interrupt the
        // window.
        TModalAnswers answers({Unexpected("at start")});
        window = WindowKeepingSettings();
        QApplication::processEvents();
    }
    EXPECT_EQ(ViewChecks(*window), kStartChecks);
    EXPECT_EQ(window->Model().Scene, kWindowStartScene);
    EXPECT_FALSE(window->Parts().ParameterPanel->isVisible());
    const QRect screen = window->screen()->availableGeometry();
    // The off-screen geometry from the file must not be restored as it is; the window has to end
    // up at least partly on the available screen.
    EXPECT_TRUE(screen.intersects(window->geometry())) << "put back on the screen";
    EXPECT_EQ(RecordingDialogShows(*window).Width, 512);
    // A remembered folder that is gone, or one of the kernel's, is not where a dialog opens.
    EXPECT_EQ(StartFolderOf(*window, "aNRD"), QDir::currentPath());
    EXPECT_EQ(StartFolderOf(*window, "aSave"), QDir::currentPath());
}

TEST(Settings, AFolderThatCannotBeWrittenKeepsNothingAndStopsNothing)
{
    TempDir scratch;
    // A folder sits where the settings file should be, so the second config home cannot have its
    // file replaced.
    fs::create_directories(scratch.Path() / "Vortiq" / "Vortiq.conf");
    // A folder of the kernel's in which nothing can be made, even by root; and
    // a settings "file" that is a folder.
    for (const QString& configHome : {QStringLiteral("/proc/self/fdinfo"), Q(scratch.Path())}) {
        SCOPED_TRACE(configHome.toStdString());
        // Each config home is set for one loop iteration only and restored when that iteration
        // ends.
        TConfigHome home(configHome);
        // A modal box about the settings would stop the window, so any one fails the test.
        TModalAnswers answers({Unexpected("for the settings")});
        TStoredSettings light;
        light.Scene.Light = true;
        // The direct write must report failure instead of pretending the values were kept.
        EXPECT_FALSE(WriteStoredSettings(UserSettingsFile(), light));
        {
            auto window = WindowKeepingSettings();
            Trigger(*window, "aLight");
            Trigger(*window, "aThickLines");
            window->UpdateActions();
            EXPECT_TRUE(FindAction(*window, "aLight")->isChecked()) << "the window goes on";
            // The user is told once, without a box that stops the window.
            const auto notices = window->findChildren<QMessageBox*>(QStringLiteral("SettingsNotSaved"));
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices.front()->isVisible());
            EXPECT_FALSE(notices.front()->isModal());
            EXPECT_TRUE(notices.front()->text().contains(UserSettingsFile())) << notices.front()->text().toStdString();
            window->close();
        }
        // Reading back after the window closes still gives Light off, so nothing was stored
        // anywhere the settings path leads.
        EXPECT_FALSE(ReadStoredSettings(UserSettingsFile()).Scene.Light);
    }
    // The failed writes leave the folder in place of the file untouched.
    EXPECT_TRUE(fs::is_directory(scratch.Path() / "Vortiq" / "Vortiq.conf"));
}

// A disk that fills up: the values did not reach the file, and the write
// says so although Qt still holds them in memory for this process.
TEST(Settings, AFullDiskIsReportedAndTheFileKeepsItsValues)
{
    TConfigHome home;
    TStoredSettings first;
    first.Scene.Light = true;
    ASSERT_TRUE(WriteStoredSettings(UserSettingsFile(), first));
    // The file's bytes after the first write, to compare against once the second write has failed.
    const std::string before = ReadWholeFile(home.SettingsFile().toStdString());

    TStoredSettings second = first;
    second.Recording.Width = 320;
    // A long folder name makes the new content larger than the old file, so it cannot fit under a
    // limit equal to the old size.
    second.Folders[0] = QStringLiteral("/a/folder/with/a/long/name/to/pass/the/limit");
    bool written = true;
    {
        // The size limit holds only inside this scope, so later reads of the file are not affected
        // by it.
        const TFileSizeLimit full(static_cast<rlim_t>(before.size()));
        written = WriteStoredSettings(UserSettingsFile(), second);
    }

    EXPECT_FALSE(written);
    // The failed write leaves the previous file byte for byte, not a cut-off one.
    EXPECT_EQ(ReadWholeFile(home.SettingsFile().toStdString()), before);
}

// Two windows sharing the file: each writes what it changed, over what the
// other wrote, instead of putting back its own view of every value.
TEST(Settings, TwoWindowsKeepEachOthersChanges)
{
    TConfigHome home;
    auto first = WindowKeepingSettings();
    auto second = WindowKeepingSettings();
    // The windows change different switches in turn; each write must merge with what the other
    // wrote, so all three values end up in the file.
    Trigger(*first, "aLight");
    Trigger(*second, "aThickLines");
    Trigger(*first, "aColouredLines");
    const TStoredSettings kept = ReadStoredSettings(UserSettingsFile());
    EXPECT_TRUE(kept.Scene.Light);
    EXPECT_TRUE(kept.Scene.ThickLines);
    EXPECT_TRUE(kept.Scene.ColouredLines);
    first->close();
    second->close();
}

TEST(Settings, EveryWriteReplacesTheWholeFile)
{
    TConfigHome home;
    TStoredSettings first;
    first.Scene.Light = true;
    first.Recording.Width = 320;
    ASSERT_TRUE(WriteStoredSettings(UserSettingsFile(), first));
    // A second name for the file as it is now: written in place, the new
    // values (or a cut-off file) would show through it.
    const fs::path file = home.SettingsFile().toStdString();
    const fs::path witness = file.parent_path() / "witness";
    // A hard link shares the file's inode, so any write into the old file would show through the
    // witness.
    fs::create_hard_link(file, witness);
    const std::string before = ReadWholeFile(file.string());

    TStoredSettings second = first;
    second.Scene.Light = false;
    second.Folders[0] = QStringLiteral("/tmp");
    ASSERT_TRUE(WriteStoredSettings(UserSettingsFile(), second));

    // The witness still holds the old bytes, so the old file was never written in place.
    EXPECT_EQ(ReadWholeFile(witness.string()), before);
    EXPECT_TRUE(ReadStoredSettings(UserSettingsFile()) == second);
    struct stat a {}, b {};
    ASSERT_EQ(stat(file.c_str(), &a), 0);
    ASSERT_EQ(stat(witness.c_str(), &b), 0);
    // Different inodes show the path now names a different file than the one the witness still
    // names.
    EXPECT_NE(a.st_ino, b.st_ino) << "a new file renamed over the old one";
    std::vector<std::string> names;
    // Only the settings file and the witness may remain, so no temporary file from the replacement
    // is left behind.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Vortiq.conf", "witness"})) << "no temporary file left";
}

TEST(Settings, TheFileLiesInTheUsersConfigFolder)
{
    const struct {
        // Each case sets the variable or unsets it; a relative value counts as not set, as the XDG
        // base directory rules require, so the path falls back to the home folder.
        const char* ConfigHome;  // null: unset
        QString Expected;
    } cases[] = {
        {"/somewhere/config", QStringLiteral("/somewhere/config/Vortiq/Vortiq.conf")},
        {nullptr, QDir::homePath() + QStringLiteral("/.config/Vortiq/Vortiq.conf")},
        {"relative/config", QDir::homePath() + QStringLiteral("/.config/Vortiq/Vortiq.conf")},
    };
    // The value found before the loop is restored afterwards, so later tests see the environment
    // unchanged.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    for (const auto& c : cases) {
        if (c.ConfigHome)
            qputenv("XDG_CONFIG_HOME", c.ConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(UserSettingsFile(), c.Expected) << (c.ConfigHome ? c.ConfigHome : "(unset)");
    }
    qputenv("XDG_CONFIG_HOME", before);
}

}  // namespace
