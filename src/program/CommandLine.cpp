#include "program/CommandLine.h"

#include <cstdio>
#include <QCommandLineParser>
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "common/ColorMaps.h"
#include "program/ExplorationOptions.h"
#include "program/OptionSpec.h"
#include "recording/RecordingOutputs.h"
#include "session/ExplorationFile.h"
#include "simulation/CustomSystem.h"
#include "simulation/Integrators.h"
#include "simulation/SystemGallery.h"

namespace {

constexpr const char* kWindowSystemOptions[] = {"platform", "style", "display", "geometry"};
// Options of the pictures and recordings made without a window.
const QString kPictureOptions[] = {
    QStringLiteral("size"),  QStringLiteral("width"),       QStringLiteral("height"),         QStringLiteral("delay"),
    QStringLiteral("turns"), QStringLiteral("rotation-speed"), QStringLiteral("ball-speed"),  QStringLiteral("ball"),
    QStringLiteral("auto-rotate"), QStringLiteral("axes"),  QStringLiteral("no-axes"),        QStringLiteral("light"),
    QStringLiteral("thick"), QStringLiteral("antialias"), QStringLiteral("render")};
// Options of the density picture alone.
const QString kDensityOptions[] = {QStringLiteral("points"),     QStringLiteral("colormap"), QStringLiteral("exposure"),
                                   QStringLiteral("gamma"),      QStringLiteral("depth"),    QStringLiteral("seed"),
                                   QStringLiteral("tone"),       QStringLiteral("background"), QStringLiteral("colour-by")};

std::string SystemNames()
{
    std::string names;
    for (const TSystemDescriptor& system : BuiltInSystems())
        names += (names.empty() ? "" : ", ") + system.Name;
    return names;
}

QList<QCommandLineOption> Options()
{
    static const std::string systemHelp = "A built-in system: " + SystemNames() + " (default lorenz).";
    static const std::string colormapHelp = "The colour map of --render density: " + ColorMapNames() +
                                            " (default inferno).";
    const TOptionSpec specs[] = {
        {"system", "NAME", systemHelp.c_str()},
        {"equations", "EQUATIONS", "A system of your own: \"dx = ...; dy = ...; dz = ...\" in x, y, z, t and the "
                                   "parameters given with --param."},
        {"param", "NAME=VALUE", "A parameter value (repeatable); VALUE may be a fraction such as 8/3."},
        {"initial", "X,Y,Z", "The initial point (default: the system's)."},
        {"integrator", "NAME", "euler, rk4 or dopri5 (default: the system's own, euler for lorenz, rk4 for the others)."},
        {"step", "H", "The step, the output step for dopri5 (default: the system's, 0.001 for lorenz)."},
        {"steps", "N", "The number of steps (default 100000)."},
        {"tolerance", "TOL", "The relative tolerance of dopri5, 1e-18 or more (default 1e-9)."},
        {"coloured", nullptr, "Colour the points and the drawn curve by speed."},
        {"skip-initial", nullptr, "Leave out the points of the first 1000 steps' time."},
        {"trajectories", "N", "Also compute N-1 nearby trajectories for --save-data, 1 to 16 in all (default 1)."},
        {"perturb", "EPS", "Trajectory k starts k*EPS further on x (default 1e-6)."},
        {"exploration", "FILE", "Start from the exploration document FILE (also given as a plain FILE.vortiq "
                                "argument); the options given with it change its values."},
        {"save-exploration", "FILE", "Write the exploration the options describe as the document FILE (.vortiq) and "
                                     "exit."},
        {"save-data", "FILE", "Compute, write FILE and exit: a .csv name gets t,x,y,z,speed rows, any other the "
                              "Numira data file of the first trajectory (a name not ending in .nrd is said so)."},
        {"lyapunov", nullptr, "Compute, print the largest Lyapunov exponent and exit."},
        {"export", "FILE", "Draw the view without a window into FILE (.png or .bmp) and exit."},
        {"size", "WxH", "The size of the --export picture (default 1920x1080; up to 16384x16384, 65535x65535 with "
                        "--render density)."},
        {"render", "MODE", "What --export or --record draws: curve (the default) or density, the glowing density of "
                           "many points of the attractor seen by the same camera (with --record and --auto-rotate: "
                           "each frame's camera)."},
        {"points", "N", "The points of --render density, 1 to 1e11 (default 2e7); with --record the points of "
                        "each frame (default 1e6)."},
        {"colormap", "NAME", colormapHelp.c_str()},
        {"colour-by", "WHAT", "What colours --render density: density (the default, through --colormap) or speed "
                              "(each pixel the curve's speed colour of its points' mean speed, as bright as its "
                              "density)."},
        {"tone", "CURVE", "How --render density brightens with density: log (the default) or asinh (faint parts "
                          "fainter)."},
        {"exposure", "E", "Brightness of --render density, 0.01 to 100 (default 1)."},
        {"gamma", "G", "Gamma of --render density, 0.1 to 10 (default 1; above 1 lifts the faint parts)."},
        {"background", "COLOUR", "black (the default) or white behind --render density."},
        {"depth", "BITS", "8 or 16 bits per channel of the --render density picture (16: PNG only; default 8)."},
        {"seed", "S", "The seed of the starting points of --render density, 0 to 9223372036854775807 (default 1); "
                      "the same options and seed give the same picture whatever --threads."},
        {"threads", "N", "The threads --map or --render density computes on, 1 to 1024 (default: one per core); "
                         "the results are the same whatever the number."},
        {"record", "FILE", "Record the animation without a window and exit: FILE.gif an animated GIF, FILE.mp4 an "
                           "H.264 video, FILE.webm a VP9 video, FOLDER/ (a name ending in /) a new folder of PNG "
                           "frames."},
        {"width", "W", "The width of the --record animation, 1 to 65535 and at most the side OpenGL renders here, "
                       "checked before any work (default 512)."},
        {"height", "H", "The height of the --record animation, 1 to 65535 and at most the side OpenGL renders "
                        "here, checked before any work (default 512)."},
        {"delay", "CS", "The delay between frames in hundredths of a second, 0 to 65535 (default 3)."},
        {"turns", "N", "The turns the camera makes while recording (default 1)."},
        {"refine-palette", nullptr, "Fit each frame's palette of the --record animation to its own colours: closer "
                                    "colours, slower."},
        {"rotation-speed", "S", "The camera turns S/10 degrees per frame (default 10)."},
        {"ball-speed", "S", "The ball moves S points per frame (default 10)."},
        {"ball", nullptr, "Show the ball."},
        {"auto-rotate", nullptr, "Turn the camera while recording (--record needs it, --ball or both)."},
        {"axes", nullptr, "Show the axes (the default)."},
        {"no-axes", nullptr, "Hide the axes."},
        {"light", nullptr, "Light the scene."},
        {"thick", nullptr, "Draw the curve 2 pixels wide."},
        {"antialias", nullptr, "Smooth the lines (four samples per pixel)."},
        {"version", nullptr, "Show the version and exit."},
    };
    QList<QCommandLineOption> options;
    // Qt's own window options, which the window's application object reads
    // from the same arguments.
    for (const char* name : kWindowSystemOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options.append(option);
    }
    for (const TOptionSpec& spec : specs) {
        if (std::string_view(spec.Name) == "export")
            options.append(AnalysisOptions());
        options.append(MakeOption(spec));
    }
    options.append(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")));
    return options;
}

void SetUp(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Vortiq integrates and shows chaotic attractors. With --save-data, --lyapunov, --export or --record it "
        "works without a window (and without a display) and exits."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(Options());
}

// A usage error for one option.
struct TUsageError {
    std::string Message;
};

[[noreturn]] void Fail(const std::string& option, const std::string& message)
{
    throw TUsageError{"--" + option + ": " + message};
}

// A typed value in quotes for a message; a long one is cut (at a whole
// UTF-8 character) rather than echoed whole.
std::string Quoted(const std::string& text)
{
    constexpr std::size_t kLongest = 60;
    if (text.size() <= kLongest)
        return "\"" + text + "\"";
    std::size_t end = kLongest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return "\"" + text.substr(0, end) + "…\" (" + std::to_string(text.size()) + " characters)";
}

TNuR Real(const std::string& option, const std::string& text, const std::string& accepted)
{
    TNuR value = 0;
    switch (ReadCommandLineReal(text, value)) {
    case TRealText::Number:
        break;
    case TRealText::TooLarge:
        Fail(option, Quoted(text) + " is too large: numbers go up to about ±1.18973e+4932; expected " + accepted);
    case TRealText::TooSmall:
        Fail(option, Quoted(text) + " is too close to 0: the smallest numbers are about ±3.6e-4951; expected " +
                         accepted);
    case TRealText::NotANumber:
        Fail(option, Quoted(text) + " is not a number; expected " + accepted);
    }
    // 0/0 and "nan" read as NaN, which no setting takes.
    if (std::isnan(value))
        Fail(option, Quoted(text) + " is not a number; expected " + accepted);
    return value;
}

std::int64_t Whole(const std::string& option, const std::string& text, const std::string& accepted)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (!text.empty() && result.ec == std::errc::result_out_of_range && result.ptr == end)
        Fail(option, Quoted(text) + " is too " + (text[0] == '-' ? "small" : "large") + "; expected " + accepted);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        Fail(option, Quoted(text) + " is not a whole number; expected " + accepted);
    return value;
}

bool PictureFormatIsBitmap(const std::string& fileName)
{
    return !QString::fromStdString(fileName).endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The built-in system's own name for a name typed in any case ("Rossler").
std::string SystemName(const std::string& typed)
{
    for (const TSystemDescriptor& system : BuiltInSystems())
        if (Lower(system.Name) == Lower(typed))
            return system.Name;
    return typed;
}

// Six significant digits: the times of a message, not values to read back.
std::string Short(TNuR value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

const char* OptionOf(TRequestSetting setting)
{
    switch (setting) {
    case TRequestSetting::System: return "system";
    case TRequestSetting::Equations: return "equations";
    case TRequestSetting::Parameters: return "param";
    case TRequestSetting::InitialPoint: return "initial";
    case TRequestSetting::Step: return "step";
    case TRequestSetting::Steps: return "steps";
    case TRequestSetting::Tolerance: return "tolerance";
    case TRequestSetting::Trajectories: return "trajectories";
    case TRequestSetting::Perturbation: return "perturb";
    }
    return "";
}

// The run-in left out is the steps that end at t <= 1000·step, with t summed
// step by step as the integration does; a run that ends there keeps no point
// and would write a file without any.
void CheckSkipLeavesPoints(const TTrajectoryRequest& r, TNuR step)
{
    const TNuR skipUntil = 1000 * step;
    TNuR t = 0;
    for (std::int64_t k = 1; k <= r.Steps; ++k) {
        t += step;
        if (t > skipUntil)
            return;
    }
    Fail("skip-initial", "leaves out the points up to t = " + Short(skipUntil) + " (1000 steps of " + Short(step) +
                             "), and the " + std::to_string(r.Steps) + " steps end at t = " + Short(t) +
                             ": no point would be left; give --steps more than 1000");
}

void ReadRequest(const QCommandLineParser& parser, TCommandLine& line)
{
    TTrajectoryRequest& r = line.Request;
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)).toStdString(); };
    const auto isSet = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };

    if (isSet("system") && isSet("equations"))
        Fail("equations", "give either --system or --equations, not both");
    if (isSet("system"))
        r.System = SystemName(value("system"));
    if (isSet("equations")) {
        r.Equations = value("equations");
        if (r.Equations.find_first_not_of(" \t") == std::string::npos)
            Fail("equations", "expected \"dx = ...; dy = ...; dz = ...\", got an empty text");
    }
    for (const QString& item : parser.values(QStringLiteral("param"))) {
        const std::string text = item.toStdString();
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0)
            Fail("param", Quoted(text) + " is not NAME=VALUE (for example sigma=10 or beta=8/3)");
        const std::string name = text.substr(0, equals);
        const TNuR number = Real("param", text.substr(equals + 1), "a number or a fraction such as 8/3");
        // A value the document holds is replaced where it stands.
        const auto held = std::find_if(r.Parameters.begin(), r.Parameters.end(),
                                       [&](const auto& p) { return line.Document && p.first == name; });
        if (held != r.Parameters.end())
            held->second = number;
        else
            r.Parameters.emplace_back(name, number);
    }
    if (isSet("initial")) {
        const std::vector<std::string> parts = Split(value("initial"), ',');
        if (parts.size() != 3)
            Fail("initial", "expected three numbers X,Y,Z such as 1,1,1, got \"" + value("initial") + "\"");
        TState start;
        for (int i = 0; i < 3; ++i)
            start[i] = Real("initial", parts[i], "three numbers X,Y,Z such as 1,1,1");
        r.InitialPoint = start;
    }
    if (isSet("integrator")) {
        const std::optional<TIntegrator> integrator = FindIntegrator(Lower(value("integrator")));
        if (!integrator)
            Fail("integrator", "unknown integrator \"" + value("integrator") + "\"; expected euler, rk4 or dopri5");
        r.Integrator = *integrator;
    }
    if (isSet("step"))
        r.Step = Real("step", value("step"), "a positive number such as 0.001");
    if (isSet("steps"))
        r.Steps = Whole("steps", value("steps"), "a number of steps from 1 to " + std::to_string(kMaxSteps));
    if (isSet("tolerance")) {
        // Euler and RK4 take fixed steps; a tolerance would be ignored.
        if (r.Integrator != TIntegrator::DormandPrince54)
            Fail("tolerance", "applies only with --integrator dopri5; euler and rk4 take the fixed steps of --step");
        r.Tolerance = Real("tolerance", value("tolerance"), "a number from 1e-18 up, such as 1e-9");
    }
    // Switches only turn on: what a document turned on stays.
    if (isSet("coloured"))
        r.Coloured = true;
    if (isSet("skip-initial"))
        r.SkipInitial = true;
    if (isSet("trajectories")) {
        const std::int64_t n = Whole("trajectories", value("trajectories"), "a number from 1 to 16");
        r.Trajectories = n < 0 || n > kMaxTrajectories ? 0 : static_cast<int>(n);
        if (r.Trajectories == 0)
            Fail("trajectories", "expected a number from 1 to " + std::to_string(kMaxTrajectories) + ", got " +
                                     value("trajectories"));
    }
    if (isSet("perturb"))
        r.Perturbation = Real("perturb", value("perturb"), "a number such as 1e-6");

    TResolvedSystem resolved;
    try {
        resolved = ResolveSystem(r);
    } catch (const ETrajectoryRequestError& e) {
        if (!e.UnknownParameter().empty())
            Fail("equations", std::string(e.what()) + "; add --param " + e.UnknownParameter() + "=VALUE");
        Fail(OptionOf(e.Setting()), e.what());
    }
    if (r.SkipInitial)
        CheckSkipLeavesPoints(r, resolved.Integration.Step);
}

