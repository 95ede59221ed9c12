/*
 * Writes an exploration as an indented JSON document and reads one back, refusing anything out of
 * shape with an EExplorationFileError that names the document and the key's path. Reals are
 * written as shortest round-trip texts and read as texts or JSON numbers, and the optional parts
 * (initial point, camera, integrator, step, map) are written only when set. Reading starts from a
 * new exploration's defaults and runs ReadSystem, ReadIntegration, ReadLook and
 * ReadRecordingAndPanels in that order. It then resolves the system and only after that reads the
 * map, whose checks need the resolved parameters. Unknown keys become notes returned beside the
 * exploration, and saving goes through QSaveFile while loading reads at most one byte past the
 * size limit.
 */
#include "session/ExplorationFile.h"

// Sections: writing (Text, Map, ExplorationToJson) · reading values
// (TDocumentReader) · reading the map (ReadMap) · reading the document
// (ExplorationFromJson) · files.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "common/ColorText.h"
#include "simulation/Integrators.h"

namespace {

// Written as "format", and required exactly when reading.
const QString kFormatName = QStringLiteral("vortiq-exploration");

// ---- Writing ---------------------------------------------------------------

// The shortest text that reads back as the same 80-bit value, '.' whatever the locale.
QString Text(TNuR value)
{
    char buffer[64];
    // std::to_chars without a format or precision writes the shortest text that from_chars reads
    // back to the same value, with no locale involved. The returned pointer minus the buffer is
    // the text's length.
    return QString::fromLatin1(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}

// A point becomes a three-item list of texts, the form ReadIntegration expects for initialPoint.
QJsonArray Point(const TState& s) { return {Text(s[0]), Text(s[1]), Text(s[2])}; }

QJsonObject MapAxis(const TMapAxis& axis)
{
    // The bounds are texts like every real, but the cell count stays a JSON number, which
    // ReadMapAxis reads as a whole number.
    return {{QStringLiteral("parameter"), QString::fromStdString(axis.Parameter)},
            {QStringLiteral("from"), Text(axis.From)},
            {QStringLiteral("to"), Text(axis.To)},
            {QStringLiteral("cells"), axis.Count}};
}

QJsonObject Map(const TExplorationMap& map)
{
    const TParameterMapSettings& s = map.Settings;
    // The measure is written under the same name ReadMap compares against. A coordinate 0, 1 or 2
    // is added below as "x", "y" or "z".
    QJsonObject o{{QStringLiteral("across"), MapAxis(s.Across)},
                  {QStringLiteral("up"), MapAxis(s.Up)},
                  {QStringLiteral("measure"), QString::fromLatin1(MapMeasureName(s.Measure))},
                  {QStringLiteral("transient"), Text(s.Transient)},
                  {QStringLiteral("recordTime"), Text(s.RecordTime)},
                  {QStringLiteral("windowOpen"), map.Open}};
    // Left out, the system's natural coordinate.
    if (s.Coordinate >= 0)
        o[QStringLiteral("coordinate")] = QString(QLatin1Char(static_cast<char>('x' + s.Coordinate)));
    return o;
}

}  // namespace

QByteArray ExplorationToJson(const TExploration& e)
{
    // When the equations are not empty they are written instead of the name, so a file holds
    // exactly one of the two, as ReadSystem requires.
    const TTrajectoryRequest& r = e.Trajectory;
    QJsonObject system;
    if (r.Equations.empty())
        system[QStringLiteral("name")] = QString::fromStdString(r.System);
    else
        system[QStringLiteral("equations")] = QString::fromStdString(r.Equations);
    QJsonArray parameters;
    // Parameters keep the request's order. A typed text is written only for a parameter that has a
    // value, so ParameterTexts entries for other names are not written.
    for (const auto& [name, value] : r.Parameters) {
        QJsonObject p{{QStringLiteral("name"), QString::fromStdString(name)}, {QStringLiteral("value"), Text(value)}};
        if (const auto typed = e.ParameterTexts.find(name); typed != e.ParameterTexts.end())
            p[QStringLiteral("text")] = QString::fromStdString(typed->second);
        parameters.append(p);
    }
    // A file with a map is marked minor version 1 and one without it minor 0; the major is
    // kExplorationFormatMajor either way.
    QJsonObject root{
        {QStringLiteral("format"), kFormatName},
        // The oldest version that holds all of it: 1.0 readers keep reading
        // what they can.
        {QStringLiteral("version"), QStringLiteral("%1.%2").arg(kExplorationFormatMajor).arg(e.Map ? 1 : 0)},
        {QStringLiteral("system"), system},
        {QStringLiteral("parameters"), parameters},
        {QStringLiteral("steps"), static_cast<qint64>(r.Steps)},
        {QStringLiteral("tolerance"), Text(r.Tolerance)},
        {QStringLiteral("skipInitial"), r.SkipInitial},
        {QStringLiteral("nearby"),
         QJsonObject{{QStringLiteral("trajectories"), r.Trajectories}, {QStringLiteral("perturbation"), Text(r.Perturbation)}}},
        {QStringLiteral("view"),
         QJsonObject{{QStringLiteral("axes"), e.Scene.Axes},
                     {QStringLiteral("light"), e.Scene.Light},
                     {QStringLiteral("thickLines"), e.Scene.ThickLines},
                     {QStringLiteral("colouredLines"), e.Scene.ColouredLines},
                     {QStringLiteral("antiAliasing"), e.AntiAliasing},
                     {QStringLiteral("largeLabels"), e.LargeLabels},
                     {QStringLiteral("fittedSpeedScale"), e.FittedSpeedScale}}},
        {QStringLiteral("ball"),
         QJsonObject{{QStringLiteral("shown"), e.Scene.Ball},
                     {QStringLiteral("colour"), QStringLiteral("#") + QString::fromStdString(TColorToHex(e.Scene.BallColour))},
                     {QStringLiteral("size"), e.Scene.BallSize},
                     {QStringLiteral("speed"), e.Scene.BallSpeed}}},
        {QStringLiteral("rotation"),
         QJsonObject{{QStringLiteral("on"), e.Scene.AutoRotate}, {QStringLiteral("speed"), e.Scene.RotSpeed}}},
        {QStringLiteral("recording"),
         QJsonObject{{QStringLiteral("width"), e.Recording.Width},
                     {QStringLiteral("height"), e.Recording.Height},
                     {QStringLiteral("delay"), e.Recording.Delay},
                     {QStringLiteral("turns"), Text(e.Recording.Turns)},
                     {QStringLiteral("refinePalette"), e.Recording.RefinePalette},
                     {QStringLiteral("changedAreasOnly"), e.Recording.ChangedAreasOnly},
                     {QStringLiteral("output"), RecordingOutputWord(e.Recording.Output)}}},
        {QStringLiteral("panels"),
         QJsonObject{{QStringLiteral("parameters"), e.Panels.Parameters},
                     {QStringLiteral("separation"), e.Panels.Separation},
                     {QStringLiteral("legend"), e.Panels.Legend}}},
    };
    // Each of these keys is left out when unset, and reading then leaves the field unset too, so a
    // round trip keeps the difference between a chosen and a default value.
    if (r.InitialPoint)
        root[QStringLiteral("initialPoint")] = Point(*r.InitialPoint);
    if (e.Camera)
        root[QStringLiteral("camera")] = QJsonObject{{QStringLiteral("distance"), Text(e.Camera->Distance)},
                                                     {QStringLiteral("polar"), Text(e.Camera->Polar)},
                                                     {QStringLiteral("azimuth"), Text(e.Camera->Azimuth)}};
    // Left out, the system's own integrator and step.
    if (r.Integrator)
        root[QStringLiteral("integrator")] = QString::fromLatin1(IntegratorName(*r.Integrator));
    if (r.Step)
        root[QStringLiteral("step")] = Text(*r.Step);
    if (e.Map)
        root[QStringLiteral("map")] = Map(*e.Map);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

// ---- Reading values --------------------------------------------------------

// Reads the values of one document; every refusal names the document and the
// key's path ("camera.polar").
class TDocumentReader {
public:
    // The name, normally the file path, prefixes every refusal and note.
    explicit TDocumentReader(const QString& name) : m_name(name.toStdString()) {}

    // Every check calls this and relies on it not returning, so code after a failed check never
    // runs with a bad value.
    [[noreturn]] void Fail(const std::string& message) const { throw EExplorationFileError(m_name + ": " + message); }

    // The object's keys that `known` does not list become notes: a newer
    // minor version may add keys this version has no use for.
    void NoteUnknownKeys(const QJsonObject& object, const std::string& path, std::set<QString> known)
    {
        // Example: an unknown key "glow" in "view" gives a note naming "view.glow". At the top
        // level the path is empty and the key stands alone.
        for (const QString& key : object.keys())
            if (!known.count(key))
                Notes.push_back(m_name + ": ignored \"" + (path.empty() ? "" : path + ".") + key.toStdString() +
                                "\", which this version of Vortiq does not know");
    }

    QJsonObject Object(const QJsonObject& parent, const char* key, const std::string& path)
    {
        // An absent object reads as an empty one, so every lookup in it falls back to its default.
        // A value that is present but not an object, null included, is refused.
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            Fail("\"" + Path(path, key) + "\" must be an object");
        return v.toObject();
    }

    // A real as the text this program writes or as a JSON number; finite.
    TNuR Real(const QJsonValue& v, const std::string& where) const
    {
        TNuR value = 0;
        // JSON numbers arrive as doubles and are widened, while texts are parsed by from_chars at
        // the full precision of the value type.
        if (v.isDouble()) {
            value = v.toDouble();
        } else if (v.isString()) {
            const std::string text = v.toString().toStdString();
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // from_chars neither skips leading spaces nor accepts a leading '+', and the stop test
            // refuses trailing characters such as "1.5x". Out-of-range texts get their own message
            // below.
            if (text.empty() || stop != end || error == std::errc::invalid_argument)
                Fail("\"" + where + "\" must be a number, not \"" + Cut(text) + "\"");
            if (error == std::errc::result_out_of_range)
                Fail("\"" + where + "\" is out of the range of 80-bit numbers (about ±1.2e4932): \"" + Cut(text) + "\"");
        } else {
            Fail("\"" + where + "\" must be a number");
        }
        // from_chars accepts "inf" and "nan", so this refuses every non-finite value whichever way
        // it came.
        if (!std::isfinite(value))
            Fail("\"" + where + "\" must be a finite number");
        return value;
    }

    bool Flag(const QJsonObject& o, const char* key, const std::string& path, bool fallback) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // Each caller passes the field's current value as fallback, so an absent key keeps the
        // default.
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            Fail("\"" + Path(path, key) + "\" must be true or false");
        return v.toBool();
    }

    // A whole number from low to high.
    qint64 Whole(const QJsonObject& o, const char* key, const std::string& path, qint64 fallback, qint64 low,
                 qint64 high) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        const std::string range = " from " + std::to_string(low) + " to " + std::to_string(high);
        const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
        if (!v.isDouble() || !(d >= static_cast<double>(low) && d <= static_cast<double>(high)) || d != std::floor(d))
            Fail("\"" + Path(path, key) + "\" must be a whole number" + range);
        return static_cast<qint64>(d);
    }

