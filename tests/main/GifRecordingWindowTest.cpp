// Recording a GIF through the main window: the start from the settings dialog,
// the frames taken tick by tick with their caption, status and progress, the
// end step with its save dialog, the stop command, the memory watchdog and
// the files written, read back with giflib.

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "GiflibReader.h"
#include "MediaReaders.h"
#include "MainTestSupport.h"
#include "main/MainParticles.h"
#include "main/WindowScene.h"
#include "TempDir.h"
#include "dialogs/GifSettingsDialog.h"
#include "recording/GifRecording.h"
#include "recording/MainScene.h"
#include "view3d/VisualizationControl3D.h"

namespace fs = std::filesystem;

namespace {

// The output edits of the settings dialog, as typed.
struct TOutput {
    int Width = 512, Height = 512, Delay = 3;
    const char* Turns = "1";
    int RotSpeed = 10;
    TRecordingOutput Output = TRecordingOutput::Gif;
};

std::function<void(TGIFfrm&)> TypeOutput(const TOutput& output)
{
    return [=](TGIFfrm& form) {
        form.eWidth.setText(QString::number(output.Width));
        form.eHeight.setText(QString::number(output.Height));
        form.eDelay.setText(QString::number(output.Delay));
        form.eNumRots.setText(QString::fromLatin1(output.Turns));
        form.eRotSpeed.setText(QString::number(output.RotSpeed));
        form.cbOutputFormat.setCurrentIndex(static_cast<int>(output.Output));
    };
}

// Answers "Discard the recorded N frames?" with Save or Discard; `text`
// receives the question and `saveIsDefault` whether Save was the default.
TModalAnswer AnswerDiscardQuestion(QMessageBox::StandardButton answer, QString* text = nullptr,
                                   bool* saveIsDefault = nullptr)
{
    return [=](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box || box->objectName() != QStringLiteral("DiscardQuestion")) {
            ADD_FAILURE() << "not the discard question: " << window->metaObject()->className();
            window->close();
            return;
        }
        if (text)
            *text = box->text();
        if (saveIsDefault)
            *saveIsDefault = box->defaultButton() == box->button(QMessageBox::Save);
        QAbstractButton* button = box->button(answer);
        QTimer::singleShot(0, button, [button] { button->click(); });
    };
}

std::string Describe(const TGIFSettings& s)
{
    std::ostringstream text;
    text << "ball " << s.Scene.Ball << " colour " << std::hex << s.Scene.BallColour << std::dec << " size " << s.Scene.BallSize
         << " speed " << s.Scene.BallSpeed << " begin " << s.Scene.FrameIndex << " rotate " << s.Scene.AutoRotate << " at "
         << s.Scene.RotSpeed << " coloured " << s.Scene.ColouredLines << " thick " << s.Scene.ThickLines << " light " << s.Scene.Light
         << " axes " << s.Scene.Axes << " | " << s.Width << "x" << s.Height << " delay " << s.Delay << " turns "
         << static_cast<double>(s.Turns);
    return text.str();
}

// The content settings as the window holds them (the output fields at the
// dialog's defaults). The ball's radius must be a whole number here.
TGIFSettings WindowContent(const TmainFrm& window)
{
    const TVisualizationControl3D& view = window.View();
    TGIFSettings s;
    s.Scene.Ball = TMainSceneJobs(view.DrawJobs).Ball().Kind == di3Sphere;
    s.Scene.BallColour = TMainSceneJobs(view.DrawJobs).Ball().Style.Color;
    s.Scene.BallSize = static_cast<int>(TMainSceneJobs(view.DrawJobs).Ball().Radius);
    EXPECT_EQ(TMainSceneJobs(view.DrawJobs).Ball().Radius, s.Scene.BallSize);
    s.Scene.BallSpeed = window.Model().Scene.BallSpeed;
    s.Scene.FrameIndex = window.Model().Scene.FrameIndex;
    s.Scene.AutoRotate = FindAction(window, "aAutoRotate")->isChecked();
    s.Scene.RotSpeed = window.Model().Scene.RotSpeed;
    s.Scene.ColouredLines = window.Model().Scene.ColouredLines;
    s.Scene.ThickLines = TMainSceneJobs(view.DrawJobs).Curve().Style.Size == 2;
    s.Scene.Light = view.Light;
    s.Scene.Axes = TMainSceneJobs(view.DrawJobs).Axes().Kind == di3Axes;
    return s;
}

// The ball's place moves on while the animation plays.
TGIFSettings WithoutPlace(TGIFSettings settings)
{
    settings.Scene.FrameIndex = 0;
    return settings;
}

QString Panel(const TmainFrm& window, int panel)
{
    return window.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
}

QProgressBar& Progress(const TmainFrm& window)
{
    return *window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
}

bool HourglassShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