int Bounded(const std::string& option, const std::string& text, std::int64_t low, std::int64_t high)
{
    const std::string accepted = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    const std::int64_t value = Whole(option, text, accepted);
    if (value < low || value > high)
        Fail(option, "expected " + accepted + ", got " + text);
    return static_cast<int>(value);
}

void ReadPictures(const QCommandLineParser& parser, TCommandLine& line)
{
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)).toStdString(); };
    const auto isSet = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };

    if (isSet("export")) {
        line.PictureFile = value("export");
        const QString suffix = QString::fromStdString(line.PictureFile).section(QLatin1Char('.'), -1).toLower();
        if (line.PictureFile.find('.') == std::string::npos || (suffix != QLatin1String("png") && suffix != QLatin1String("bmp")))
            Fail("export", "\"" + line.PictureFile + "\" does not end in .png or .bmp");
    }
    if (isSet("render")) {
        const std::string mode = Lower(value("render"));
        if (mode != "curve" && mode != "density")
            Fail("render", "unknown mode " + Quoted(value("render")) + "; expected curve or density");
        line.Density.Render = mode == "density" ? TRenderMode::Density : TRenderMode::Curve;
    }
    const bool density = line.Density.Render == TRenderMode::Density;
    if (isSet("size")) {
        const std::vector<std::string> parts = Split(value("size"), 'x');
        if (parts.size() != 2)
            Fail("size", "expected WIDTHxHEIGHT such as 1920x1080, got \"" + value("size") + "\"");
        const int largest = density ? kMaxDensitySide : 16384;
        line.PictureWidth = Bounded("size", parts[0], 1, largest);
        line.PictureHeight = Bounded("size", parts[1], 1, largest);
    }
    if (isSet("record")) {
        line.RecordingFile = value("record");
        if (!RecordingOutputByName(QString::fromStdString(line.RecordingFile)))
            Fail("record", "\"" + line.RecordingFile + "\" names no recording output; give a name ending in " +
                               RecordingOutputNames().toStdString());
    }
    TGIFSettings& gif = line.Recording;
    if (isSet("width"))
        gif.Width = Bounded("width", value("width"), 1, 65535);
    if (isSet("height"))
        gif.Height = Bounded("height", value("height"), 1, 65535);
    if (isSet("delay"))
        gif.Delay = Bounded("delay", value("delay"), 0, 65535);
    if (isSet("turns"))
        gif.Turns = Real("turns", value("turns"), "a positive number such as 1 or 0.5");
    if (isSet("rotation-speed"))
        gif.Scene.RotSpeed = Bounded("rotation-speed", value("rotation-speed"), 1, 1000);
    if (isSet("ball-speed"))
        gif.Scene.BallSpeed = Bounded("ball-speed", value("ball-speed"), 1, 10000);
    if (isSet("axes") && isSet("no-axes"))
        Fail("no-axes", "give either --axes or --no-axes, not both");
    // Without a window nothing is shown that was not asked for, but the axes;
    // a document's scene is what it shows, and the switches add to it.
    if (!line.Document) {
        gif.Scene.Ball = gif.Scene.AutoRotate = gif.Scene.Light = gif.Scene.ThickLines = false;
        gif.Scene.Axes = true;
    }
    gif.Scene.Ball = gif.Scene.Ball || isSet("ball");
    gif.Scene.AutoRotate = gif.Scene.AutoRotate || isSet("auto-rotate");
    if (isSet("axes") || isSet("no-axes"))
        gif.Scene.Axes = !isSet("no-axes");
    gif.Scene.Light = gif.Scene.Light || isSet("light");
    gif.Scene.ThickLines = gif.Scene.ThickLines || isSet("thick");
    gif.Scene.ColouredLines = line.Request.Coloured;
    line.AntiAliasing = line.AntiAliasing || isSet("antialias");
    gif.RefinePalette = gif.RefinePalette || isSet("refine-palette");
    if (isSet("refine-palette") && line.RecordingFile.empty())
        Fail("refine-palette", "applies only with --record");
    if (isSet("refine-palette") &&
        RecordingOutputByName(QString::fromStdString(line.RecordingFile)) != TRecordingOutput::Gif)
        Fail("refine-palette", "fits the palettes of a GIF; it applies only to a --record FILE.gif");
    if (!line.RecordingFile.empty()) {
        if (const std::optional<TGIFSettingsRefusal> refusal = CheckGIFSettings(gif))
            Fail("turns", refusal->Message.toStdString());
        // The window's recording dialog cannot start either without one of them.
        if (!gif.Scene.Ball && !gif.Scene.AutoRotate)
            Fail("record", "with neither --ball nor --auto-rotate nothing moves, and every frame would be the same "
                           "picture; add --ball, --auto-rotate or both");
    }
}

