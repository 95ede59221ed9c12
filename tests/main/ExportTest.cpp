// The "Image" menu: pictures and the data file written through the real save
// dialog, read back, and the failures that must leave nothing behind.

#include <QDir>
#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <filesystem>
#include <set>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "Sha256.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "common/Exceptions.h"
#include "main/ExportFiles.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// Fixture for the export tests. All tests in the suite share one main window, and each test gets
// its own temporary folder that holds the files it writes.
class Export : public testing::Test {
protected:
    // The window is created once for the whole suite, so a test that changes its state must
    // restore it. Later tests, such as the large export and the headless comparison, toggle their
    // actions back for this reason.
    static void SetUpTestSuite() { s_window = StartedMainWindow().release(); }
    static void TearDownTestSuite()
    {
        delete s_window;
        s_window = nullptr;
    }
    static TmainFrm& window() { return *s_window; }
    // Maps a bare file name into this test's temporary folder, which is what the save dialogs are
    // answered with.
    QString File(const char* name) const { return QString::fromStdString(m_dir.File(name)); }
    // Counts only the folder's top-level entries, folders included. Tests use it to prove that no
    // temporary file or partial target was left behind.
    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}));
    }

    // Shared by every test in the suite; it is null before SetUpTestSuite runs and again after
    // TearDownTestSuite.
    static inline TmainFrm* s_window = nullptr;
    TempDir m_dir;
};

// Reads four bytes starting at `at` as an unsigned little-endian number. The loop starts at the
// highest byte and shifts it up, so the bytes 36 00 00 00 give 54.
std::uint32_t LittleEndian32(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The pixels of two images agree (the unused top byte aside).
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    // Both images are converted to one format so that pixel() compares like with like. The mask
    // then drops the top byte, so only red, green and blue must agree.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if ((x.pixel(col, row) & 0xFFFFFF) != (y.pixel(col, row) & 0xFFFFFF))
                return false;
    return true;
}

// Checks a BMP header in place. The offsets are those of the standard 14-byte file header followed
// by the 40-byte info header. The last check allows no palette and no row padding, since 32-bit
// rows are already multiples of four bytes.
void ExpectBitmap32(const QString& fileName, int width, int height)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), "BM");
    // The size stored in the header must equal the number of bytes actually written.
    EXPECT_EQ(LittleEndian32(bytes, 2), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(LittleEndian32(bytes, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(LittleEndian32(bytes, 22), static_cast<std::uint32_t>(height));
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[28]), 32) << "bits per pixel";
    // A 320 × 200 export, for example, must be exactly 54 + 4 × 64000 = 256054 bytes.
    EXPECT_EQ(bytes.size(), 54 + 4 * width * height);
}

TEST_F(Export, SaveWritesTheViewAsShownAsA32BitBitmapOrAPng)
{
    const QImage shown = window().View().GetClientBitmap();
    ASSERT_FALSE(shown.isNull());
    // The four answers are consumed in order by the four "aSave" triggers below. "chosen" gets
    // .png from the selected filter, and "plain" gets .bmp when no filter is chosen, as the
    // expected names show.
    TModalAnswers answers({SaveAs(File("view.bmp")), SaveAs(File("view.png")),
                           SaveAs(File("chosen"), QStringLiteral("PNG images (*.png)")), SaveAs(File("plain"))});
    for (int i = 0; i < 4; ++i)
        Trigger(window(), "aSave");
    ASSERT_TRUE(answers.AllAnswered());

    ExpectBitmap32(File("view.bmp"), shown.width(), shown.height());
    const struct {
        const char* Name;
        const char* Format;
    } files[] = {{"view.bmp", "bmp"}, {"view.png", "png"}, {"chosen.png", "png"}, {"plain.bmp", "bmp"}};
    for (const auto& f : files) {
        QImage read;
        // Each file is loaded with its format given explicitly, so a mismatch between name and
        // content would fail here.
        ASSERT_TRUE(read.load(File(f.Name), f.Format)) << f.Name;
        EXPECT_TRUE(SamePixels(read, shown)) << f.Name;
    }
}

