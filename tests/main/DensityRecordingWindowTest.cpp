// Recording the density through the main window: the frames are made in the
// background as the command line makes them (the same settings give the same
// pixels), the window answers meanwhile, and Esc ends the recording with the
// frames so far offered for saving.

#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QStatusBar>
#include <filesystem>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "MediaReaders.h"
#include "TempDir.h"
#include "dialogs/GifSettingsDialog.h"
#include "main/DensityView.h"
#include "main/ViewCommands.h"
#include "recording/GifRecording.h"

namespace fs = std::filesystem;

namespace {

struct TDensityOutput {
    int Width = 96, Height = 72;
    int RotSpeed = 900;  // 4 frames a turn
    const char* Points = "20000";
    TRecordingOutput Output = TRecordingOutput::PngFrames;
};

// Fills the dialog for a recording of the density turning one turn.
TModalAnswer AnswerDensitySettings(const TDensityOutput& output)
{
    return AnswerSettings([=](TGIFfrm& form) {
        form.cbRecordedView.setCurrentIndex(static_cast<int>(TRecordedView::Density));
        form.eDensityPoints.setText(QString::fromLatin1(output.Points));
        form.cbBall.setChecked(false);
        form.cbAutoRotate.setChecked(true);
        form.eWidth.setText(QString::number(output.Width));
        form.eHeight.setText(QString::number(output.Height));
        form.eDelay.setText(QStringLiteral("4"));
        form.eNumRots.setText(QStringLiteral("1"));
        form.eRotSpeed.setText(QString::number(output.RotSpeed));
        form.cbOutputFormat.setCurrentIndex(static_cast<int>(output.Output));
    });
}

QString Panel(const TmainFrm& window, int panel)
{
    return window.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
}

// Pixels that are not the background's.
int LitPixels(const QImage& picture, QRgb background)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int lit = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            lit += (rgb.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
    return lit;
}

class DensityRecordingWindow : public testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        m_window = StartedMainWindow();
        ASSERT_FALSE(HasFatalFailure());
    }

    TmainFrm& window() { return *m_window; }
    QString File(const char* name) const { return QString::fromStdString(m_folder.File(name)); }

    std::unique_ptr<TmainFrm> m_window;
    TempDir m_folder;
};

// The window's frames are the command line's for the same system, look,
// camera and settings, pixel for pixel; they differ from frame to frame as
// the camera turns. While they are made the window's event loop runs on.
TEST_F(DensityRecordingWindow, TheWindowsFramesAreTheCommandLinesWhileTheWindowAnswers)
{
    // A look other than the default, so that the window's look is seen to be taken.
    TDensityLook look;
    look.ColorMap = "viridis";
    look.Tone.Exposure = 1.5;
    look.Tone.Background = TDensityBackground::White;
    window().Parts().ViewCommands->DensityView().SetLook(look);

    QStringList panels;
    int ticksWhileRecording = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!window().Parts().Recording->Recording())
            return;
        ++ticksWhileRecording;
        if (panels.isEmpty() || panels.back() != Panel(window(), 1))
            panels << Panel(window(), 1);
    });
    ticker.start();
    {
        TModalAnswers answers({AnswerDensitySettings({})});
        Trigger(window(), "aGIF");
        ASSERT_TRUE(answers.AllAnswered());
    }
    ASSERT_TRUE(window().Parts().Recording->Recording());
    // The frames are made by a job: the command has returned before the first one.
    EXPECT_EQ(window().Parts().Recording->GIF()->FrameCount(), 0);
    EXPECT_EQ(Panel(window(), 3), QStringLiteral("Press Esc to abort."));
    TModalAnswers answers(
        {SaveAs(File("window"), QStringLiteral("PNG frames (a new folder)")), Unexpected("after the save")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().Parts().Recording->Recording(); }, 120000));
    ticker.stop();
    EXPECT_GE(ticksWhileRecording, 10);
    EXPECT_TRUE(panels.contains(QStringLiteral("Recording frame 2 of 4..."))) << panels.join('|').toStdString();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Vortiq"));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), File(".config"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTIQ_EXECUTABLE),
                  {"--render", "density", "--record", File("program") + "/", "--width", "96", "--height", "72",
                   "--delay", "4", "--turns", "1", "--rotation-speed", "900", "--auto-rotate", "--points", "20000",
                   "--colormap", "viridis", "--exposure", "1.5", "--background", "white"});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    std::vector<QImage> frames;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("/frame000%1.png").arg(i);
        const QImage fromWindow(File("window") + name), withoutDisplay(File("program") + name);
        ASSERT_EQ(fromWindow.size(), QSize(96, 72));
        EXPECT_EQ(withoutDisplay.convertToFormat(QImage::Format_RGB32), fromWindow.convertToFormat(QImage::Format_RGB32));
        // The attractor glows on the white background.
        EXPECT_GT(LitPixels(fromWindow, qRgb(255, 255, 255)), 96 * 72 / 50);
        frames.push_back(fromWindow.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_FALSE(fs::exists(m_folder.File("window/frame0005.png")));
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i - 1], frames[i]) << "frames " << i << " and " << i + 1 << " are the same: the camera did not turn";
}

// Esc ends a long recording of the density while its frames are being made;
// the frames so far are saved as the chosen MP4, which ffprobe reads.
TEST_F(DensityRecordingWindow, EscEndsTheRecordingAndTheFramesSoFarAreSaved)
{
    TDensityOutput output;
    output.Width = 160;
    output.Height = 120;
    output.RotSpeed = 10;  // 360 frames
    output.Points = "200000";
    output.Output = TRecordingOutput::Mp4;
    {
        TModalAnswers answers({AnswerDensitySettings(output)});
        Trigger(window(), "aGIF");
        ASSERT_TRUE(answers.AllAnswered());
    }
    ASSERT_TRUE(window().Parts().Recording->Recording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().Parts().Recording->GIF()->FrameCount() >= 2; }, 60000));
    // The window is active again after the settings dialog, as after a click on it.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    bool saveDialogShown = false;
    const TModalAnswer save = SaveAs(File("early.mp4"));
    TModalAnswers answers({[&](QWidget* dialog) {
                               saveDialogShown = true;
                               save(dialog);
                           },
                           Unexpected("after the save")});
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().Parts().Recording->Recording(); }, 60000));
    EXPECT_TRUE(saveDialogShown);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Vortiq"));
    EXPECT_EQ(Panel(window(), 1), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const QString probe = ProbeVideo(File("early.mp4"));
    EXPECT_TRUE(probe.contains(QStringLiteral("codec_name=h264"))) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QStringLiteral("width=160"))) << probe.toStdString();
    const qsizetype at = probe.indexOf(QStringLiteral("nb_read_frames="));
    ASSERT_GE(at, 0) << probe.toStdString();
    const int frames = probe.mid(at + 15).section('\n', 0, 0).toInt();
    EXPECT_GE(frames, 2);
    EXPECT_LT(frames, 360);

    // After the end the next recording can start, and Esc stops the animation again.
    window().UpdateActions();
    EXPECT_TRUE(FindAction(window(), "aGIF")->isEnabled());
    Trigger(window(), "aPlay");
    window().UpdateActions();
    ASSERT_TRUE(window().Model().Playback.Playing);
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().Model().Playback.Playing);
}

}  // namespace