void ReadDensity(const QCommandLineParser& parser, TCommandLine& line)
{
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)).toStdString(); };
    const auto isSet = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
    TDensityOptions& d = line.Density;
    if (d.Render != TRenderMode::Density) {
        for (const QString& option : kDensityOptions)
            if (parser.isSet(option))
                Fail(option.toStdString(), "applies only with --render density");
        if (isSet("threads") && !isSet("map"))
            Fail("threads", "applies only with --map or --render density");
        return;
    }
    const bool recording = !line.RecordingFile.empty();
    if (line.PictureFile.empty() && !recording)
        Fail("render", "--render density draws the picture of --export or the frames of --record; add --export "
                       "FILE.png or --record FILE");
    if (!line.PictureFile.empty() && recording)
        Fail("render", "--render density makes either the picture of --export or the frames of --record; give one "
                       "of them");
    if (recording) {
        if (!line.Recording.Scene.AutoRotate)
            Fail("record", "--render density --record shows the density while the camera turns; add --auto-rotate");
        if (line.Recording.Scene.Ball)
            Fail("ball", "the density view has no ball; leave out --ball with --render density");
        d.Points = kDefaultDensityFramePoints;
    }
    if (isSet("points")) {
        const std::string accepted = "a number of points from 1 to " + std::to_string(kMaxDensityPoints);
        // 1e8 is easier to type than 100000000.
        TNuR typed = 0;
        const bool exponent = value("points").find_first_of("eE") != std::string::npos;
        if (exponent) {
            typed = Real("points", value("points"), accepted);
            if (typed != std::floor(typed) || typed < 1 || typed > static_cast<TNuR>(kMaxDensityPoints))
                Fail("points", "expected " + accepted + ", got " + value("points"));
            d.Points = static_cast<std::int64_t>(typed);
        } else {
            d.Points = Whole("points", value("points"), accepted);
        }
        if (d.Points < 1 || d.Points > kMaxDensityPoints)
            Fail("points", "expected " + accepted + ", got " + value("points"));
    }
    if (isSet("colormap")) {
        const std::string name = Lower(value("colormap"));
        if (!FindColorMap(name))
            Fail("colormap", "unknown colour map " + Quoted(value("colormap")) + "; expected one of " + ColorMapNames());
        d.ColorMap = name;
    }
    if (isSet("colour-by")) {
        const std::string what = Lower(value("colour-by"));
        if (what != "density" && what != "speed")
            Fail("colour-by", "unknown colouring " + Quoted(value("colour-by")) + "; expected density or speed");
        d.Tone.ColourBy = what == "speed" ? TDensityColouring::Speed : TDensityColouring::Density;
    }
    if (isSet("tone")) {
        const std::string curve = Lower(value("tone"));
        if (curve != "log" && curve != "asinh")
            Fail("tone", "unknown curve " + Quoted(value("tone")) + "; expected log or asinh");
        d.Tone.Curve = curve == "asinh" ? TToneCurve::Asinh : TToneCurve::Logarithmic;
    }
    const auto ranged = [&](const char* option, double low, double high, const char* example) {
        const std::string accepted = "a number from " + Short(low) + " to " + Short(high) + " such as " + example;
        const auto number = static_cast<double>(Real(option, value(option), accepted));
        if (!(number >= low && number <= high))
            Fail(option, "expected " + accepted + ", got " + value(option));
        return number;
    };
    if (isSet("exposure"))
        d.Tone.Exposure = ranged("exposure", kMinExposure, kMaxExposure, "1.5");
    if (isSet("gamma"))
        d.Tone.Gamma = ranged("gamma", kMinGamma, kMaxGamma, "2.2");
    if (isSet("background")) {
        const std::string colour = Lower(value("background"));
        if (colour != "black" && colour != "white")
            Fail("background", "unknown background " + Quoted(value("background")) + "; expected black or white");
        d.Tone.Background = colour == "white" ? TDensityBackground::White : TDensityBackground::Black;
    }
    if (isSet("depth")) {
        if (value("depth") != "8" && value("depth") != "16")
            Fail("depth", "expected 8 or 16 bits per channel, got " + Quoted(value("depth")));
        d.Tone.Depth = value("depth") == "16" ? 16 : 8;
    }
    if (d.Tone.Depth == 16 && recording)
        Fail("depth", "16 bits per channel apply to a PNG picture of --export; the frames of --record have 8");
    if (d.Tone.Depth == 16 && PictureFormatIsBitmap(line.PictureFile))
        Fail("depth", "16 bits per channel need a PNG picture; \"" + line.PictureFile + "\" is a bitmap (.bmp)");
    if (isSet("seed")) {
        const std::int64_t seed =
            Whole("seed", value("seed"), "a whole number from 0 to " + std::to_string(INT64_MAX));
        if (seed < 0)
            Fail("seed", "expected a whole number from 0 to " + std::to_string(INT64_MAX) + ", got " + value("seed"));
        d.Seed = static_cast<std::uint64_t>(seed);
    }
    if (isSet("threads"))
        d.Threads = Bounded("threads", value("threads"), 1, 1024);
}