    std::string String(const QJsonObject& o, const char* key, const std::string& path) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // An absent key is not a string either, so this refuses it; callers with an optional key
        // test contains first.
        if (!v.isString())
            Fail("\"" + Path(path, key) + "\" must be a text");
        return v.toString().toStdString();
    }

    // Example: ("camera", "polar") gives "camera.polar", and an empty path gives the key alone.
    static std::string Path(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
    // Echoed texts are cut: a hostile document may hold megabytes in one value.
    static std::string Cut(const std::string& text)
    {
        // A text over 40 bytes keeps its first 40 bytes followed by an ellipsis.
        return text.size() <= 40 ? text : text.substr(0, 40) + "…";
    }

    // Collected while reading and moved into the returned file's Notes at the end. A refusal
    // throws them away along with the reader.
    std::vector<std::string> Notes;

private:
    std::string m_name;
};

// The version "MAJOR.MINOR" as numbers.
std::pair<int, int> Version(const QJsonObject& root, TDocumentReader& read)
{
    // Example: "1.3" gives (1, 3). "1", "1.0.2", "a.b", a number instead of a text, or a missing
    // key all fail, because either the part count is not two or a toInt reports failure.
    const QJsonValue v = root.value(QLatin1String("version"));
    const QStringList parts = v.toString().split(QLatin1Char('.'));
    bool majorOk = false, minorOk = false;
    const int major = parts.size() == 2 ? parts[0].toInt(&majorOk) : 0;
    const int minor = parts.size() == 2 ? parts[1].toInt(&minorOk) : 0;
    if (!v.isString() || !majorOk || !minorOk || major < 1 || minor < 0)
        read.Fail("\"version\" must be a text such as \"1.0\"");
    // A higher minor of a known major is accepted, and whatever it adds is noted as unknown keys;
    // a higher major is refused outright.
    if (major > kExplorationFormatMajor)
        read.Fail("made by a newer Vortiq (format version " + v.toString().toStdString() + "; this one reads " +
                  std::to_string(kExplorationFormatMajor) + ".x)");
    return {major, minor};
}