class GifRecordingWindow : public testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        m_window = StartedMainWindow();
        ASSERT_FALSE(HasFatalFailure());
    }
    void TearDown() override
    {
        m_window.reset();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass was left behind";
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    TmainFrm& window() { return *m_window; }
    QString File(const char* name) const { return QString::fromStdString(m_folder.File(name)); }

    // Starts a recording of the turning scene with the ball, with these output settings.
    void Start(const TOutput& output)
    {
        TModalAnswers answers({AnswerSettings([output](TGIFfrm& form) {
            form.cbBall.setChecked(true);
            form.cbAutoRotate.setChecked(true);
            TypeOutput(output)(form);
        })});
        Trigger(window(), "aGIF");
        ASSERT_TRUE(answers.AllAnswered());
        ASSERT_TRUE(window().Parts().Recording->Recording()) << "the settings were not taken";
    }
    void WaitForFrames(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().Parts().Recording->GIF() && window().Parts().Recording->GIF()->FrameCount() >= count; }, 60000))
            << "fewer than " << count << " frames";
    }
    // The state between recordings.
    void ExpectIdle()
    {
        EXPECT_FALSE(window().Parts().Recording->Recording());
        EXPECT_EQ(window().Parts().Recording->GIF(), nullptr);
        EXPECT_EQ(window().windowTitle(), "Vortiq");
        EXPECT_EQ(Panel(window(), 1), "");
        EXPECT_EQ(Panel(window(), 3), "");
        EXPECT_TRUE(Progress(window()).isHidden());
        EXPECT_EQ(Progress(window()).value(), 0);
        EXPECT_FALSE(HourglassShown());
        EXPECT_EQ(FindTimer(window(), "AnimationTimer")->interval(), 30);
        EXPECT_FALSE(FindTimer(window(), "AnimationTimer")->isActive());
        window().UpdateActions();
        EXPECT_TRUE(FindAction(window(), "aGIF")->isEnabled());
        EXPECT_FALSE(FindAction(window(), "aGIF")->isChecked());
        EXPECT_FALSE(FindAction(window(), "aEndGIF")->isEnabled());
    }
    std::set<std::string> FolderEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::unique_ptr<TmainFrm> m_window;
    TempDir m_folder;
};

TEST_F(GifRecordingWindow, StartShowsTheWindowsStateAndTakesTheSettingsBack)
{
    // Each start shows the state the previous one took back.
    TGIFSettings first;  // the dialog's defaults but for the content below
    first.Scene.Ball = true;
    first.Scene.BallColour = 0x123456;
    first.Scene.BallSize = 3;
    first.Scene.BallSpeed = 5;
    first.Scene.FrameIndex = 250000;  // beyond the last point: counted on from the start of the curve
    first.Scene.AutoRotate = true;
    first.Scene.RotSpeed = 30;
    first.Scene.ColouredLines = true;
    first.Scene.ThickLines = true;
    first.Scene.Light = true;
    first.Scene.Axes = false;
    TGIFSettings second = first;
    second.Scene.Ball = false;
    second.Scene.BallColour = 0x00FF00;
    second.Scene.BallSize = 2;  // set below through "Set ball size..."
    second.Scene.FrameIndex = 17;
    second.Scene.ColouredLines = false;
    second.Scene.ThickLines = false;
    second.Scene.Light = false;
    second.Scene.Axes = true;
    TGIFSettings idle;  // the window's state after start
    idle.Scene.Ball = false;
    idle.Scene.BallColour = 0x0000FF;
    idle.Scene.ColouredLines = false;
    idle.Scene.AutoRotate = false;

    struct TStart {
        TGIFSettings Shown;
        bool OkEnabled;
        TGIFSettings Taken;
        TOutput Output;
        int FrameTotal;
    };
    second.Scene.RotSpeed = 7;
    TGIFSettings shownSecond = first;
    shownSecond.Scene.BallSize = 2;
    shownSecond.Scene.FrameIndex = 0;  // the end of the first recording stopped the animation
    // The output values confirmed last time are offered again.
    shownSecond.Width = 16;
    shownSecond.Height = 12;
    shownSecond.Delay = 5;
    const TStart starts[] = {
        {idle, false, first, {16, 12, 5, "1", 30}, 120},
        {shownSecond, true, second, {20, 10, 0, "1.5", 7}, 771},
    };
    for (const TStart& start : starts) {
        SCOPED_TRACE(Describe(start.Taken));
        if (&start == &starts[1]) {
            TModalAnswers size({TypeIntoBox(QStringLiteral("2"))});
            Trigger(window(), "aBallSize");
            ASSERT_TRUE(size.AllAnswered());
        }
        TGIFSettings shown;
        bool okEnabled = false;
        const TGIFSettings taken = start.Taken;
        const TOutput output = start.Output;
        TModalAnswers answers({AnswerSettings(
                                   [=](TGIFfrm& form) {
                                       form.ShowContent(taken.Scene);
                                       TypeOutput(output)(form);
                                   },
                                   true, &shown, &okEnabled),
                               Unexpected("after the settings dialog")});
        Trigger(window(), "aGIF");
        EXPECT_EQ(Describe(shown), Describe(start.Shown));
        EXPECT_EQ(okEnabled, start.OkEnabled);

        // Taken over at once; the first tick has not run yet.
        EXPECT_EQ(Describe(WindowContent(window())), Describe(start.Taken));
        ASSERT_TRUE(window().Parts().Recording->Recording());
        ASSERT_NE(window().Parts().Recording->GIF(), nullptr);
        EXPECT_EQ(window().Parts().Recording->GIF()->FrameTotal(), start.FrameTotal);
        EXPECT_EQ(window().Parts().Recording->GIF()->Width(), start.Output.Width);
        EXPECT_EQ(window().Parts().Recording->GIF()->Height(), start.Output.Height);
        EXPECT_EQ(window().Parts().Recording->GIF()->Delay(), start.Output.Delay);
        EXPECT_EQ(window().Parts().Recording->GIF()->FrameCount(), 0);
        EXPECT_FALSE(window().Model().Playback.Playing);
        EXPECT_EQ(window().windowTitle(), "Vortiq [Recording GIF]");
        EXPECT_EQ(Panel(window(), 1), "Recording GIF...");
        EXPECT_EQ(Panel(window(), 3), "Press Ctrl+Shift+A to abort.");
        EXPECT_FALSE(Progress(window()).isHidden());
        EXPECT_EQ(Progress(window()).minimum(), 0);
        EXPECT_EQ(Progress(window()).maximum(), start.FrameTotal);
        EXPECT_EQ(Progress(window()).value(), 0);
        EXPECT_TRUE(HourglassShown());
        EXPECT_EQ(FindTimer(window(), "AnimationTimer")->interval(), 1);
        EXPECT_TRUE(FindTimer(window(), "AnimationTimer")->isActive());
        EXPECT_TRUE(FindAction(window(), "aGIF")->isChecked());
        EXPECT_FALSE(FindAction(window(), "aGIF")->isEnabled());
        EXPECT_TRUE(FindAction(window(), "aEndGIF")->isEnabled());
        // The colouring was recomputed for the recording.
        const bool white = window().Model().Points.Vectors[500][3] == 0xFFFFFF;
        EXPECT_EQ(white, !start.Taken.Scene.ColouredLines);

        // Stopped before the first frame: nothing to save, no dialog.
        Trigger(window(), "aEndGIF");
        ExpectIdle();
        EXPECT_EQ(window().Model().Scene.FrameIndex, 0) << "the animation is left stopped";
        EXPECT_EQ(TMainSceneJobs(window().View().DrawJobs).Ball().Kind, start.Taken.Scene.Ball ? di3Sphere : di3None);
    }
}

