#include "gif/qt/GifImageFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <QtPlugin>
#include <cstring>

#include "gif/GifModel.h"
#include "gif/GifMessages.h"
#include "gif/GifDraw.h"

void RegisterGifImageFormat()
{
    // Qt gives a format to the first plugin it finds for it, searching the
    // library paths in order; ours goes first (addLibraryPath prepends). This
    // must run before anything reads an image, as Qt looks only once. The
    // folder is found from the program's own place (bin/vortiq beside
    // lib/vortiq/plugins, installed or in the build tree), so nothing of the
    // build machine is compiled in; VORTIQ_PLUGIN_DIR names another folder.
    const QString pluginDir = qEnvironmentVariable("VORTIQ_PLUGIN_DIR");
    QCoreApplication::addLibraryPath(
        !pluginDir.isEmpty() ? pluginDir
                             : QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/vortiq/plugins")));
    // Screens of 8 bits or less draw through the web palette.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        TGIFRenderSettings::AutoDither = screen->depth() < 9;
}

QImage GifFrameToQImage(TGIFImage& image)
{
    if (image.Empty())
        return {};
    TBitmap& bitmap = image.CompositeBitmap();
    QImage out(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.PixelColor(x, y);
            line[x] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        }
    }
    return out;
}

std::unique_ptr<QMimeData> GifMimeData(TGIFImage& image)
{
    auto data = std::make_unique<QMimeData>();
    const TClipboardData clip = image.SaveToClipboardFormat();
    if (clip.FormatName.empty())
        return data;
    data->setData(kGifMimeType, QByteArray(reinterpret_cast<const char*>(clip.Data.data()),
                                           static_cast<qsizetype>(clip.Data.size())));
    data->setImageData(GifFrameToQImage(image));
    return data;
}

void LoadGifFromMimeData(const QMimeData& data, TGIFImage& image)
{
    if (data.hasFormat(kGifMimeType)) {
        const QByteArray bytes = data.data(kGifMimeType);
        TClipboardData clip{GifMessages::sGIFImage, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
        image.LoadFromClipboardFormat(clip);
        return;
    }
    if (data.hasImage()) {
        const QImage source = qvariant_cast<QImage>(data.imageData()).convertToFormat(QImage::Format_RGB32);
        TBitmap bitmap(source.width(), source.height(), TPixelFormat::pf32bit);
        for (int y = 0; y < source.height(); ++y) {
            // Format_RGB32 is 0xFFRRGGBB: blue, green, red, 0xFF in memory; our fourth byte is unused.
            std::memcpy(bitmap.ScanLine(y), source.constScanLine(y), static_cast<std::size_t>(source.width()) * 4);
            for (int x = 0; x < source.width(); ++x)
                bitmap.ScanLine(y)[4 * x + 3] = 0;
        }
        image.LoadFromClipboardFormat(kClipboardBitmapFormat, &bitmap);
        return;
    }
    image.LoadFromClipboardFormat(TClipboardData{});
}