void ReadSystem(const QJsonObject& root, TExploration& e, TDocumentReader& read)
{
    TTrajectoryRequest& r = e.Trajectory;
    // A missing "system" reads as an empty object, which holds neither key and so is refused by
    // the check below, as is one that holds both.
    const QJsonObject system = read.Object(root, "system", "");
    const bool named = system.contains(QLatin1String("name")), typed = system.contains(QLatin1String("equations"));
    if (named == typed)
        read.Fail("\"system\" must hold either \"name\" (a built-in system) or \"equations\"");
    if (named)
        r.System = read.String(system, "name", "system");
    else
        r.Equations = read.String(system, "equations", "system");
    read.NoteUnknownKeys(system, "system", {QStringLiteral("name"), QStringLiteral("equations")});

    const QJsonValue parameters = root.value(QLatin1String("parameters"));
    // A missing list means no parameters: toArray of an undefined value is empty, so the loop then
    // does nothing.
    if (!parameters.isUndefined() && !parameters.isArray())
        read.Fail("\"parameters\" must be a list");
    for (const QJsonValue& item : parameters.toArray()) {
        if (!item.isObject())
            read.Fail("each of \"parameters\" must be an object with \"name\" and \"value\"");
        const QJsonObject p = item.toObject();
        const std::string name = read.String(p, "name", "parameters");
        // The name is cut before it goes into the path, because the path is echoed in messages.
        const TNuR value = read.Real(p.value(QLatin1String("value")), "parameters." + TDocumentReader::Cut(name));
        // Duplicates are found by scanning the names read so far, and the second occurrence is
        // refused rather than merged.
        for (const auto& known : r.Parameters)
            if (known.first == name)
                read.Fail("parameter \"" + TDocumentReader::Cut(name) + "\" is given twice");
        r.Parameters.emplace_back(name, value);
        // A typed text is kept only when given; the value is what the request uses.
        if (p.contains(QLatin1String("text")))
            e.ParameterTexts[name] = read.String(p, "text", "parameters");
        read.NoteUnknownKeys(p, "parameters", {QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("text")});
    }
}