TEST_F(GifRecordingWindow, RefusedOrUnreadableSettingsStartNothingAndChangeNothing)
{
    const struct {
        QLineEdit TGIFfrm::*Field;
        const char* Text;
        const char* Message;
        bool RefusedInDialog;  // else the dialog closes and the conversion fails
    } cases[] = {
        {&TGIFfrm::eRotSpeed, "0", "The rotation speed must be at least 1.", true},
        {&TGIFfrm::eWidth, "0", "The width must lie between 1 and 65535 pixels.", true},
        {&TGIFfrm::eHeight, "70000", "The height must lie between 1 and 65535 pixels.", true},
        {&TGIFfrm::eDelay, "65536", "The delay must lie between 0 and 65535 hundredths of a second.", true},
        {&TGIFfrm::eNumRots, "x", "'x' is not a valid floating point value", false},
        {&TGIFfrm::eNumRots, "0.0001", "The number of rotations gives no recording at this rotation speed", true},
        {&TGIFfrm::eBallSpeed, "", "'''' is not a valid integer value", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " " + c.Message);
        Trigger(window(), "aPlay");
        const TGIFSettings before = WindowContent(window());
        QString boxText;
        TModalAnswers answers({AnswerSettings([&c](TGIFfrm& form) {
                                   // Every other content field changed too: none of them may be taken.
                                   form.cbLight.setChecked(true);
                                   form.cbAxes.setChecked(false);
                                   form.eBallSize.setText(QStringLiteral("9"));
                                   form.eBallSpeed.setText(QStringLiteral("77"));
                                   form.eRotSpeed.setText(QStringLiteral("99"));
                                   (form.*c.Field).setText(QString::fromLatin1(c.Text));
                               }),
                               Dismiss(nullptr, &boxText), Dismiss(), Unexpected("after the refusal")});
        Trigger(window(), "aGIF");
        EXPECT_TRUE(boxText.contains(QString::fromLatin1(c.Message))) << boxText.toStdString();
        EXPECT_EQ(Describe(WithoutPlace(WindowContent(window()))), Describe(WithoutPlace(before)));
        EXPECT_FALSE(window().Parts().Recording->Recording());
        EXPECT_EQ(window().Parts().Recording->GIF(), nullptr);
        EXPECT_FALSE(HourglassShown());
        EXPECT_EQ(window().windowTitle(), "Vortiq");
        EXPECT_EQ(FindTimer(window(), "AnimationTimer")->interval(), 30);
        // A refusal in the dialog ends in Cancel: the animation runs on. A
        // conversion fails after OK, when the animation was already stopped.
        EXPECT_EQ(window().Model().Playback.Playing, c.RefusedInDialog);
        Trigger(window(), "aStop");
    }
}

TEST_F(GifRecordingWindow, CancelledDialogChangesNothing)
{
    Trigger(window(), "aPlay");
    const TGIFSettings before = WindowContent(window());
    TModalAnswers answers({AnswerSettings([](TGIFfrm& form) { form.cbLight.setChecked(true); }, false),
                           Unexpected("after Cancel")});
    Trigger(window(), "aGIF");
    EXPECT_TRUE(window().Model().Playback.Playing);
    EXPECT_TRUE(FindTimer(window(), "AnimationTimer")->isActive());
    EXPECT_EQ(Describe(WithoutPlace(WindowContent(window()))), Describe(WithoutPlace(before)));
    EXPECT_FALSE(window().Parts().Recording->Recording());
    EXPECT_FALSE(HourglassShown());
    Trigger(window(), "aStop");
    ExpectIdle();
}

