#include "main/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The keys, by group, as they appear in the file.
namespace Key {
const QString Axes = QStringLiteral("View/Axes");
const QString Light = QStringLiteral("View/Light");
const QString AntiAliasing = QStringLiteral("View/AntiAliasing");
const QString LargeLabels = QStringLiteral("View/LargeLabels");
const QString KeepInView = QStringLiteral("View/KeepInView");
const QString FittedSpeedScale = QStringLiteral("View/FittedSpeedScale");
const QString ThickLines = QStringLiteral("View/ThickLines");
const QString ColouredLines = QStringLiteral("View/ColouredLines");
const QString StatusBar = QStringLiteral("View/StatusBar");
const QString BallColour = QStringLiteral("Ball/Colour");
const QString BallSize = QStringLiteral("Ball/Size");
const QString BallSpeed = QStringLiteral("Ball/Speed");
const QString RotSpeed = QStringLiteral("Ball/RotationSpeed");
const QString Width = QStringLiteral("Recording/Width");
const QString Height = QStringLiteral("Recording/Height");
const QString Delay = QStringLiteral("Recording/Delay");
const QString Turns = QStringLiteral("Recording/Turns");
const QString ChangedAreasOnly = QStringLiteral("Recording/ChangedAreasOnly");
const QString RefinePalette = QStringLiteral("Recording/RefinePalette");
const QString Output = QStringLiteral("Recording/Output");
const QString Geometry = QStringLiteral("Window/Geometry");
const QString DockState = QStringLiteral("Window/DockState");
const std::array<QString, kFolderKindCount> Folders = {
    QStringLiteral("Folders/Picture"), QStringLiteral("Folders/DataFile"), QStringLiteral("Folders/Recording"),
    QStringLiteral("Folders/OpenPointSet")};
const QString RecentExplorations = QStringLiteral("Recent/Explorations");
}  // namespace Key

void ReportIgnored(const QSettings& file, const QStringList& keys)
{
    if (!keys.isEmpty())
        std::fprintf(stderr, "Vortiq: settings file %s: ignored %s (defaults used instead)\n",
                     qUtf8Printable(file.fileName()), qUtf8Printable(keys.join(QStringLiteral(", "))));
}

// Each reading of a stored value: the value, or none when it is not one.
std::optional<bool> SwitchValue(const QVariant& stored)
{
    // The file holds text; only the two words written for a switch count
    // (QVariant would take any other text for true). A value written in this
    // run keeps its type.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    return std::nullopt;
}

// What the dialogs' digit-only edits take: a whole number from 0.
std::optional<int> DigitsValue(const QVariant& stored)
{
    bool ok = false;
    const int read = stored.toString().toInt(&ok);
    return ok && read >= 0 ? std::optional(read) : std::nullopt;
}

std::optional<TNuR> RealValue(const QVariant& stored)
{
    const std::string text = stored.toString().toStdString();
    TNuR read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(read))
        return std::nullopt;
    return read;
}

std::optional<TColor> ColourValue(const QVariant& stored)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    const QString text = stored.toString();
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // #rrggbb to $00BBGGRR.
    const unsigned rgb = text.mid(1).toUInt(nullptr, 16);
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

std::optional<TRecordingOutput> OutputValue(const QVariant& stored)
{
    return FindRecordingOutput(stored.toString());
}

std::optional<QString> FolderValue(const QVariant& stored)
{
    // A folder that is gone now may come back (a drive plugged in again): the
    // dialog checks it when it opens. A file or a relative path never was a
    // folder the program remembered.
    const QString path = stored.toString();
    const QFileInfo info(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || (info.exists() && !info.isDir()))
        return std::nullopt;
    return path;
}

// Absolute file names; the list as a whole or nothing.
std::optional<QStringList> FileListValue(const QVariant& stored)
{
    const QStringList files = stored.toStringList();
    for (const QString& file : files)
        if (!QDir::isAbsolutePath(file))
            return std::nullopt;
    return files;
}