void ReadIntegration(const QJsonObject& root, TTrajectoryRequest& r, TDocumentReader& read)
{
    const QJsonValue initial = root.value(QLatin1String("initialPoint"));
    // An absent initialPoint leaves the request's initial point unset, since ExplorationFromJson
    // cleared it.
    if (!initial.isUndefined()) {
        const QJsonArray point = initial.toArray();
        // Anything but a three-item list is refused. Each item goes through Real, so items may be
        // texts or numbers.
        if (!initial.isArray() || point.size() != 3)
            read.Fail("\"initialPoint\" must be a list of three numbers");
        r.InitialPoint = TState{read.Real(point[0], "initialPoint"), read.Real(point[1], "initialPoint"),
                                read.Real(point[2], "initialPoint")};
    }
    if (root.contains(QLatin1String("integrator"))) {
        const std::string name = read.String(root, "integrator", "");
        // An unknown integrator name is refused with the expected names.
        const std::optional<TIntegrator> integrator = FindIntegrator(name);
        if (!integrator)
            read.Fail("unknown integrator \"" + TDocumentReader::Cut(name) + "\"; expected euler, rk4 or dopri5");
        r.Integrator = *integrator;
    }
    if (root.contains(QLatin1String("step")))
        r.Step = read.Real(root.value(QLatin1String("step")), "step");
    // Steps must be a whole number from 1 to kMaxSteps; when absent, the request's default is
    // kept.
    r.Steps = read.Whole(root, "steps", "", r.Steps, 1, kMaxSteps);
    if (root.contains(QLatin1String("tolerance")))
        r.Tolerance = read.Real(root.value(QLatin1String("tolerance")), "tolerance");
    r.SkipInitial = read.Flag(root, "skipInitial", "", r.SkipInitial);
    // The nearby count and perturbation sit in their own object, and an absent object keeps both
    // defaults. The count runs from 1 to kMaxTrajectories.
    const QJsonObject nearby = read.Object(root, "nearby", "");
    r.Trajectories = static_cast<int>(read.Whole(nearby, "trajectories", "nearby", r.Trajectories, 1, kMaxTrajectories));
    if (nearby.contains(QLatin1String("perturbation")))
        r.Perturbation = read.Real(nearby.value(QLatin1String("perturbation")), "nearby.perturbation");
    read.NoteUnknownKeys(nearby, "nearby", {QStringLiteral("trajectories"), QStringLiteral("perturbation")});
}