TEST_F(GifRecordingWindow, EightFramesWithCaptionsProgressAndTheFileReadByGiflib)
{
    // One turn at 45 degrees a tick: 8 frames.
    Start({40, 30, 7, "1", 450});
    QStringList captions;
    std::vector<int> progress;
    QObject::connect(&window(), &QWidget::windowTitleChanged, [&](const QString& title) { captions << title; });
    QObject::connect(&Progress(window()), &QProgressBar::valueChanged, [&](int value) { progress.push_back(value); });

    // While the save dialog is open the recording's state stays.
    struct {
        bool Hourglass = false, Recording = false, TimerActive = true, RecordEnabled = true;
        int Interval = 0;
        QString Caption, Panel1, Panel3;
    } ending;
    TModalAnswers answers({[&](QWidget* dialog) {
                               ending.Hourglass = HourglassShown();
                               ending.Recording = window().Parts().Recording->Recording();
                               ending.TimerActive = FindTimer(window(), "AnimationTimer")->isActive();
                               ending.Interval = FindTimer(window(), "AnimationTimer")->interval();
                               window().UpdateActions();
                               ending.RecordEnabled = FindAction(window(), "aGIF")->isEnabled();
                               ending.Caption = window().windowTitle();
                               ending.Panel1 = Panel(window(), 1);
                               ending.Panel3 = Panel(window(), 3);
                               SaveAs(File("movie"))(dialog);  // the suffix comes from the dialog
                           },
                           Unexpected("after the save")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().Parts().Recording->Recording(); }, 60000));

    // The recording's captions, the save's from 0 % (the frames done at each
    // look, rising), the recording's again, and the idle caption.
    ASSERT_GE(captions.size(), 12);
    EXPECT_EQ(captions.mid(0, 9), (QStringList{"Vortiq [Recording GIF (12%)]", "Vortiq [Recording GIF (25%)]",
                                               "Vortiq [Recording GIF (38%)]", "Vortiq [Recording GIF (50%)]",
                                               "Vortiq [Recording GIF (62%)]", "Vortiq [Recording GIF (75%)]",
                                               "Vortiq [Recording GIF (88%)]", "Vortiq [Recording GIF (100%)]",
                                               "Vortiq [Saving (0%)]"}));
    EXPECT_EQ(captions.mid(captions.size() - 3),
              (QStringList{"Vortiq [Saving (100%)]", "Vortiq [Recording GIF (100%)]", "Vortiq"}));
    // The recording's frames, then the save's (from 0, rising, to all 8),
    // then the idle state.
    ASSERT_GE(progress.size(), 11u);
    EXPECT_EQ(std::vector<int>(progress.begin(), progress.begin() + 9), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_TRUE(std::is_sorted(progress.begin() + 8, progress.end() - 1));
    EXPECT_EQ(progress.end()[-2], 8);
    EXPECT_EQ(progress.back(), 0);
    EXPECT_TRUE(ending.Hourglass);
    EXPECT_TRUE(ending.Recording);
    EXPECT_FALSE(ending.TimerActive);
    EXPECT_EQ(ending.Interval, 30);
    EXPECT_FALSE(ending.RecordEnabled);
    EXPECT_EQ(ending.Caption, "Vortiq [Recording GIF (100%)]");
    EXPECT_EQ(ending.Panel1, "Recording frame 8 of 8...");
    EXPECT_EQ(ending.Panel3, "Press Ctrl+Shift+A to abort.");
    ExpectIdle();

    EXPECT_EQ(FolderEntries(), std::set<std::string>{"movie.gif"});
    const ReadGif gif = ReadWithGiflib(m_folder.File("movie.gif"));
    EXPECT_EQ(gif.Width, 40);
    EXPECT_EQ(gif.Height, 30);
    ASSERT_EQ(gif.Frames.size(), 8u);
    for (std::size_t i = 0; i < gif.Frames.size(); ++i) {
        SCOPED_TRACE(i);
        const ReadFrame& frame = gif.Frames[i];
        EXPECT_EQ(frame.Width, 40);
        EXPECT_EQ(frame.Height, 30);
        EXPECT_EQ(frame.Delay, 7);
        if (i == 0) {
            EXPECT_EQ(frame.Extensions, (std::vector<int>{APPLICATION_EXT_FUNC_CODE, GRAPHICS_EXT_FUNC_CODE,
                                                          COMMENT_EXT_FUNC_CODE}));
            EXPECT_EQ(frame.LoopCount, 0);
            EXPECT_EQ(frame.Comment, "Made with Numira components.\r\n");
        } else {
            EXPECT_EQ(frame.Extensions, std::vector<int>{GRAPHICS_EXT_FUNC_CODE});
            // The camera turned by 45 degrees between two frames.
            EXPECT_NE(frame.Pixels, gif.Frames[i - 1].Pixels);
        }
    }
}

TEST_F(GifRecordingWindow, StopAfterAFewFramesSavesThoseFrames)
{
    std::uint64_t usage = 0;
    window().SetMemoryUsageQuery([&] { return usage; });
    Start({24, 24, 3, "1", 10});  // 360 frames
    WaitForFrames(3);
    // The stop command runs before any further tick.
    const int taken = window().Parts().Recording->GIF()->FrameCount();
    EXPECT_EQ(Panel(window(), 1), QStringLiteral("Recording frame %1 of 360...").arg(taken));
    const auto secondEnd = std::make_shared<bool>(false);
    const auto looked = std::make_shared<bool>(false);
    TModalAnswers answers({[&](QWidget* dialog) {
                               // The recording runs until its end step is over. Memory
                               // above the limit meanwhile must not start a second end
                               // step; a box the watchdog showed is closed and counted.
                               QTimer::singleShot(100, [secondEnd, looked] {
                                   if (QWidget* modal = QApplication::activeModalWidget();
                                       modal && !qobject_cast<QFileDialog*>(modal)) {
                                       *secondEnd = true;
                                       modal->close();
                                   }
                                   *looked = true;
                               });
                               EXPECT_TRUE(window().Parts().Recording->Recording());
                               usage = 1401ull << 20;
                               window().MemTimerTimer();
                               usage = 0;
                               SaveAs(File("stopped.gif"))(dialog);
                           },
                           Unexpected("after the save")});
    Trigger(window(), "aEndGIF");
    ASSERT_TRUE(QTest::qWaitFor([&] { return *looked; }, 5000));
    EXPECT_FALSE(*secondEnd);
    ExpectIdle();
    const ReadGif gif = ReadWithGiflib(m_folder.File("stopped.gif"));
    ASSERT_EQ(gif.Frames.size(), static_cast<std::size_t>(taken));
    EXPECT_EQ(gif.Frames[0].LoopCount, 0);
    EXPECT_EQ(gif.Frames[0].Comment, "Made with Numira components.\r\n");
    for (const ReadFrame& frame : gif.Frames)
        EXPECT_EQ(frame.Delay, 3);
}