TEST_F(Export, ExportProposes1920By1080AndRendersTheChosenSize)
{
    QString widthShown, heightShown;
    // The first export types 320 × 200 and records the sizes the boxes proposed. The second export
    // confirms the proposals unchanged, which gives the 1920 × 1080 file.
    TModalAnswers answers({TypeIntoBox(QStringLiteral("320"), true, &widthShown),
                           TypeIntoBox(QStringLiteral("200"), true, &heightShown), SaveAs(File("small.bmp")),
                           ConfirmUnchanged(), ConfirmUnchanged(), SaveAs(File("default.bmp"))});
    Trigger(window(), "aExportAsBitmap");
    Trigger(window(), "aExportAsBitmap");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(widthShown, "1920");
    EXPECT_EQ(heightShown, "1080");

    ExpectBitmap32(File("small.bmp"), 320, 200);
    ExpectBitmap32(File("default.bmp"), 1920, 1080);
    QImage small;
    ASSERT_TRUE(small.load(File("small.bmp"), "bmp"));
    // The small file must match a fresh render at the same size, not a scaled copy of the view.
    EXPECT_TRUE(SamePixels(small, window().View().RenderToBitmap(320, 200)));
}

// The export's progress dialog, when it is the active modal window.
QProgressDialog* ExportProgress()
{
    // Returns null whenever any other widget, or none, is modal. The timers below can therefore
    // fire outside the export without acting.
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    return progress && progress->objectName() == QStringLiteral("ExportProgress") ? progress : nullptr;
}

// 2100 × 1100 pixels take 2 × 2 tiles. Between them the window's timers run:
// one here turns the camera and redraws, as the animation would; the picture
// still shows the scene as it was when the export began, light included.
TEST_F(Export, ALargeExportShowsItsProgressAndKeepsTheWindowRunning)
{
    TVisualizationControl3D& view = window().View();
    Trigger(window(), "aLight");
    const TNuR azimuth = view.Azimuth;
    // The reference is rendered before any turning, with the light on. The comparison at the end
    // shows that the camera turns during the export did not reach the tiles.
    const QImage expected = view.RenderToBitmap(2100, 1100);
    std::set<int> tilesSeen;
    QTimer turner;
    turner.setInterval(0);
    // A zero-interval timer fires whenever the event loop gets control, and that includes between
    // tiles inside the export. Each firing records the progress value and moves and redraws the
    // camera.
    QObject::connect(&turner, &QTimer::timeout, [&] {
        if (QProgressDialog* progress = ExportProgress()) {
            tilesSeen.insert(progress->value());
            view.Azimuth += 5;
            view.UpdateEye();
            view.DrawScene();
            view.SwapFrame();
        }
    });
    turner.start();
    TModalAnswers answers({TypeIntoBox(QStringLiteral("2100")), TypeIntoBox(QStringLiteral("1100")),
                           SaveAs(File("large.bmp"))});
    Trigger(window(), "aExportAsBitmap");
    turner.stop();
    ASSERT_TRUE(answers.AllAnswered());
    // The azimuth and the light are restored before any assertion can end the test early, because
    // the window is shared with later tests.
    const bool turned = view.Azimuth != azimuth;
    view.Azimuth = azimuth;
    view.UpdateEye();
    Trigger(window(), "aLight");

    EXPECT_TRUE(turned);
    // Four tiles give progress values 0 to 4. Seeing 1, 2 and 3 proves that the loop ran after
    // each of the first three tiles.
    for (const int done : {1, 2, 3})
        EXPECT_TRUE(tilesSeen.count(done)) << "no timer between tile " << done << " and the next";
    EXPECT_EQ(ExportProgress(), nullptr);
    ExpectBitmap32(File("large.bmp"), 2100, 1100);
    QImage written;
    ASSERT_TRUE(written.load(File("large.bmp"), "bmp"));
    EXPECT_TRUE(SamePixels(written, expected));
}