void ReadLook(const QJsonObject& root, TExploration& e, TDocumentReader& read)
{
    // The object is fetched before the presence test, so a non-object "camera" is refused. A
    // present camera, even an empty one, starts from TExplorationCamera's defaults and takes
    // whichever of its three keys are given.
    const QJsonObject camera = read.Object(root, "camera", "");
    if (root.contains(QLatin1String("camera")))
        e.Camera.emplace();
    TExplorationCamera c = e.Camera.value_or(TExplorationCamera{});
    if (camera.contains(QLatin1String("distance")))
        c.Distance = read.Real(camera.value(QLatin1String("distance")), "camera.distance");
    if (camera.contains(QLatin1String("polar")))
        c.Polar = read.Real(camera.value(QLatin1String("polar")), "camera.polar");
    if (camera.contains(QLatin1String("azimuth")))
        c.Azimuth = read.Real(camera.value(QLatin1String("azimuth")), "camera.azimuth");
    // This check runs whether or not a camera was given; the default distance √2 passes it.
    if (!(c.Distance > 0))
        read.Fail("\"camera.distance\" must be above 0");
    // Only a camera present in the file is stored; without one, the exploration keeps no camera.
    if (e.Camera)
        e.Camera = c;
    read.NoteUnknownKeys(camera, "camera", {QStringLiteral("distance"), QStringLiteral("polar"), QStringLiteral("azimuth")});

    TSceneState& s = e.Scene;
    const QJsonObject view = read.Object(root, "view", "");
    // Each view switch is optional and keeps the default scene's value when absent.
    s.Axes = read.Flag(view, "axes", "view", s.Axes);
    s.Light = read.Flag(view, "light", "view", s.Light);
    s.ThickLines = read.Flag(view, "thickLines", "view", s.ThickLines);
    s.ColouredLines = read.Flag(view, "colouredLines", "view", s.ColouredLines);
    e.AntiAliasing = read.Flag(view, "antiAliasing", "view", e.AntiAliasing);
    e.LargeLabels = read.Flag(view, "largeLabels", "view", e.LargeLabels);
    e.FittedSpeedScale = read.Flag(view, "fittedSpeedScale", "view", e.FittedSpeedScale);
    read.NoteUnknownKeys(view, "view",
                         {QStringLiteral("axes"), QStringLiteral("light"), QStringLiteral("thickLines"),
                          QStringLiteral("colouredLines"), QStringLiteral("antiAliasing"), QStringLiteral("largeLabels"),
                          QStringLiteral("fittedSpeedScale")});

    // The ranges of the commands that set them.
    const QJsonObject ball = read.Object(root, "ball", "");
    s.Ball = read.Flag(ball, "shown", "ball", s.Ball);
    if (ball.contains(QLatin1String("colour"))) {
        const std::string text = read.String(ball, "colour", "ball");
        // Exactly '#' followed by six hex digits: "#ff8000" passes, while "ff8000" and "#f80" are
        // refused.
        const bool hex = text.size() == 7 && text[0] == '#' &&
                         text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex)
            read.Fail("\"ball.colour\" must be a colour such as \"#FF0000\"");
        s.BallColour = HexToTColor(text);
    }
    // Ball size runs from 1 to 100 and ball speed from 1 to 10000; the rotation speed below runs
    // from 1 to 1000.
    s.BallSize = static_cast<int>(read.Whole(ball, "size", "ball", s.BallSize, 1, 100));
    s.BallSpeed = static_cast<int>(read.Whole(ball, "speed", "ball", s.BallSpeed, 1, 10000));
    read.NoteUnknownKeys(ball, "ball",
                         {QStringLiteral("shown"), QStringLiteral("colour"), QStringLiteral("size"), QStringLiteral("speed")});
    const QJsonObject rotation = read.Object(root, "rotation", "");
    s.AutoRotate = read.Flag(rotation, "on", "rotation", s.AutoRotate);
    s.RotSpeed = static_cast<int>(read.Whole(rotation, "speed", "rotation", s.RotSpeed, 1, 1000));
    read.NoteUnknownKeys(rotation, "rotation", {QStringLiteral("on"), QStringLiteral("speed")});
}