std::optional<QByteArray> BytesValue(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

// Takes the values the file holds; every one it refused is named once at the end.
class TReader {
public:
    explicit TReader(QSettings& file) : m_file(file) {}
    ~TReader() { ReportIgnored(m_file, m_ignored); }

    // `value` keeps its default when the key is missing or `read` refuses it.
    template <typename T, typename Read>
    void Take(const QString& key, T& value, Read read)
    {
        if (!m_file.contains(key))
            return;
        if (const std::optional<T> stored = read(m_file.value(key)))
            value = *stored;
        else
            Refuse(key);
    }

    void Refuse(const QString& key)
    {
        if (m_file.contains(key))
            m_ignored << key;
    }

private:
    QSettings& m_file;
    QStringList m_ignored;
};

// Out of the recording's values as read, those the settings dialog would
// refuse go back to their defaults, one at a time, so a good width is kept
// beside a bad height.
void KeepRecordableValues(TGIFSettings& recording, TReader& reader)
{
    const TGIFSettings defaults;
    while (const std::optional<TGIFSettingsRefusal> refusal = CheckGIFSettings(recording)) {
        switch (refusal->Field) {
        case TGIFSettingsField::Width: recording.Width = defaults.Width; reader.Refuse(Key::Width); break;
        case TGIFSettingsField::Height: recording.Height = defaults.Height; reader.Refuse(Key::Height); break;
        case TGIFSettingsField::Delay: recording.Delay = defaults.Delay; reader.Refuse(Key::Delay); break;
        case TGIFSettingsField::RotSpeed:
            recording.Scene.RotSpeed = defaults.Scene.RotSpeed;
            reader.Refuse(Key::RotSpeed);
            break;
        case TGIFSettingsField::NumRots:
            // The default turn with a very fast rotation makes no frame either.
            if (recording.Turns != defaults.Turns) {
                recording.Turns = defaults.Turns;
                reader.Refuse(Key::Turns);
            } else {
                recording.Scene.RotSpeed = defaults.Scene.RotSpeed;
                reader.Refuse(Key::RotSpeed);
            }
            break;
        case TGIFSettingsField::AutoRotate:
        case TGIFSettingsField::DensityPoints:
            // What is recorded is not kept in the settings: the curve again.
            recording.View = defaults.View;
            recording.DensityPoints = defaults.DensityPoints;
            break;
        }
    }
}

QString ColourText(TColor colour)
{
    return QString::asprintf("#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString RealText(TNuR value)
{
    // 21 significant digits read back to the same 64-bit-mantissa value.
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return QString::fromLatin1(text);
}

// The values to write: an invalid QVariant removes its key.
using TValues = std::vector<std::pair<QString, QVariant>>;

bool SameValue(const QVariant& read, const QVariant& written)
{
    if (!written.isValid())
        return !read.isValid();
    if (written.typeId() == QMetaType::QByteArray)
        return read.typeId() == QMetaType::QByteArray && read.toByteArray() == written.toByteArray();
    if (written.typeId() == QMetaType::QStringList)
        return read.toStringList() == written.toStringList();
    return read.toString() == written.toString();
}

// Every byte of `bytes` into `file`, or false.
bool WriteAll(QFile& file, const QByteArray& bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Whether the INI bytes hold exactly `values` (and nothing else with
// `clearFirst`). QSettings keeps what it parsed of a file for the whole
// process: a copy under a new name is parsed afresh.
bool HoldsValues(const QByteArray& bytes, const TValues& values, bool clearFirst)
{
    QTemporaryDir scratch;
    QFile copy(scratch.filePath(QStringLiteral("check.conf")));
    if (!scratch.isValid() || !copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !WriteAll(copy, bytes))
        return false;
    copy.close();
    const QSettings check(copy.fileName(), QSettings::IniFormat);
    return check.status() == QSettings::NoError && (!clearFirst || check.allKeys().isEmpty()) &&
           std::all_of(values.begin(), values.end(),
                       [&](const auto& kv) { return SameValue(check.value(kv.first), kv.second); });
}

// Writes `values` into the file over what it holds now (an empty list with
// `clearFirst` empties it) and tells whether they reached the disk. QSettings
// replaces its file through a temporary of its own but commits a short write
// (a full disk) as if it were whole: the values go into a copy beside the
// file, which is read back before it is renamed over the file. One line on
// the standard error the first time a file cannot be saved.
bool Write(const QString& fileName, const TValues& values, bool clearFirst = false)
{
    bool saved = false;
    const QFileInfo target(fileName);
    QDir().mkpath(target.absolutePath());
    // Another program's window writes under the same lock (QSettings' own).
    QLockFile lock(fileName + QStringLiteral(".lock"));
    lock.tryLock(2000);
    QTemporaryFile work(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    QFile current(fileName);
    const bool exists = current.exists();
    const QByteArray before = exists && current.open(QIODevice::ReadOnly) ? current.readAll() : QByteArray();
    const bool copied = work.open() && (!exists || current.error() == QFileDevice::NoError) &&
                        work.setPermissions(exists ? current.permissions()
                                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                         QFile::ReadOther) &&
                        WriteAll(work, before) && work.flush();
    if (copied) {
        work.close();
        {
            QSettings file(work.fileName(), QSettings::IniFormat);
            if (clearFirst)
                file.clear();
            for (const auto& [key, value] : values) {
                if (value.isValid())
                    file.setValue(key, value);
                else
                    file.remove(key);
            }
            file.sync();
        }
        QFile written(work.fileName());
        saved = written.open(QIODevice::ReadOnly) && HoldsValues(written.readAll(), values, clearFirst) &&
                std::rename(QFile::encodeName(work.fileName()).constData(), QFile::encodeName(fileName).constData()) == 0;
        if (saved)
            work.setAutoRemove(false);
    }
    static QSet<QString> reported;
    if (!saved && !reported.contains(fileName)) {
        reported.insert(fileName);
        std::fprintf(stderr, "Vortiq: settings not saved: %s cannot be written\n", qUtf8Printable(fileName));
    }
    return saved;
}

}  // namespace

QString UserSettingsFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Vortiq/Vortiq.conf");
}

void CopyKeptScene(const TSceneState& from, TSceneState& into)
{
    into.Axes = from.Axes;
    into.Light = from.Light;
    into.ThickLines = from.ThickLines;
    into.ColouredLines = from.ColouredLines;
    into.BallColour = from.BallColour;
    into.BallSize = from.BallSize;
    into.BallSpeed = from.BallSpeed;
    into.RotSpeed = from.RotSpeed;
}

void CopyKeptRecording(const TGIFSettings& from, TGIFSettings& into)
{
    into.Width = from.Width;
    into.Height = from.Height;
    into.Delay = from.Delay;
    into.Turns = from.Turns;
    into.ChangedAreasOnly = from.ChangedAreasOnly;
    into.RefinePalette = from.RefinePalette;
    into.Output = from.Output;
}

TStoredSettings ReadStoredSettings(const QString& fileName)
{
    QSettings file(fileName, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        std::fprintf(stderr, "Vortiq: settings file %s could not be read in full; what is missing takes its default\n",
                     qUtf8Printable(fileName));
    TStoredSettings s;
    TReader read(file);
    for (const auto& [key, value] :
         {std::pair{Key::Axes, &s.Scene.Axes}, {Key::Light, &s.Scene.Light}, {Key::AntiAliasing, &s.AntiAliasing},
          {Key::LargeLabels, &s.LargeLabels}, {Key::KeepInView, &s.KeepInView},
          {Key::FittedSpeedScale, &s.FittedSpeedScale}, {Key::ThickLines, &s.Scene.ThickLines},
          {Key::ColouredLines, &s.Scene.ColouredLines}, {Key::StatusBar, &s.StatusBar},
          {Key::ChangedAreasOnly, &s.Recording.ChangedAreasOnly}, {Key::RefinePalette, &s.Recording.RefinePalette}})
        read.Take(key, *value, SwitchValue);
    // The recording dialog's edits take any number of digits for the ball;
    // the sizes, delay, speed and turns are checked below as the dialog does.
    read.Take(Key::BallColour, s.Scene.BallColour, ColourValue);
    read.Take(Key::BallSize, s.Scene.BallSize, DigitsValue);
    read.Take(Key::BallSpeed, s.Scene.BallSpeed, DigitsValue);
    read.Take(Key::RotSpeed, s.Scene.RotSpeed, DigitsValue);
    read.Take(Key::Width, s.Recording.Width, DigitsValue);
    read.Take(Key::Height, s.Recording.Height, DigitsValue);
    read.Take(Key::Delay, s.Recording.Delay, DigitsValue);
    read.Take(Key::Turns, s.Recording.Turns, RealValue);
    read.Take(Key::Output, s.Recording.Output, OutputValue);
    // The frame total depends on the rotation speed: both are checked together.
    s.Recording.Scene.RotSpeed = s.Scene.RotSpeed;
    KeepRecordableValues(s.Recording, read);
    s.Scene.RotSpeed = s.Recording.Scene.RotSpeed;
    s.Recording.Scene = TSceneState{};
    for (std::size_t k = 0; k < kFolderKindCount; ++k)
        read.Take(Key::Folders[k], s.Folders[k], FolderValue);
    read.Take(Key::RecentExplorations, s.RecentExplorations, FileListValue);
    return s;
}

void RestoreWindowLayout(const QString& fileName, QMainWindow& window)
{
    QSettings file(fileName, QSettings::IniFormat);
    QByteArray geometry, dockState;
    {
        TReader read(file);
        read.Take(Key::Geometry, geometry, BytesValue);
        read.Take(Key::DockState, dockState, BytesValue);
    }
    // Both check what they are given and change nothing when it is not theirs;
    // a frame off every screen is moved onto one.
    QStringList refused;
    if (!geometry.isEmpty() && !window.restoreGeometry(geometry))
        refused << Key::Geometry;
    if (!dockState.isEmpty() && !window.restoreState(dockState))
        refused << Key::DockState;
    ReportIgnored(file, refused);
    // Every start begins with a frame, as the full screen command expects.
    if (window.windowState() & Qt::WindowFullScreen)
        window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
}

namespace {

TValues Values(const TStoredSettings& s)
{
    TValues values = {
        {Key::Axes, s.Scene.Axes},
        {Key::Light, s.Scene.Light},
        {Key::AntiAliasing, s.AntiAliasing},
        {Key::LargeLabels, s.LargeLabels},
        {Key::KeepInView, s.KeepInView},
        {Key::FittedSpeedScale, s.FittedSpeedScale},
        {Key::ThickLines, s.Scene.ThickLines},
        {Key::ColouredLines, s.Scene.ColouredLines},
        {Key::StatusBar, s.StatusBar},
        {Key::BallColour, ColourText(s.Scene.BallColour)},
        {Key::BallSize, s.Scene.BallSize},
        {Key::BallSpeed, s.Scene.BallSpeed},
        {Key::RotSpeed, s.Scene.RotSpeed},
        {Key::Width, s.Recording.Width},
        {Key::Height, s.Recording.Height},
        {Key::Delay, s.Recording.Delay},
        {Key::Turns, RealText(s.Recording.Turns)},
        {Key::ChangedAreasOnly, s.Recording.ChangedAreasOnly},
        {Key::RefinePalette, s.Recording.RefinePalette},
        {Key::Output, RecordingOutputWord(s.Recording.Output)},
    };
    for (std::size_t k = 0; k < kFolderKindCount; ++k)
        values.emplace_back(Key::Folders[k], s.Folders[k].isEmpty() ? QVariant() : QVariant(s.Folders[k]));
    values.emplace_back(Key::RecentExplorations,
                        s.RecentExplorations.isEmpty() ? QVariant() : QVariant(s.RecentExplorations));
    return values;
}

}  // namespace

bool WriteStoredSettings(const QString& fileName, const TStoredSettings& s)
{
    return Write(fileName, Values(s));
}

bool WriteChangedSettings(const QString& fileName, const TStoredSettings& settings, const TStoredSettings& before)
{
    const TValues now = Values(settings);
    const TValues then = Values(before);
    TValues changed;
    for (std::size_t k = 0; k < now.size(); ++k)
        if (!SameValue(then[k].second, now[k].second))
            changed.push_back(now[k]);
    return changed.empty() || Write(fileName, changed);
}

bool WriteWindowLayout(const QString& fileName, const QMainWindow& window)
{
    return Write(fileName, {{Key::Geometry, window.saveGeometry()}, {Key::DockState, window.saveState()}});
}

bool ClearStoredSettings(const QString& fileName)
{
    return Write(fileName, {}, true);
}