TEST_F(Export, CancelDuringALargeExportWritesNothing)
{
    int tilesAtCancel = -1;
    QTimer canceller;
    canceller.setInterval(0);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        QProgressDialog* progress = ExportProgress();
        // The tilesAtCancel guard makes the click happen only once, and only after at least one
        // tile has finished.
        if (progress && progress->value() >= 1 && tilesAtCancel < 0) {
            tilesAtCancel = progress->value();
            QPushButton* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        }
    });
    canceller.start();
    TModalAnswers answers({TypeIntoBox(QStringLiteral("2100")), TypeIntoBox(QStringLiteral("1100")),
                           SaveAs(File("cancelled.bmp"))});
    Trigger(window(), "aExportAsBitmap");
    canceller.stop();
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_GE(tilesAtCancel, 1);
    // Cancelling before the fourth tile means the export really stopped partway, and the empty
    // folder checked below shows that the partial picture was discarded.
    EXPECT_LT(tilesAtCancel, 4);
    EXPECT_EQ(ExportProgress(), nullptr);
    EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(Export, NothingIsWrittenForAnEmptySizeOrACancel)
{
    QString title, text;
    // The answers cover four exports: width 0 followed by the warning box, then a cancelled width,
    // a cancelled height, and a cancelled save dialog. After those come the cancelled Save and the
    // cancelled data-file dialog.
    TModalAnswers answers({
        TypeIntoBox(QStringLiteral("0")), ConfirmUnchanged(), Dismiss(&title, &text),  // width 0
        TypeIntoBox(QStringLiteral("10"), false),                                      // cancel width
        ConfirmUnchanged(), TypeIntoBox(QStringLiteral("10"), false),                   // cancel height
        ConfirmUnchanged(), ConfirmUnchanged(), Dismiss(),                              // cancel the dialog
        Dismiss(),                                                                      // cancel Save
        Dismiss(),                                                                      // cancel Save Numira set
    });
    for (int i = 0; i < 4; ++i)
        Trigger(window(), "aExportAsBitmap");
    Trigger(window(), "aSave");
    Trigger(window(), "aNRD");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(title, "Vortiq");
    EXPECT_TRUE(text.contains(QStringLiteral("nothing was exported"))) << text.toStdString();
    EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(Export, NumiraSetOfTheDefaultTrajectory)
{
    // The name is given without a suffix; the file read below shows that .nrd is added.
    TModalAnswers answers({SaveAs(File("lorenz"))});
    Trigger(window(), "aNRD");
    ASSERT_TRUE(answers.AllAnswered());
    const std::string bytes = ReadWholeFile(m_dir.File("lorenz.nrd"));
    // The size and hash pin the exact bytes written for the default trajectory, so any change to
    // the output format or the data fails here.
    EXPECT_EQ(bytes.size(), 4000020u);
    EXPECT_EQ(Sha256Hex(bytes), "373557a521736c0db4fedf53c2a96abbb1591fd2ad317e3014fe6fd299eb3cf5");
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file left";
}

TEST_F(Export, AFailedWriteShowsTheErrorAndReportsNoSuccess)
{
    // A folder that exists but in which no file can be created, even by root
    // (and whose files the save dialog can list without blocking).
    const struct {
        const char* Action;
        const char* FileName;
    } cases[] = {{"aNRD", "/proc/self/fdinfo/vortiq-test.nrd"}, {"aSave", "/proc/self/fdinfo/vortiq-test.bmp"}};
    for (const auto& c : cases) {
        QString title, text;
        TModalAnswers answers({SaveAs(QString::fromLatin1(c.FileName)), Dismiss(&title, &text)});
        Trigger(window(), c.Action);
        ASSERT_TRUE(answers.AllAnswered()) << c.Action;
        EXPECT_EQ(title, "Vortiq") << c.Action;
        // The error message must name the file that could not be written.
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.FileName))) << text.toStdString();
        EXPECT_FALSE(std::filesystem::exists(c.FileName));
    }
}

