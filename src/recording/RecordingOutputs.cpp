/*
 * Maps file names and dialog filters to recording outputs and writes the outputs other than GIF.
 * The kOutputs table drives the filter list, the default suffix and every lookup by extension.
 * SaveRecording finishes the recording and hands it to the GIF, video or PNG-folder writer. Each
 * failure is raised as EInOutError prefixed with the target's name. PNG frames are written into a
 * hidden work folder that becomes the target only once every frame is written.
 */
#include "recording/RecordingOutputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/Exceptions.h"
#include "recording/GifRecording.h"
#include "recording/RenderedFrames.h"
#include "recording/VideoWriter.h"

namespace {

struct TOutputKind {
    TRecordingOutput Output;
    const char* Filter;
    const char* Suffix;  // also the extension that picks it; empty for none
};
// This order is the order of the save dialog's filters, and the first entry is the fallback of
// KindOf.
constexpr TOutputKind kOutputs[] = {
    {TRecordingOutput::Gif, kGIFSaveFilter, kGIFDefaultSuffix},
    {TRecordingOutput::Mp4, "MP4 video, H.264 (*.mp4)", "mp4"},
    {TRecordingOutput::WebM, "WebM video, VP9 (*.webm)", "webm"},
    {TRecordingOutput::PngFrames, "PNG frames (a new folder)", ""},
};

const TOutputKind& KindOf(TRecordingOutput output)
{
    for (const TOutputKind& kind : kOutputs)
        if (kind.Output == output)
            return kind;
    // A value missing from the table is treated as GIF.
    return kOutputs[0];
}

[[noreturn]] void Fail(const QString& name, const QString& reason)
{
    throw EInOutError(name.toStdString() + ": " + reason.toStdString());
}

}  // namespace

QStringList RecordingSaveFilters()
{
    QStringList filters;
    for (const TOutputKind& kind : kOutputs)
        filters << QString::fromLatin1(kind.Filter);
    return filters;
}

QString RecordingDefaultSuffix(TRecordingOutput output)
{
    return QString::fromLatin1(KindOf(output).Suffix);
}

TRecordingOutput RecordingOutputFor(const QString& fileName, const QString& filter)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // The extension wins over the chosen filter, ignoring case: "clip.MP4" saved under the GIF
    // filter becomes MP4. The PNG entry has an empty suffix, so it is skipped here and found only
    // by its filter.
    for (const TOutputKind& kind : kOutputs)
        if (*kind.Suffix && suffix.compare(QLatin1String(kind.Suffix), Qt::CaseInsensitive) == 0)
            return kind.Output;
    for (const TOutputKind& kind : kOutputs)
        if (filter == QLatin1String(kind.Filter))
            return kind.Output;
    return TRecordingOutput::Gif;
}

std::optional<TRecordingOutput> RecordingOutputByName(const QString& fileName)
{
    // A trailing slash names a folder for PNG frames. An unknown or missing extension gives
    // nullopt.
    if (fileName.endsWith(QLatin1Char('/')))
        return TRecordingOutput::PngFrames;
    const QString suffix = QFileInfo(fileName).suffix();
    for (const TOutputKind& kind : kOutputs)
        if (*kind.Suffix && suffix.compare(QLatin1String(kind.Suffix), Qt::CaseInsensitive) == 0)
            return kind.Output;
    return std::nullopt;
}

QString RecordingTargetName(const QString& fileName)
{
    QString name = fileName;
    // Trailing slashes are stripped, but a lone "/" is kept: "out//" gives "out".
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

QString RecordingOutputNames()
{
    return QStringLiteral(".gif, .mp4, .webm or a folder name ending in \"/\" (PNG frames)");
}

void SaveRecording(TGIFRecording& recording, const QString& fileName, TRecordingOutput output,
                   const TSaveProgress& progress)
{
    // Finish comes first because Rendered is valid only after it. Outputs other than GIF stop the
    // background GIF so that its workers free the cores.
    recording.Finish();
    if (output != TRecordingOutput::Gif)
        recording.DropEarlyGIF();
    switch (output) {
    case TRecordingOutput::Gif: recording.SaveToFile(fileName, progress); break;
    case TRecordingOutput::Mp4:
    case TRecordingOutput::WebM: SaveVideo(recording.Rendered(), recording.Delay(), fileName, output, progress); break;
    case TRecordingOutput::PngFrames: SavePngFrames(recording.Rendered(), fileName, progress); break;
    }
}

void SaveVideo(const TRenderedFrames& frames, int delay, const QString& fileName, TRecordingOutput output,
               const TSaveProgress& progress)
{
    if (frames.Count() == 0)
        Fail(fileName, QStringLiteral("the recording has no frames"));
    const QImage first = frames.Frame(0);
    TVideoWriter video(QFile::encodeName(fileName).toStdString(),
                       output == TRecordingOutput::WebM ? TVideoCodec::VP9 : TVideoCodec::H264, first.width(),
                       first.height(), delay);
    video.WriteFrame(first);
    // progress counts frames already written: with three frames it gets 1 and 2 before the later
    // writes, and 3 after Finish.
    for (int i = 1; i < frames.Count(); ++i) {
        if (progress)
            progress(i);
        video.WriteFrame(frames.Frame(i));
    }
    video.Finish();
    if (progress)
        progress(frames.Count());
}

void CheckNewFramesFolder(const QString& folderName)
{
    const QFileInfo target(folderName);
    // isSymLink also catches a link to a missing target, which exists() reports as absent.
    if (target.exists() || target.isSymLink())
        Fail(folderName, QStringLiteral("it exists already; PNG frames go into a new folder"));
    if (!QFileInfo(target.absolutePath()).isDir())
        Fail(folderName, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

void SavePngFrames(const TRenderedFrames& frames, const QString& folderName, const TSaveProgress& progress)
{
    if (frames.Count() == 0)
        Fail(folderName, QStringLiteral("the recording has no frames"));
    CheckNewFramesFolder(folderName);
    const QFileInfo target(folderName);
    const QString parent = target.absolutePath();
    // The hidden work folder sits in the same parent so that the final rename stays on one file
    // system.
    QTemporaryDir work(parent + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!work.isValid())
        Fail(folderName, work.errorString());
    // At least four digits, more for long recordings: 12345 frames give frame00001.png to
    // frame12345.png.
    const int digits = std::max(4, static_cast<int>(QString::number(frames.Count()).size()));
    for (int i = 0; i < frames.Count(); ++i) {
        const QString name = QStringLiteral("frame%1.png").arg(i + 1, digits, 10, QLatin1Char('0'));
        QFile file(work.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            Fail(folderName, name + QStringLiteral(": ") + file.errorString());
        QImageWriter writer(&file, "png");
        // The write, the flush and the file's error state are all checked; the file's own message
        // is preferred when it has one.
        if (!writer.write(frames.Frame(i)) || !file.flush() || file.error() != QFileDevice::NoError)
            Fail(folderName, name + QStringLiteral(": ") +
                                 (file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString()));
        // Errors that show only on close are checked again.
        file.close();
        if (file.error() != QFileDevice::NoError)
            Fail(folderName, name + QStringLiteral(": ") + file.errorString());
        if (progress)
            progress(i + 1);
    }
    // The work folder is private to its maker; the frames' folder is readable by all.
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    // Until this rename succeeds, autoRemove stays on, so any Fail deletes the work folder and its
    // partial frames.
    if (std::rename(QFile::encodeName(work.path()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        Fail(folderName, QString::fromLocal8Bit(std::strerror(errno)));
    work.setAutoRemove(false);
}
