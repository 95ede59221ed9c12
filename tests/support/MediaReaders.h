#pragma once

// Reading the program's videos and pictures back with independent tools:
// ffprobe and ffmpeg for video, ImageMagick for PNG, Pillow for GIF.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

// The program's standard output; a failure to run or a non-zero exit fails the test.
inline QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(300000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// ffprobe's view of the first video stream: "codec_name=h264\nwidth=…" with
// the frames counted by decoding them.
inline QString ProbeVideo(const QString& file)
{
    return QString::fromUtf8(RunTool(QStringLiteral("ffprobe"),
                                     {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                      "stream=codec_name,width,height,pix_fmt,nb_read_frames,r_frame_rate", "-of",
                                      "default=noprint_wrappers=1", file}));
}

// Frame n of the video decoded by ffmpeg, as RGB bytes of the stored size.
inline QByteArray DecodedVideoFrame(const QString& file, int n)
{
    return RunTool(QStringLiteral("ffmpeg"),
                   {"-v", "error", "-i", file, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(n), "-frames:v", "1",
                    "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
}

// PSNR in dB of decoded RGB bytes (rows of `stride` pixels) against the
// picture, over the picture's pixels; 99 for identical pixels. With `luma`
// only the brightness Y' = 0.299 R + 0.587 G + 0.114 B is compared: the part
// 4:2:0 video keeps at full resolution, so that the codec's own loss is
// measured; else every channel, which also counts the colour resolution
// that 4:2:0 halves.
inline double Psnr(const QImage& picture, const QByteArray& decoded, int stride, bool luma = true)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (decoded.size() < static_cast<qsizetype>(stride) * 3 * rgb.height())
        return 0;
    const auto at = [&](int x, int y, int c) {
        return double(static_cast<std::uint8_t>(decoded[(static_cast<qsizetype>(y) * stride + x) * 3 + c]));
    };
    double squares = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const std::uint8_t* p = rgb.constScanLine(y) + x * 3;
            if (luma) {
                const double d = 0.299 * (p[0] - at(x, y, 0)) + 0.587 * (p[1] - at(x, y, 1)) + 0.114 * (p[2] - at(x, y, 2));
                squares += d * d;
            } else {
                for (int c = 0; c < 3; ++c)
                    squares += (p[c] - at(x, y, c)) * (p[c] - at(x, y, c));
            }
        }
    const double mse = squares / (double(rgb.width()) * rgb.height() * (luma ? 1 : 3));
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Pillow composes the frames of both GIFs and compares them as RGB: "frames
// <count> differing <count>".
inline QString PillowCompareGifs(const QString& a, const QString& b)
{
    const char* script =
        "import sys\n"
        "from PIL import Image, ImageSequence\n"
        "def frames(name):\n"
        "    with Image.open(name) as im:\n"
        "        return [f.convert('RGB').tobytes() for f in ImageSequence.Iterator(im)]\n"
        "x, y = frames(sys.argv[1]), frames(sys.argv[2])\n"
        "print('frames', len(x), len(y), 'differing', sum(p != q for p, q in zip(x, y)))\n";
    // Debian's own interpreter, the one Debian's Pillow belongs to.
    return QString::fromUtf8(RunTool(QStringLiteral("/usr/bin/python3"), {"-c", script, a, b})).trimmed();
}