TEST_F(GifRecordingWindow, StatusPanelsShowTheirWholeTexts)
{
    Trigger(window(), "aStatusBar");
    window().MemTimerTimer();
    Start({16, 16, 3, "1", 10});
    WaitForFrames(1);
    EXPECT_EQ(Panel(window(), 3), "Press Ctrl+Shift+A to abort.");
    for (int panel : {0, 1, 3}) {
        const auto* label = window().statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text());
        }, 5000)) << panel << ": \"" << label->text().toStdString() << "\" in " << label->contentsRect().width()
                  << " pixels";
        EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height()) << panel;
    }
    TModalAnswers answers({Dismiss(), AnswerDiscardQuestion(QMessageBox::Discard)});
    Trigger(window(), "aEndGIF");
    EXPECT_TRUE(answers.AllAnswered());
    Trigger(window(), "aStatusBar");
}

TEST_F(GifRecordingWindow, CancelledSaveAsksBeforeDroppingTheFrames)
{
    // Save in the question offers the dialog again; Discard drops the frames.
    Start({16, 16, 3, "0.5", 1000});  // 2 frames
    QString question;
    bool saveIsDefault = false;
    {
        TModalAnswers answers({Dismiss(), AnswerDiscardQuestion(QMessageBox::Save, &question, &saveIsDefault),
                               Dismiss(), AnswerDiscardQuestion(QMessageBox::Discard),
                               Unexpected("after Discard")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().Parts().Recording->Recording(); }, 60000));
    }
    EXPECT_EQ(question, "Discard the recorded 2 frames?");
    EXPECT_TRUE(saveIsDefault);
    ExpectIdle();
    EXPECT_TRUE(FolderEntries().empty());

    Start({16, 16, 3, "0.5", 1000});
    TModalAnswers saved({Dismiss(), AnswerDiscardQuestion(QMessageBox::Save), SaveAs(File("kept.gif")),
                         Unexpected("after the save")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().Parts().Recording->Recording(); }, 60000));
    ExpectIdle();
    EXPECT_EQ(ReadWithGiflib(m_folder.File("kept.gif")).Frames.size(), 2u);
}

TEST_F(GifRecordingWindow, FailedSaveOffersTheDialogAgainWithTheFramesKept)
{
    // A folder the program may not write into (not for root, who may), and a
    // disk that fills up during the write (a file size limit of 100 bytes).
    const fs::path readOnly = m_folder.Path() / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const auto limitFileSize = [&](bool on) {
        rlimit limit = saved;
        if (on)
            limit.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    };

    const struct {
        const char* Name;
        fs::path Target;
        bool FileSizeLimit;
    } cases[] = {
        {"read-only folder", readOnly / "movie.gif", false},
        {"full disk", m_folder.Path() / "full.gif", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.FileSizeLimit && root)
            continue;
        Start({16, 16, 4, "0.5", 1000});  // 2 frames
        const std::set<std::string> before = FolderEntries();
        QString error;
        bool recordingKept = false;
        TModalAnswers answers({[&](QWidget* dialog) {
                                   if (c.FileSizeLimit)
                                       limitFileSize(true);
                                   SaveAs(QString::fromStdString(c.Target.string()))(dialog);
                               },
                               [&](QWidget* box) {
                                   limitFileSize(false);
                                   recordingKept = window().Parts().Recording->Recording() && window().Parts().Recording->GIF() &&
                                                   window().Parts().Recording->GIF()->HasFrames() && HourglassShown();
                                   Dismiss(nullptr, &error)(box);
                               },
                               SaveAs(File("saved.gif")), Unexpected("after the second save")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().Parts().Recording->Recording(); }, 60000));
        limitFileSize(false);
        EXPECT_TRUE(error.contains(QString::fromStdString(c.Target.string()))) << error.toStdString();
        EXPECT_TRUE(recordingKept);
        ExpectIdle();
        // Nothing of the failed write is left: no temporary file, no partial target.
        std::set<std::string> after = FolderEntries();
        EXPECT_EQ(after.erase("saved.gif"), 1u);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(fs::is_empty(readOnly));
        const ReadGif gif = ReadWithGiflib(m_folder.File("saved.gif"));
        EXPECT_EQ(gif.Frames.size(), 2u);
        fs::remove(m_folder.File("saved.gif"));
    }
    std::signal(SIGXFSZ, previousHandler);
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(GifRecordingWindow, MemoryWatchdogAbortsAbove1400MBAndTheFramesCanBeSaved)
{
    std::uint64_t usage = 1401ull << 20;
    window().SetMemoryUsageQuery([&] { return usage; });
    // Between recordings the watchdog has nothing to stop.
    {
        TModalAnswers answers({Unexpected("while idle")});
        window().MemTimerTimer();
    }
    EXPECT_EQ(Panel(window(), 0), "Memory usage: 1401 MB");
    usage = 0;  // the memory timer keeps firing while the recording starts

    Start({24, 24, 3, "1", 10});  // 360 frames
    WaitForFrames(2);
    usage = 1400ull << 20;  // at the limit, not above it
    window().MemTimerTimer();
    EXPECT_TRUE(window().Parts().Recording->Recording());
    EXPECT_TRUE(FindTimer(window(), "AnimationTimer")->isActive());

    usage = 1401ull << 20;
    QString title, text;
    bool stoppedFirst = false, errorState = false;
    int taken = -1;
    auto answers = std::make_unique<TModalAnswers>(std::vector<TModalAnswer>{[&](QWidget* box) {
                               stoppedFirst = !window().Parts().Recording->Recording() &&
                                              !FindTimer(window(), "AnimationTimer")->isActive();
                               errorState = !Progress(window()).isHidden() &&
                                            Progress(window()).palette().color(QPalette::Highlight) == QColor(Qt::red);
                               taken = window().Parts().Recording->GIF()->FrameCount();
                               Dismiss(&title, &text)(box);
                           },
                           SaveAs(File("aborted.gif")), Unexpected("after the save")});
    window().MemTimerTimer();
    answers.reset();
    EXPECT_TRUE(stoppedFirst);
    EXPECT_TRUE(errorState);
    EXPECT_EQ(title, "Vortiq");
    EXPECT_TRUE(text.contains("The calculation was aborted because too much memory was being used for it."))
        << text.toStdString();
    ExpectIdle();
    const ReadGif gif = ReadWithGiflib(m_folder.File("aborted.gif"));
    EXPECT_EQ(gif.Frames.size(), static_cast<std::size_t>(taken));
    EXPECT_GE(taken, 2);

    // The next recording starts in the normal state.
    usage = 0;
    Start({8, 8, 3, "1", 10});
    EXPECT_NE(Progress(window()).palette().color(QPalette::Highlight), QColor(Qt::red));
    Trigger(window(), "aEndGIF");  // before the first tick: no frame, no save dialog
    ExpectIdle();
}