// The document of FILE.vortiq or --exploration FILE, read whole; a damaged one
// is a usage error that names the file and the fault.
void ReadExplorationDocument(const QCommandLineParser& parser, TCommandLine& line)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1 || (positional.size() == 1 && !IsExplorationFileName(positional.front())))
        throw TUsageError{"unexpected argument \"" + positional.back().toStdString() +
                          "\"; every setting is an option such as --steps 100000, and the one file an argument "
                          "may name is an exploration (.vortiq)"};
    if (positional.size() == 1 && parser.isSet(QStringLiteral("exploration")))
        Fail("exploration", "give the exploration once, as an argument or with --exploration");
    const QString file = positional.size() == 1 ? positional.front() : parser.value(QStringLiteral("exploration"));
    if (file.isEmpty())
        return;
    try {
        line.ExplorationFile = file.toStdString();
        StartFromExploration(LoadExplorationFile(file).Exploration, line);
    } catch (const std::exception& e) {
        Fail("exploration", e.what());
    }
}

// Every option but --param (a list by nature) is given once: a second value
// would silently replace the first.
void RefuseRepeatedOptions(const QCommandLineParser& parser)
{
    QStringList seen;
    for (const QString& name : parser.optionNames()) {
        if (name != QLatin1String("param") && name != QLatin1String("map") && seen.contains(name))
            throw TUsageError{"--" + name.toStdString() + " is given more than once; give each option once (only --param "
                              "and --map repeat)"};
        seen.append(name);
    }
}