TEST_F(Export, AfterAFailedSaveTheNextDialogOpensElsewhereAndReadsNoFile)
{
    // A file whose content names its type and whose name does not: the
    // dialog may only go by the name (reading a kernel pseudo-file can block).
    std::ofstream(m_dir.Path() / "content") << "%PDF-1.4\n";
    QString nextFolder, typeShown;
    // The first save succeeds. The second, into /proc, fails and its error box is dismissed. The
    // third dialog is only inspected and then dismissed.
    TModalAnswers answers({SaveAs(File("first.nrd")), SaveAs(QStringLiteral("/proc/vortiq-test.nrd")), Dismiss(),
                           [&](QWidget* window) {
                               auto* dialog = qobject_cast<QFileDialog*>(window);
                               ASSERT_NE(dialog, nullptr);
                               nextFolder = dialog->directory().absolutePath();
                               // Asks the dialog's icon provider for the type of a file whose name
                               // has no suffix. Only reading its content could produce a PDF type.
                               typeShown = dialog->iconProvider()->type(QFileInfo(File("content")));
                               Dismiss()(window);
                           }});
    Trigger(window(), "aNRD");
    Trigger(window(), "aNRD");  // fails in /proc
    Trigger(window(), "aNRD");
    ASSERT_TRUE(answers.AllAnswered());
    // The folder of the last successful save is reused, not the failed /proc location.
    EXPECT_EQ(nextFolder, QDir(QString::fromStdString(m_dir.Path().string())).absolutePath());
    // Read, the content would have named the type.
    ASSERT_TRUE(QMimeDatabase().mimeTypeForFile(File("content")).comment().contains(QStringLiteral("PDF")));
    EXPECT_FALSE(typeShown.contains(QStringLiteral("PDF"))) << typeShown.toStdString();
}

TEST_F(Export, AWriteThatFailsLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    // The target is a folder: everything can be written except the final replacement.
    std::filesystem::create_directory(m_dir.Path() / "target");
    std::ofstream(m_dir.Path() / "target" / "inside") << "kept";
    // SaveNumiraFile and SavePictureFile are called directly, without any dialog. Writing over a
    // folder must throw EInOutError.
    EXPECT_THROW(SaveNumiraFile(window().Model().Points, m_dir.File("target")), EInOutError);
    EXPECT_THROW(SavePictureFile(QImage(4, 4, QImage::Format_RGB32), File("target"), TPictureFormat::Bitmap),
                 EInOutError);
    // The only entry is still the "target" folder, so no temporary file remains beside it.
    EXPECT_EQ(FilesInFolder(), 1u);
    EXPECT_EQ(ReadWholeFile(m_dir.File("target/inside")), "kept");
    // A folder that does not exist.
    EXPECT_THROW(SaveNumiraFile(window().Model().Points, m_dir.File("missing/x.nrd")), EInOutError);
    EXPECT_THROW(SavePictureFile(QImage(4, 4, QImage::Format_RGB32), File("missing/x.png"), TPictureFormat::Png),
                 EInOutError);
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A disk that fills up while the picture is written: the message gives the
// system's reason, not the cancellation that follows it.
TEST_F(Export, AFullDiskIsReportedWithTheSystemsReason)
{
    const QImage picture(512, 512, QImage::Format_RGB32);
    std::vector<std::string> messages;
    {
        // The limit lasts only for this block, so the checks below run without it. Both formats
        // write to the name "full.png", because the format comes from the argument and not from
        // the suffix.
        const TFileSizeLimit full(100);
        for (const TPictureFormat format : {TPictureFormat::Png, TPictureFormat::Bitmap}) {
            try {
                SavePictureFile(picture, File("full.png"), format);
                messages.emplace_back("written");
            } catch (const EInOutError& e) {
                messages.emplace_back(e.what());
            }
        }
    }
    for (const std::string& message : messages) {
        // A successful write records "written", which fails this check as well, so each format
        // must actually fail.
        EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
        EXPECT_EQ(message.find("canceled"), std::string::npos) << message;
    }
    EXPECT_EQ(FilesInFolder(), 0u);
}

// The window's "Export as bitmap..." at the size of its view (whose width
// sets the tick length) and the program run with DISPLAY unset, drawing
// through a surfaceless context with `options`, write the same pixels.
void ExpectHeadlessExportEqualsWindows(TmainFrm& window, const TempDir& dir, const std::string& name,
                                       const QStringList& options)
{
    // Using the view's own size keeps sizes that depend on the width, such as the tick length,
    // equal in both pictures.
    const int width = window.View().ClientPixelWidth();
    const int height = window.View().ClientPixelHeight();
    const QString windowFile = QString::fromStdString(dir.File(name + "-window.bmp"));
    const QString headlessFile = QString::fromStdString(dir.File(name + "-headless.png"));
    TModalAnswers answers(
        {TypeIntoBox(QString::number(width)), TypeIntoBox(QString::number(height)), SaveAs(windowFile)});
    Trigger(window, "aExportAsBitmap");
    ASSERT_TRUE(answers.AllAnswered());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without either variable the child process has no display to connect to and must draw
    // offscreen.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTIQ_EXECUTABLE),
                  QStringList{QStringLiteral("--export"), headlessFile, QStringLiteral("--size"),
                              QStringLiteral("%1x%2").arg(width).arg(height)} +
                      options);
    // Allows the child up to 120 seconds; its standard error is printed if it fails.
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QImage fromWindow, withoutDisplay;
    ASSERT_TRUE(fromWindow.load(windowFile, "bmp"));
    ASSERT_TRUE(withoutDisplay.load(headlessFile, "png"));
    EXPECT_EQ(withoutDisplay.size(), QSize(width, height));
    EXPECT_TRUE(SamePixels(fromWindow, withoutDisplay));
}