TEST_F(GifRecordingWindow, ClosingDuringARecordingEndsItAndAsksFirst)
{
    // Exit, Alt+F4 and the window's close button all close the window.
    const struct {
        const char* Name;
        QMessageBox::StandardButton Answer;
        std::function<void(TmainFrm&)> Close;
    } cases[] = {
        {"Exit, Discard", QMessageBox::Discard, [](TmainFrm& w) { Trigger(w, "aExit"); }},
        {"Alt+F4, Save", QMessageBox::Save, [](TmainFrm& w) { QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier); }},
        {"close button, Save", QMessageBox::Save, [](TmainFrm& w) { w.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        window().show();
        Start({16, 16, 3, "1", 10});
        WaitForFrames(1);
        // Without a window manager the window gets the keyboard back only when asked.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        int askedWith = -1;
        bool stoppedFirst = false;
        TModalAnswers answers({[&](QWidget* box) {
                                   stoppedFirst = !FindTimer(window(), "AnimationTimer")->isActive();
                                   askedWith = window().Parts().Recording->GIF()->FrameCount();
                                   AnswerDiscardQuestion(c.Answer)(box);
                               },
                               SaveAs(File("closing.gif")), Unexpected("after the save")});
        c.Close(window());
        EXPECT_TRUE(stoppedFirst);
        EXPECT_FALSE(window().isVisible());
        ExpectIdle();
        if (c.Answer == QMessageBox::Save) {
            EXPECT_EQ(ReadWithGiflib(m_folder.File("closing.gif")).Frames.size(), static_cast<std::size_t>(askedWith));
            fs::remove(m_folder.File("closing.gif"));
        }
        EXPECT_TRUE(FolderEntries().empty());
    }
}

// Records `output` with a ball of size 3 moving 200 points a frame from the
// first point (the camera still unless `rotate`), and saves it through the
// save dialog's answers.
void RecordAndSave(TmainFrm& window, const TOutput& output, bool rotate, bool changedAreasOnly,
                   std::vector<TModalAnswer> saveAnswers, bool light = false, int ballSize = 3)
{
    {
        TModalAnswers answers({AnswerSettings([=](TGIFfrm& form) {
            form.cbBall.setChecked(true);
            form.cbAutoRotate.setChecked(rotate);
            form.eInitialFrame.setText(QStringLiteral("0"));
            form.eBallSpeed.setText(QStringLiteral("200"));
            form.eBallSize.setText(QString::number(ballSize));
            form.cbChangedAreasOnly.setChecked(changedAreasOnly);
            form.cbLight.setChecked(light);
            TypeOutput(output)(form);
        })});
        window.UpdateActions();  // as the idle refresh does after a recording
        Trigger(window, "aGIF");
        ASSERT_TRUE(answers.AllAnswered());
    }
    ASSERT_TRUE(window.Parts().Recording->Recording());
    TModalAnswers answers(std::move(saveAnswers));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Parts().Recording->Recording(); }, 120000));
    EXPECT_TRUE(answers.AllAnswered());
}

TEST_F(GifRecordingWindow, ChangedAreasOnlyShowsTheSameFramesInAFifthOfTheFile)
{
    // 18 frames, the camera still, only the ball moves.
    const TOutput output{160, 120, 4, "0.05", 10};
    RecordAndSave(window(), output, false, false, {SaveAs(File("plain.gif"))});
    RecordAndSave(window(), output, false, true, {SaveAs(File("changed.gif"))});
    const auto plainSize = fs::file_size(m_folder.File("plain.gif"));
    const auto changedSize = fs::file_size(m_folder.File("changed.gif"));
    std::cout << "plain " << plainSize << " bytes, changed areas only " << changedSize << " bytes\n";
    EXPECT_LE(changedSize * 5, plainSize);

    const ReadGif plain = ReadWithGiflib(m_folder.File("plain.gif"));
    const ReadGif changed = ReadWithGiflib(m_folder.File("changed.gif"));
    ASSERT_EQ(plain.Frames.size(), 18u);
    ASSERT_EQ(changed.Frames.size(), 18u);
    EXPECT_LT(changed.Frames[1].Width * changed.Frames[1].Height, 160 * 120 / 10) << "not cropped";
    const auto plainPictures = CompositedFrames(plain);
    const auto changedPictures = CompositedFrames(changed);
    for (std::size_t i = 0; i < plainPictures.size(); ++i)
        EXPECT_TRUE(plainPictures[i] == changedPictures[i]) << "frame " << i << " differs";
    EXPECT_NE(plainPictures.front(), plainPictures.back()) << "the ball did not move";
    EXPECT_EQ(PillowCompareGifs(File("plain.gif"), File("changed.gif")), QStringLiteral("frames 18 18 differing 0"));
}