void ReadRecordingAndPanels(const QJsonObject& root, TExploration& e, TDocumentReader& read)
{
    const QJsonObject recording = read.Object(root, "recording", "");
    TGIFSettings& g = e.Recording;
    // Width and height run from 1 to 65535 and the delay from 0 to 65535.
    g.Width = static_cast<int>(read.Whole(recording, "width", "recording", g.Width, 1, 65535));
    g.Height = static_cast<int>(read.Whole(recording, "height", "recording", g.Height, 1, 65535));
    g.Delay = static_cast<int>(read.Whole(recording, "delay", "recording", g.Delay, 0, 65535));
    if (recording.contains(QLatin1String("turns")))
        g.Turns = read.Real(recording.value(QLatin1String("turns")), "recording.turns");
    g.RefinePalette = read.Flag(recording, "refinePalette", "recording", g.RefinePalette);
    g.ChangedAreasOnly = read.Flag(recording, "changedAreasOnly", "recording", g.ChangedAreasOnly);
    if (recording.contains(QLatin1String("output"))) {
        const std::string word = read.String(recording, "output", "recording");
        // The word goes through FindRecordingOutput, the counterpart of RecordingOutputWord used
        // when writing.
        const std::optional<TRecordingOutput> output = FindRecordingOutput(QString::fromStdString(word));
        if (!output)
            read.Fail("unknown recording output \"" + TDocumentReader::Cut(word) +
                      "\"; expected gif, mp4, webm or png-frames");
        g.Output = *output;
    }
    // The frame count depends on the rotation speed: checked with the scene's.
    TGIFSettings checked = g;
    // The copy carries the scene, so e.Recording's own Scene is left untouched. ReadLook must
    // already have run so that e.Scene holds the file's rotation speed.
    checked.Scene = e.Scene;
    if (const std::optional<TGIFSettingsRefusal> refusal = CheckGIFSettings(checked))
        read.Fail("\"recording\": " + refusal->Message.toStdString());
    read.NoteUnknownKeys(recording, "recording",
                         {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("delay"), QStringLiteral("turns"),
                          QStringLiteral("refinePalette"), QStringLiteral("changedAreasOnly"), QStringLiteral("output")});

    const QJsonObject panels = read.Object(root, "panels", "");
    // Panels stay closed unless the file opens them.
    e.Panels.Parameters = read.Flag(panels, "parameters", "panels", e.Panels.Parameters);
    e.Panels.Separation = read.Flag(panels, "separation", "panels", e.Panels.Separation);
    e.Panels.Legend = read.Flag(panels, "legend", "panels", e.Panels.Legend);
    read.NoteUnknownKeys(panels, "panels", {QStringLiteral("parameters"), QStringLiteral("separation"), QStringLiteral("legend")});
}