// A data file is written as CSV for a .csv name and as the binary data file
// for any other; a name that ends in neither says which it got.
std::string DataFormatNote(const std::string& fileName)
{
    const QString name = QString::fromStdString(fileName);
    if (name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".nrd"), Qt::CaseInsensitive))
        return {};
    return "--save-data: \"" + fileName + "\" ends in neither .nrd nor .csv; it is written as the binary .nrd data "
           "file (a .csv name gives comma-separated text)";
}

}  // namespace

namespace {

// One decimal number with an optional '+' (from_chars takes none, people type one).
TRealText ReadPlainReal(const std::string& text, TNuR& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (begin == end || result.ptr != end)
        return TRealText::NotANumber;
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value as it was; strtold rounds it to ±inf
        // or towards 0, which says which way it left the range (in the C
        // locale, whatever the user's decimal point).
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
        const TNuR rounded = ::strtold_l(std::string(begin, end).c_str(), nullptr, c);
        return std::fabs(rounded) >= LDBL_MAX ? TRealText::TooLarge : TRealText::TooSmall;
    }
    return result.ec == std::errc() ? TRealText::Number : TRealText::NotANumber;
}

}  // namespace

TRealText ReadCommandLineReal(const std::string& text, TNuR& value)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return ReadPlainReal(text, value);
    // A fraction is two plain numbers: 8/3/2 is refused rather than read
    // as 8/(3/2).
    TNuR numerator = 0, denominator = 0;
    for (const auto& [part, result] : {std::pair{text.substr(0, slash), &numerator}, std::pair{text.substr(slash + 1), &denominator}}) {
        const TRealText read = part.find('/') == std::string::npos ? ReadPlainReal(part, *result) : TRealText::NotANumber;
        if (read != TRealText::Number)
            return read;
    }
    value = numerator / denominator;
    return TRealText::Number;
}