// The particle cloud is drawn into the recording's frames as into the view,
// and it flows from frame to frame: against the same recording without it,
// every frame has pixels of its own, and not the same ones first and last.
TEST_F(GifRecordingWindow, TheParticleCloudIsRecordedFlowing)
{
    const TOutput output{160, 120, 4, "0.05", 10};  // 18 frames, the camera still
    RecordAndSave(window(), output, false, false, {SaveAs(File("curve.gif"))});
    Trigger(window(), "aParticleCloud");
    ASSERT_TRUE(window().Parts().Particles && window().Parts().Particles->On());
    RecordAndSave(window(), output, false, false, {SaveAs(File("cloud.gif"))});

    const auto curve = CompositedFrames(ReadWithGiflib(m_folder.File("curve.gif")));
    const auto cloud = CompositedFrames(ReadWithGiflib(m_folder.File("cloud.gif")));
    ASSERT_EQ(curve.size(), 18u);
    ASSERT_EQ(cloud.size(), 18u);
    // The pixels where a frame with the cloud differs from the frame without it.
    const auto cloudPixels = [&](std::size_t frame) {
        std::vector<bool> differs(curve[frame].size() / 3);
        for (std::size_t p = 0; p < differs.size(); ++p)
            differs[p] = !std::equal(&curve[frame][3 * p], &curve[frame][3 * p + 3], &cloud[frame][3 * p]);
        return differs;
    };
    for (std::size_t frame = 0; frame < cloud.size(); ++frame) {
        const std::vector<bool> differs = cloudPixels(frame);
        EXPECT_GT(std::count(differs.begin(), differs.end(), true), 10) << "frame " << frame;
    }
    EXPECT_NE(cloudPixels(0), cloudPixels(17)) << "the cloud did not move";
}

// While recording, the window is drawn only now and then; the road of
// before drew it for every frame. The lit scene turning and the ball moving,
// both roads write the same file.
TEST_F(GifRecordingWindow, DrawingTheWindowLessOftenKeepsEveryFrame)
{
    const TOutput output{160, 120, 4, "0.1", 20};  // 18 frames
    const TVisualizationControl3D& view = window().View();
    const TNuR distance = view.Distance, polar = view.Polar, azimuth = view.Azimuth;
    std::size_t drawings = view.SceneDrawings();
    RecordAndSave(window(), output, true, false, {SaveAs(File("now.gif"))}, true);
    const std::size_t drawnNow = view.SceneDrawings() - drawings;
    window().Parts().Scene->SetCameraAngles(distance, polar, azimuth);
    qputenv("VORTIQ_GIF_ENCODING", "while-recording");
    drawings = view.SceneDrawings();
    RecordAndSave(window(), output, true, false, {SaveAs(File("before.gif"))}, true);
    const std::size_t drawnBefore = view.SceneDrawings() - drawings;
    qunsetenv("VORTIQ_GIF_ENCODING");
    // Some frames were taken without drawing the window, or the files below prove nothing.
    EXPECT_GE(drawnBefore, 18u);
    EXPECT_LT(drawnNow, drawnBefore);
    const ReadGif now = ReadWithGiflib(m_folder.File("now.gif"));
    ASSERT_EQ(now.Frames.size(), 18u);
    EXPECT_NE(now.Frames.front().Pixels, now.Frames.back().Pixels);
    const auto bytes = [this](const char* name) {
        std::ifstream file(m_folder.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_TRUE(bytes("now.gif") == bytes("before.gif"));
}

TEST_F(GifRecordingWindow, VideoAndPngFramesFromTheSaveDialogHoldTheRenderedFrames)
{
    // 6 frames of an odd size, the camera turning 60 degrees a frame; the
    // same recording is made three times and saved three ways.
    const TOutput output{161, 121, 4, "1", 600};
    RecordAndSave(window(), output, true, false,
                  {SaveAs(File("frames"), QStringLiteral("PNG frames (a new folder)"))});
    // A folder that does not exist is refused; the frames stay for the next name.
    QString error;
    RecordAndSave(window(), output, true, false,
                  {SaveAs(File("missing/clip.mp4")), Dismiss(nullptr, &error), SaveAs(File("clip.mp4"))});
    EXPECT_TRUE(error.contains(File("missing/clip.mp4"))) << error.toStdString();
    RecordAndSave(window(), output, true, false, {SaveAs(File("clip"), QStringLiteral("WebM video, VP9 (*.webm)"))});
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"clip.mp4", "clip.webm", "frames"}));

    std::vector<QImage> rendered;
    for (int i = 1; i <= 6; ++i) {
        rendered.emplace_back(File("frames") + QStringLiteral("/frame000%1.png").arg(i));
        ASSERT_EQ(rendered.back().size(), QSize(161, 121));
    }
    EXPECT_NE(rendered.front(), rendered.back());
    for (const auto& [name, codec] : {std::pair{"clip.mp4", "h264"}, std::pair{"clip.webm", "vp9"}}) {
        SCOPED_TRACE(name);
        const QString file = File(name);
        const QString probe = ProbeVideo(file);
        for (const QString& expected :
             {QStringLiteral("codec_name=") + QString::fromLatin1(codec), QStringLiteral("width=162"),
              QStringLiteral("height=122"), QStringLiteral("pix_fmt=yuv420p"), QStringLiteral("nb_read_frames=6"),
              QStringLiteral("r_frame_rate=25/1")})
            EXPECT_TRUE(probe.contains(expected)) << expected.toStdString() << " in\n" << probe.toStdString();
        for (const int n : {0, 5}) {
            const QByteArray decoded = DecodedVideoFrame(file, n);
            std::cout << name << " frame " << n << ": PSNR " << Psnr(rendered[n], decoded, 162) << " dB (luma), "
                      << Psnr(rendered[n], decoded, 162, false) << " dB (RGB)\n";
            EXPECT_GE(Psnr(rendered[n], decoded, 162), 35) << "frame " << n;
        }
    }
}