TMapAxis ReadMapAxis(const QJsonObject& map, const char* key, TDocumentReader& read)
{
    // Example: key "across" gives the path "map.across" for every message about this axis.
    const std::string path = std::string("map.") + key;
    // Each axis is required, unlike the other objects, which default when absent.
    if (!map.contains(QLatin1String(key)))
        read.Fail("\"" + path + "\" is missing");
    const QJsonObject o = read.Object(map, key, "map");
    TMapAxis axis;
    axis.Parameter = read.String(o, "parameter", path);
    // From and to are both required and written through pointers into the axis, each read through
    // Real.
    for (const auto& [name, value] : {std::pair{"from", &axis.From}, std::pair{"to", &axis.To}}) {
        if (!o.contains(QLatin1String(name)))
            read.Fail("\"" + TDocumentReader::Path(path, name) + "\" is missing");
        *value = read.Real(o.value(QLatin1String(name)), TDocumentReader::Path(path, name));
    }
    // The window's range: a map has at least two cells a side.
    axis.Count = static_cast<int>(read.Whole(o, "cells", path, -1, 2, kMaxMapSide));
    // Whole returns the fallback −1 unchecked when "cells" is absent, while any present value must
    // be at least 2, so a negative count can only mean the key is missing.
    if (axis.Count < 0)
        read.Fail("\"" + TDocumentReader::Path(path, "cells") + "\" is missing");
    read.NoteUnknownKeys(o, path, {QStringLiteral("parameter"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("cells")});
    return axis;
}

// After the system is resolved: the map is checked against its parameters.
void ReadMap(const QJsonObject& root, TExploration& e, TDocumentReader& read)
{
    // Without a "map" key, Map stays empty.
    if (!root.contains(QLatin1String("map")))
        return;
    const QJsonObject o = read.Object(root, "map", "");
    TExplorationMap map;
    TParameterMapSettings& s = map.Settings;
    s.Across = ReadMapAxis(o, "across", read);
    s.Up = ReadMapAxis(o, "up", read);
    if (o.contains(QLatin1String("measure"))) {
        const std::string word = read.String(o, "measure", "map");
        // The words are compared with MapMeasureName, the same names Map writes; when absent, the
        // settings' default measure stays.
        if (word == MapMeasureName(TMapMeasure::Lyapunov))
            s.Measure = TMapMeasure::Lyapunov;
        else if (word == MapMeasureName(TMapMeasure::Period))
            s.Measure = TMapMeasure::Period;
        else
            read.Fail("unknown map measure \"" + TDocumentReader::Cut(word) + "\"; expected lyapunov or period");
    }
    if (o.contains(QLatin1String("coordinate"))) {
        const std::string word = read.String(o, "coordinate", "map");
        if (word != "x" && word != "y" && word != "z")
            read.Fail("\"map.coordinate\" must be x, y or z, not \"" + TDocumentReader::Cut(word) + "\"");
        // 'x', 'y' and 'z' give coordinates 0, 1 and 2; when absent, the settings' default
        // coordinate stays.
        s.Coordinate = word[0] - 'x';
    }
    if (o.contains(QLatin1String("transient")))
        s.Transient = read.Real(o.value(QLatin1String("transient")), "map.transient");
    if (o.contains(QLatin1String("recordTime")))
        s.RecordTime = read.Real(o.value(QLatin1String("recordTime")), "map.recordTime");
    // windowOpen defaults to false, so a map read without it stays closed.
    map.Open = read.Flag(o, "windowOpen", "map", false);
    read.NoteUnknownKeys(o, "map",
                         {QStringLiteral("across"), QStringLiteral("up"), QStringLiteral("measure"),
                          QStringLiteral("coordinate"), QStringLiteral("transient"), QStringLiteral("recordTime"),
                          QStringLiteral("windowOpen")});
    // The checks the map makes before it computes: the system's parameters,
    // two different ones, ranges, the number of cells, the times.
    try {
        // The map built here is not kept: only whether MakeParameterMap throws matters, and its
        // message becomes the refusal's.
        MakeParameterMap(e.Trajectory, s);
    } catch (const std::exception& refused) {
        read.Fail(std::string("\"map\": ") + refused.what());
    }
    // Stored only after every check has passed, so a refused map never reaches the exploration.
    e.Map = map;
}

}  // namespace

// ---- Reading the document ----------------------------------------------------