TCommandLine ParseCommandLine(int argc, char** argv)
{
    QStringList arguments;
    std::string unreadable;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        arguments.append(QString::fromUtf8(bytes));
        if (unreadable.empty() && i > 0 && arguments.back().toUtf8() != bytes) {
            // The bytes as a shell would write them, so the user can find the argument.
            for (const char c : bytes.toStdString()) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte >= 0x20 && byte < 0x80) {
                    unreadable += c;
                } else {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                    unreadable += escaped;
                }
            }
        }
    }
    TCommandLine line = ParseCommandLine(arguments);
    if (!unreadable.empty())
        line.Error = "the argument \"" + unreadable +
                     "\" is not valid UTF-8 text; file names and values are read as UTF-8: rename the file or "
                     "give its folder through a link with a UTF-8 name";
    return line;
}

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    TCommandLine line;
    QCommandLineParser parser;
    SetUp(parser);
    try {
        if (!parser.parse(arguments))
            throw TUsageError{parser.errorText().toStdString()};
        RefuseRepeatedOptions(parser);
        if (parser.isSet(QStringLiteral("help"))) {
            line.Action = TProgramAction::Help;
            return line;
        }
        if (parser.isSet(QStringLiteral("version"))) {
            line.Action = TProgramAction::Version;
            return line;
        }
        ReadExplorationDocument(parser, line);
        line.WindowPlatform = parser.value(QStringLiteral("platform")).toStdString();
        ReadRequest(parser, line);
        if (parser.isSet(QStringLiteral("save-data"))) {
            line.DataFile = parser.value(QStringLiteral("save-data")).toStdString();
            if (line.DataFile.empty())
                Fail("save-data", "expected a file name such as out.nrd or out.csv");
            if (std::string note = DataFormatNote(line.DataFile); !note.empty())
                line.Notes.push_back(std::move(note));
        }
        line.Lyapunov = parser.isSet(QStringLiteral("lyapunov"));
        ReadPictures(parser, line);
        ReadDensity(parser, line);
        if (std::string e = ReadAnalysisOptions(parser, line.Request, line.DataFile, line.Analysis); !e.empty())
            throw TUsageError{e};
        if (line.Lyapunov && line.DataFile.empty() && line.Analysis.Kind == TAnalysisKind::None)
            // The estimate follows one trajectory (and its own companion) from
            // the initial point; the nearby trajectories belong to a data file.
            for (const char* option : {"trajectories", "perturb"})
                if (parser.isSet(QString::fromLatin1(option)))
                    throw TUsageError{"--" + std::string(option) +
                                      " applies only with --save-data; --lyapunov follows the one trajectory from "
                                      "the initial point"};
        // The picture options act only on a picture or recording made here;
        // say so rather than ignore them.
        if (line.PictureFile.empty() && line.RecordingFile.empty())
            for (const QString& option : parser.optionNames())
                if (std::find(std::begin(kPictureOptions), std::end(kPictureOptions), option) != std::end(kPictureOptions))
                    throw TUsageError{"--" + option.toStdString() + " applies only with --export or --record"};
        if (parser.isSet(QStringLiteral("save-exploration"))) {
            line.SaveExplorationFile = parser.value(QStringLiteral("save-exploration")).toStdString();
            if (!IsExplorationFileName(QString::fromStdString(line.SaveExplorationFile)))
                Fail("save-exploration", Quoted(line.SaveExplorationFile) + " does not end in .vortiq");
        }
        // Without an output the window opens with the trajectory the options describe.
        if (!line.DataFile.empty() || line.Lyapunov || !line.PictureFile.empty() || !line.RecordingFile.empty() ||
            line.Analysis.Kind != TAnalysisKind::None || !line.SaveExplorationFile.empty())
            line.Action = TProgramAction::Compute;
    } catch (const TUsageError& e) {
        line.Error = e.Message;
    }
    return line;
}

QString CommandLineHelp()
{
    QCommandLineParser parser;
    SetUp(parser);
    // The parser names the program by its path, or by a placeholder without
    // an application object; the usage line shows the command's name.
    QString text = parser.helpText();
    const qsizetype end = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(QStringLiteral("Usage: ")) && end > 0)
        text.replace(7, end - 7, QStringLiteral("vortiq"));
    return text;
}

QString VersionText()
{
    return QStringLiteral("vortiq %1.%2.%3.%4")
        .arg(VORTIQ_VERSION_MAJOR)
        .arg(VORTIQ_VERSION_MINOR)
        .arg(VORTIQ_VERSION_RELEASE)
        .arg(VORTIQ_VERSION_BUILD);
}