// The output chosen before recording: the save dialog opens on its type, a
// name typed without an extension gets its extension, and the next recording
// starts with it chosen.
TEST_F(GifRecordingWindow, OutputChosenBeforeRecordingIsTheOneTheSaveDialogOpensOn)
{
    TOutput output{160, 120, 4, "1", 900};
    output.Output = TRecordingOutput::Mp4;
    QString openedOn;
    const TModalAnswer save = SaveAs(File("clip"));
    RecordAndSave(window(), output, true, false, {[&](QWidget* dialog) {
                      if (auto* files = ExpectFileDialog(dialog))
                          openedOn = files->selectedNameFilter();
                      save(dialog);
                  }});
    EXPECT_EQ(openedOn, QStringLiteral("MP4 video, H.264 (*.mp4)"));
    ASSERT_EQ(FolderEntries(), std::set<std::string>{"clip.mp4"});
    const QString probe = ProbeVideo(File("clip.mp4"));
    for (const char* expected : {"codec_name=h264", "width=160", "height=120", "nb_read_frames=4"})
        EXPECT_TRUE(probe.contains(QString::fromLatin1(expected))) << expected << " in\n" << probe.toStdString();

    TGIFSettings shown;
    TModalAnswers answers({AnswerSettings({}, false, &shown)});
    window().UpdateActions();  // as the idle refresh does after a recording
    Trigger(window(), "aGIF");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(shown.Output, TRecordingOutput::Mp4);
}

TEST_F(GifRecordingWindow, SaveRunsBesideTheEventLoopAndShowsItsProgress)
{
    // 90 frames of 224 x 224 saved as a video, which is made from them at
    // the save (a GIF is mostly made in the background while recording).
    Start({224, 224, 3, "1", 40});
    struct TSeen {
        int Value;
        QString Panel;
    };
    std::vector<TSeen> seen;
    QStringList captions;
    QObject::connect(&window(), &QWidget::windowTitleChanged, [&](const QString& title) { captions << title; });
    QObject::connect(&Progress(window()), &QProgressBar::valueChanged,
                     [&](int value) { seen.push_back({value, Panel(window(), 1)}); });
    // A timer of the window's thread counts its ticks while the save runs.
    int ticksWhileSaving = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (Panel(window(), 1).startsWith(QStringLiteral("Saving frame")))
            ++ticksWhileSaving;
    });
    ticker.start();
    TModalAnswers answers({SaveAs(File("movie.mp4")), Unexpected("after the save")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().Parts().Recording->Recording(); }, 120000));
    ticker.stop();
    ExpectIdle();

    // The bar and panel 1 agree while the save runs.
    std::vector<int> saving;
    for (const TSeen& s : seen)
        if (s.Panel == QStringLiteral("Saving frame %1 of 90...").arg(s.Value))
            saving.push_back(s.Value);
    ASSERT_FALSE(saving.empty()) << "no progress shown while saving";
    EXPECT_TRUE(std::is_sorted(saving.begin(), saving.end()));
    EXPECT_EQ(saving.front(), 0);
    EXPECT_EQ(saving.back(), 90);
    // Progress between the first and the last frame, and timer ticks, came
    // while the frames were being encoded: the event loop ran meanwhile.
    EXPECT_TRUE(std::any_of(saving.begin(), saving.end(), [](int v) { return v > 0 && v < 90; }));
    EXPECT_GE(ticksWhileSaving, 2);
    EXPECT_GT(fs::file_size(m_folder.File("movie.mp4")), 0u);
    // The caption showed the save's percentage, the last 100 %.
    EXPECT_TRUE(captions.contains(QStringLiteral("Vortiq [Saving (100%)]"))) << captions.join('\n').toStdString();
    EXPECT_TRUE(std::any_of(captions.begin(), captions.end(), [](const QString& caption) {
        return caption.startsWith(QStringLiteral("Vortiq [Saving (")) && caption != QStringLiteral("Vortiq [Saving (0%)]") &&
               caption != QStringLiteral("Vortiq [Saving (100%)]");
    }));
}

}  // namespace

// The window and the command line take their ticks from one animation step:
// the same settings give the same frames, pixel for pixel.
TEST_F(GifRecordingWindow, TheCommandLineRecordsTheWindowsFrames)
{
    // 6 frames of the view's size, the camera turning 60 degrees and the ball
    // 200 points a frame. (At another size the window's frames keep the
    // view's text and line sizes, which the program's frames do not.)
    const int width = window().View().ClientPixelWidth(), height = window().View().ClientPixelHeight();
    const TOutput output{width, height, 4, "1", 600};
    RecordAndSave(window(), output, true, false,
                  {SaveAs(File("window"), QStringLiteral("PNG frames (a new folder)"))}, false, 1);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), File(".config"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTIQ_EXECUTABLE),
                  {"--record", File("program") + "/", "--width", QString::number(width), "--height",
                   QString::number(height), "--delay", "4", "--turns", "1", "--rotation-speed", "600", "--auto-rotate",
                   "--ball", "--ball-speed", "200"});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("/frame000%1.png").arg(i);
        const QImage fromWindow(File("window") + name), withoutDisplay(File("program") + name);
        ASSERT_EQ(fromWindow.size(), QSize(width, height));
        EXPECT_EQ(withoutDisplay.convertToFormat(QImage::Format_RGB32), fromWindow.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_FALSE(fs::exists(m_folder.File("program/frame0007.png")));
}