TExplorationFile ExplorationFromJson(const QByteArray& json, const QString& name)
{
    TDocumentReader read(name);
    // The size is checked before parsing, so an oversized document is refused without building its
    // JSON tree.
    if (json.size() > kMaxExplorationFileBytes)
        read.Fail("too large for an exploration (" + std::to_string(json.size()) + " bytes; at most " +
                  std::to_string(kMaxExplorationFileBytes) + ")");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Qt's error text and byte offset are passed on, so a broken document reports where parsing
    // stopped.
    if (error.error != QJsonParseError::NoError)
        read.Fail("not a valid exploration: " + error.errorString().toStdString() + " at byte " +
                  std::to_string(error.offset));
    const QJsonObject root = document.object();
    // object() of an array document is empty, so an array fails the format test just like an
    // object of another format.
    if (!document.isObject() || root.value(QLatin1String("format")).toString() != kFormatName)
        read.Fail("not an exploration file (it has no \"format\": \"vortiq-exploration\")");
    // Called for its refusals: a missing, malformed or too new version stops reading before any
    // other key.
    Version(root, read);

    TExplorationFile file;
    TExploration& e = file.Exploration;
    // What the document leaves out keeps the defaults of a new exploration,
    // but the system's own parameters and step come from the system.
    e.Trajectory = TExploration::DefaultTrajectory();
    // Clearing the default (1, 1, 1) means a file without "initialPoint" reads back with no
    // initial point, just as a written exploration without one left the key out.
    e.Trajectory.InitialPoint.reset();
    // Order matters here: ReadLook fills the scene that ReadRecordingAndPanels checks the
    // recording against.
    ReadSystem(root, e, read);
    ReadIntegration(root, e.Trajectory, read);
    ReadLook(root, e, read);
    ReadRecordingAndPanels(root, e, read);
    // Top-level keys are noted last, after the nested readers have noted theirs.
    read.NoteUnknownKeys(root, "",
                         {QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("system"),
                          QStringLiteral("parameters"), QStringLiteral("initialPoint"), QStringLiteral("integrator"),
                          QStringLiteral("step"), QStringLiteral("steps"), QStringLiteral("tolerance"),
                          QStringLiteral("skipInitial"), QStringLiteral("nearby"), QStringLiteral("camera"),
                          QStringLiteral("view"), QStringLiteral("ball"), QStringLiteral("rotation"),
                          QStringLiteral("recording"), QStringLiteral("panels"), QStringLiteral("map")});
    // The same checks as a computation makes: an unknown system or parameter,
    // a bad equation, a step out of range.
    try {
        // An ETrajectoryRequestError becomes a file refusal with the document's name in front.
        ResolveSystem(e.Trajectory);
    } catch (const ETrajectoryRequestError& refused) {
        read.Fail(refused.what());
    }
    // The map comes after ResolveSystem because its checks use the resolved request.
    ReadMap(root, e, read);
    file.Notes = std::move(read.Notes);
    return file;
}

// ---- Files -------------------------------------------------------------------

void SaveExplorationFile(const TExploration& exploration, const QString& fileName)
{
    // The document is built before the file is opened.
    const QByteArray json = ExplorationToJson(exploration);
    QSaveFile file(fileName);
    // The reason is read before cancelWriting, and commit is never reached, so QSaveFile discards
    // its temporary file and the target keeps its old content.
    const auto fail = [&] {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw EInOutError(fileName.toStdString() + ": " + reason);
    };
    // Unbuffered and to the last byte: a short write (a full disk, a size
    // limit) is seen here with the system's reason, where a buffered file
    // would commit what reached the disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail();
    // Loops until every byte is written. A write of zero or fewer bytes counts as a failure, which
    // also keeps the loop from spinning.
    for (qint64 done = 0; done < json.size();) {
        const qint64 written = file.write(json.constData() + done, json.size() - done);
        if (written <= 0)
            fail();
        done += written;
    }
    // Commit moves the written data into place, and a failure there is reported with Qt's reason.
    if (!file.commit())
        throw EInOutError(fileName.toStdString() + ": " + file.errorString().toStdString());
}

TExplorationFile LoadExplorationFile(const QString& fileName)
{
    QFile file(fileName);
    // Open errors carry the file name and Qt's reason as EInOutError, apart from the document
    // errors of ExplorationFromJson.
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(fileName.toStdString() + ": " + file.errorString().toStdString());
    // One byte more than allowed tells a file that is too large without reading it all.
    const QByteArray json = file.read(kMaxExplorationFileBytes + 1);
    // A read error is reported here; reaching the end of a smaller file is not an error.
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(fileName.toStdString() + ": " + file.errorString().toStdString());
    // The file name becomes the document name, so refusals and notes start with the path. A read
    // of limit + 1 bytes trips ExplorationFromJson's size check.
    return ExplorationFromJson(json, fileName);
}