TEST_F(Export, PictureWithoutADisplayEqualsTheWindowsExport)
{
    const struct {
        const char* Name;
        std::vector<const char*> Actions;  // toggled in the window, back again afterwards
        QStringList Options;               // the same scene on the command line
    } cases[] = {
        {"start", {}, {}},
        {"light", {"aLight"}, {QStringLiteral("--light")}},
        {"antialias", {"aAntiAliasing"}, {QStringLiteral("--antialias")}},
        {"thick coloured no axes",
         {"aThickLines", "aColouredLines", "aAxes"},
         {QStringLiteral("--thick"), QStringLiteral("--coloured"), QStringLiteral("--no-axes")}},
    };
    // Each case toggles its actions on, compares the two pictures, and toggles them back, leaving
    // the shared window as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* action : c.Actions)
            Trigger(window(), action);
        ExpectHeadlessExportEqualsWindows(window(), m_dir, c.Name, c.Options);
        for (const char* action : c.Actions)
            Trigger(window(), action);
    }
}

// Another system has a box, ticks, camera and ball size of its own; typed
// equations are framed around their points.
TEST(ExportOtherSystems, PictureWithoutADisplayFramesTheSystemAsTheWindowDoes)
{
    const std::string typed = "dx = -y - z; dy = x + 0.2*y; dz = 0.2 + z*(x - 5.7)";
    const struct {
        const char* Name;
        const char* System;  // none: typed equations
        QStringList Options;
    } cases[] = {
        {"rossler", "rossler", {QStringLiteral("--system"), QStringLiteral("rossler")}},
        {"typed", nullptr, {QStringLiteral("--equations"), QString::fromStdString(typed)}},
    };
    // One folder serves both cases; the file names carry the case name, so they do not clash.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTrajectoryRequest request;
        if (c.System)
            request.System = c.System;
        else
            request.Equations = typed;
        // Each case starts its own window with the requested system, separate from the suite's
        // shared window.
        const auto window = StartedMainWindow(request);
        ASSERT_FALSE(window->Model().Points.Vectors.empty());
        // The ball is shown in the window and requested with --ball on the command line, so both
        // pictures include it.
        Trigger(*window, "aShowBall");
        ExpectHeadlessExportEqualsWindows(*window, dir, c.Name, c.Options + QStringList{QStringLiteral("--ball")});
    }
}

TEST(BitmapEncoding, PixelsBottomRowFirstAsBlueGreenRedAndAZeroByte)
{
    // The four pixels differ in every channel, so any swapped byte or row shows up in the hex
    // string.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, 0xFF102030);  // top left
    image.setPixel(1, 0, 0xFF405060);
    image.setPixel(0, 1, 0xFF708090);  // bottom left
    image.setPixel(1, 1, 0xFFA0B0C0);
    const QByteArray bytes = EncodeBitmap32(image);
    ASSERT_EQ(bytes.size(), 54 + 16);
    const QByteArray pixels = bytes.mid(54);
    // Rows are stored from the bottom up, each pixel as blue, green, red and a zero byte. The
    // bottom-left pixel 0x708090 therefore comes first, as 90 80 70 00.
    EXPECT_EQ(pixels.toHex(), "90807000" "c0b0a000" "30201000" "60504000");
}

}  // namespace
