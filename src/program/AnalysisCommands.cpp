#include "program/AnalysisCommands.h"

#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "analysis/FixedPoints.h"
#include "common/CsvWriter.h"
#include "common/FileWriter.h"
#include "dialogs/OrbitDiagramPicture.h"
#include "program/CommandLine.h"
#include "program/OptionSpec.h"

// Sections:
//   options and reading them
//   output: CSV rows to a file or the standard output
//   running each command

namespace {

const TOptionSpec kSpecs[] = {
    {"poincare", "PLANE", "Compute the crossings of the plane PLANE (x=V, y=V, z=V, or A,B,C,D for "
                          "A*x+B*y+C*z=D) with the trajectory, write them with --save-data FILE.csv as t,x,y,z "
                          "rows (or print them) and exit; with --orbit-diagram, record the crossings instead of "
                          "maxima."},
    {"direction", "DIR", "The crossings --poincare keeps: up (the default; A*x+B*y+C*z rising), down or both."},
    {"orbit-diagram", "NAME=FROM:TO[:COUNT]", "Compute the orbit diagram over COUNT values (default 800, 2 to "
                                              "20000) of parameter NAME from FROM to TO, write it with "
                                              "--save-data FILE.csv as parameter,value rows (or print them), "
                                              "draw it with --export FILE (.png or .bmp, --size at least 320x200; hits per pixel "
                                              "through inferno) and exit."},
    {"of", "x|y|z", "The coordinate the orbit diagram or --map --measure period records (default: z, x for "
                    "rossler)."},
    {"continue", nullptr, "Start each value of the orbit diagram where the previous one ended (hysteresis), each "
                          "cell of --map where its left neighbour ended (along each row); by default every value "
                          "starts from the initial point."},
    {"largest-exponent", "T", "With --orbit-diagram, also measure the largest Lyapunov exponent at each value "
                              "over T time units after the transient: a third column lambda1 in --save-data's "
                              "rows and a line under --export's picture."},
    {"transient", "T", "The time integrated before --poincare, --orbit-diagram, --lyapunov-spectrum or --map "
                       "record (default 0 for --poincare, 100 otherwise)."},
    {"record-time", "T", "The time recorded (default: --steps steps for --poincare, 100 for --orbit-diagram, "
                         "1000 for --lyapunov-spectrum and --map)."},
    {"lyapunov-spectrum", nullptr, "Compute all three Lyapunov exponents (RK4 at --step), print them largest "
                                   "first on one line and the Kaplan-Yorke dimension on the next, and exit; "
                                   "with --save-data FILE.csv also write their running estimates as t,l1,l2,l3 "
                                   "rows (about 200, the last equal to the printed exponents)."},
    {"fixed-points", nullptr, "Find the equilibria, print one line per point: x y z, the eigenvalues of the "
                              "Jacobian as real and imaginary parts, the type; and exit."},
};

struct TUsage {
    std::string Message;
};

[[noreturn]] void Fail(const std::string& option, const std::string& message)
{
    throw TUsage{"--" + option + ": " + message};
}

TNuR Time(const QCommandLineParser& parser, const char* option)
{
    const std::string text = parser.value(QString::fromLatin1(option)).toStdString();
    TNuR value = 0;
    if (ReadCommandLineReal(text, value) != TRealText::Number || !std::isfinite(value) || value < 0)
        Fail(option, "expected a time of 0 or more such as 100, got \"" + text + "\"");
    return value;
}

int Coordinate(const std::string& text)
{
    if (text == "x" || text == "y" || text == "z")
        return text[0] - 'x';
    Fail("of", "expected x, y or z, got \"" + text + "\"");
}

void ReadOrbitRange(const std::string& text, const TTrajectoryRequest& request, TOrbitDiagramSettings& orbit)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        Fail("orbit-diagram", "expected NAME=FROM:TO[:COUNT] such as rho=20:200:800, got \"" + text + "\"");
    orbit.Parameter = text.substr(0, equals);
    const std::vector<std::string> parts = ColonParts(text.substr(equals + 1));
    if (parts.size() < 2 || parts.size() > 3 || ReadCommandLineReal(parts[0], orbit.From) != TRealText::Number ||
        ReadCommandLineReal(parts[1], orbit.To) != TRealText::Number)
        Fail("orbit-diagram", "expected NAME=FROM:TO[:COUNT] such as rho=20:200:800, got \"" + text + "\"");
    if (parts.size() == 3) {
        long long count = 0;
        const std::string& c = parts[2];
        const auto result = std::from_chars(c.data(), c.data() + c.size(), count);
        if (c.empty() || result.ec != std::errc() || result.ptr != c.data() + c.size() || count < 2 ||
            count > kMaxOrbitValues)
            Fail("orbit-diagram", "expected a COUNT of values from 2 to " + std::to_string(kMaxOrbitValues) +
                                      ", got \"" + c + "\"");
        orbit.Count = static_cast<int>(count);
    }
    if (!std::isfinite(orbit.From) || !std::isfinite(orbit.To) || !(orbit.From < orbit.To))
        Fail("orbit-diagram", "expected FROM below TO, got \"" + text + "\"");
    const TResolvedSystem system = ResolveSystem(request);
    std::string names;
    for (const TSystemParameter& p : system.Descriptor.Parameters) {
        if (p.Name == orbit.Parameter)
            return;
        names += (names.empty() ? "" : ", ") + p.Name;
    }
    Fail("orbit-diagram", "no parameter \"" + orbit.Parameter + "\" in " +
                              (request.Equations.empty() ? "the system " + request.System : "the typed equations") +
                              "; expected one of: " + (names.empty() ? "(none)" : names));
}

void Read(const QCommandLineParser& parser, const TTrajectoryRequest& request, const std::string& dataFile,
          TAnalysisCommand& command)
{
    const auto isSet = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)).toStdString(); };

    int commands = 0;
    for (const char* name : {"poincare", "orbit-diagram", "lyapunov-spectrum", "fixed-points", "map"})
        commands += isSet(name) && !(std::string(name) == "poincare" && isSet("orbit-diagram"));
    if (commands > 1)
        throw TUsage{"give one of --poincare, --orbit-diagram, --lyapunov-spectrum, --fixed-points and --map at a time"};
    if (std::string e = ReadMapOptions(parser, request, command.Map); !e.empty())
        throw TUsage{e};
    if (isSet("map")) {
        command.Kind = TAnalysisKind::ParameterMap;
    } else if (isSet("orbit-diagram")) {
        command.Kind = TAnalysisKind::OrbitDiagram;
        ReadOrbitRange(value("orbit-diagram"), request, command.Orbit);
    } else if (isSet("poincare")) {
        command.Kind = TAnalysisKind::Section;
    } else if (isSet("lyapunov-spectrum")) {
        command.Kind = TAnalysisKind::LyapunovSpectrum;
    } else if (isSet("fixed-points")) {
        command.Kind = TAnalysisKind::FixedPoints;
    }

    // Options that belong to one command only.
    const struct {
        const char* Option;
        bool Applies;
        const char* Where;
    } scopes[] = {
        {"direction", isSet("poincare"), "--poincare"},
        {"of", command.Kind == TAnalysisKind::OrbitDiagram || command.Kind == TAnalysisKind::ParameterMap,
         "--orbit-diagram or --map"},
        {"continue", command.Kind == TAnalysisKind::OrbitDiagram || command.Kind == TAnalysisKind::ParameterMap,
         "--orbit-diagram or --map"},
        {"largest-exponent", command.Kind == TAnalysisKind::OrbitDiagram, "--orbit-diagram"},
        {"transient", command.Kind != TAnalysisKind::None && command.Kind != TAnalysisKind::FixedPoints,
         "--poincare, --orbit-diagram, --lyapunov-spectrum or --map"},
        {"record-time", command.Kind != TAnalysisKind::None && command.Kind != TAnalysisKind::FixedPoints,
         "--poincare, --orbit-diagram, --lyapunov-spectrum or --map"},
    };
    for (const auto& scope : scopes)
        if (isSet(scope.Option) && !scope.Applies)
            Fail(scope.Option, std::string("applies only with ") + scope.Where);
    if (command.Kind == TAnalysisKind::None)
        return;
    const bool pictured = command.Kind == TAnalysisKind::OrbitDiagram || command.Kind == TAnalysisKind::ParameterMap;
    if (isSet("record") || isSet("lyapunov") || (isSet("export") && !pictured))
        throw TUsage{"an analysis (--poincare, --orbit-diagram, --lyapunov-spectrum, --fixed-points, --map) does not "
                     "combine with --record or --lyapunov, nor with --export but for --orbit-diagram's or --map's "
                     "picture"};
    if (isSet("trajectories") || isSet("perturb"))
        throw TUsage{"--trajectories and --perturb apply only to the data file of trajectories, not to an analysis"};
    if (!dataFile.empty()) {
        if (command.Kind == TAnalysisKind::FixedPoints)
            Fail("save-data", "--fixed-points prints its results; --save-data does not apply");
        if (dataFile.size() < 5 || QString::fromStdString(dataFile).right(4).toLower() != QLatin1String(".csv"))
            Fail("save-data", "\"" + dataFile + "\": --poincare, --orbit-diagram, --lyapunov-spectrum and --map "
                                               "write CSV; expected a name ending in .csv");
    }

    if (isSet("poincare")) {
        try {
            command.Section.Plane = ParsePlane(value("poincare"));
        } catch (const EAnalysisError& e) {
            Fail("poincare", e.what());
        }
        command.Section.Direction = TCrossingDirection::Up;
        if (isSet("direction")) {
            const std::string d = value("direction");
            if (d == "up")
                command.Section.Direction = TCrossingDirection::Up;
            else if (d == "down")
                command.Section.Direction = TCrossingDirection::Down;
            else if (d == "both")
                command.Section.Direction = TCrossingDirection::Both;
            else
                Fail("direction", "expected up, down or both, got \"" + d + "\"");
        }
        command.Orbit.Record = TOrbitRecord::Crossings;
        command.Orbit.Section = command.Section.Plane;
        command.Orbit.Direction = command.Section.Direction;
    }
    TParameterMapSettings& map = command.Map.Settings;
    if (isSet("of"))
        command.Orbit.Coordinate = map.Coordinate = Coordinate(value("of"));
    command.Orbit.Continue = map.ContinueFromNeighbour = isSet("continue");
    if (isSet("largest-exponent")) {
        command.Orbit.LargestExponent = true;
        command.Orbit.ExponentTime = Time(parser, "largest-exponent");
        if (command.Orbit.ExponentTime <= 0)
            Fail("largest-exponent", "expected a time above 0 to measure the exponent over, such as 500");
    }
    if (isSet("transient")) {
        command.Section.Transient = command.Orbit.Transient = command.Spectrum.Transient = map.Transient =
            Time(parser, "transient");
    }
    if (isSet("record-time")) {
        command.Section.Time = command.Orbit.RecordTime = command.Spectrum.Time = map.RecordTime =
            Time(parser, "record-time");
        if (command.Kind == TAnalysisKind::ParameterMap && map.RecordTime <= 0)
            Fail("record-time", "expected a time above 0 for --map");
        command.SectionTimeGiven = true;
        if (command.Kind == TAnalysisKind::LyapunovSpectrum && command.Spectrum.Time <= 0)
            Fail("record-time", "expected a time above 0 for --lyapunov-spectrum");
    }
}

// Output ---------------------------------------------------------------------

// Rows of CSV fields, written whole to a file (replacing it only when all is
// written) or printed.
class TRows {
public:
    TRows() = default;
    explicit TRows(std::string text) : m_text(std::move(text)) {}
    void Add(std::initializer_list<std::string> fields)
    {
        bool first = true;
        for (const std::string& f : fields) {
            m_text += (first ? "" : ",") + f;
            first = false;
        }
        m_text += '\n';
    }
    void Write(const std::string& dataFile) const
    {
        if (dataFile.empty()) {
            std::fputs(m_text.c_str(), stdout);
            return;
        }
        TReplacingFile file(dataFile);
        file.Write(m_text.data(), m_text.size());
        file.Commit();
    }

private:
    std::string m_text;
};

// Ten significant digits for the printed results; rounding noise around 0 prints as 0.
std::string Printed(TNuR value, TNuR scale)
{
    if (std::fabs(value) <= 1e-12L * scale)
        value = 0;
    char buffer[48];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10).ptr);
}

int Failure(const std::string& message)
{
    std::fprintf(stderr, "vortiq: %s\n", message.c_str());
    return 1;
}

// Running ---------------------------------------------------------------------

int RunSection(const TAnalysisCommand& command, const TTrajectoryRequest& request, const std::string& dataFile)
{
    const TAnalysisSystem system = MakeAnalysisSystem(request);
    TSectionSettings settings = command.Section;
    if (!command.SectionTimeGiven)
        settings.Time = static_cast<TNuR>(request.Steps) * system.Resolved.Integration.Step;
    const TSectionResult result = ComputeSection(system, system.Resolved.InitialPoint, settings);
    if (result.End == TWalkEnd::BlowUp)
        return Failure("--poincare: the trajectory blew up (left the finite numbers); nothing written");
    TRows rows;
    rows.Add({"t", "x", "y", "z"});
    for (const TCrossing& c : result.Crossings)
        rows.Add({CsvReal(c.Time), CsvReal(c.Point[0]), CsvReal(c.Point[1]), CsvReal(c.Point[2])});
    if (result.Crossings.empty())
        std::fprintf(stderr, "vortiq: --poincare: no crossing in %s time units\n", ShortNumber(settings.Time).c_str());
    rows.Write(dataFile);
    return 0;
}

int RunOrbitDiagram(const TCommandLine& line)
{
    const TAnalysisCommand& command = line.Analysis;
    const int minHeight = command.Orbit.LargestExponent ? kMinOrbitExponentHeight : kMinPlotHeight;
    if (!line.PictureFile.empty() && (line.PictureWidth < kMinPlotWidth || line.PictureHeight < minHeight)) {
        std::fprintf(stderr,
                     "vortiq: --size: the orbit diagram's picture needs at least %dx%d pixels for its axes and colour "
                     "bar%s\nTry 'vortiq --help' for more information.\n",
                     kMinPlotWidth, minHeight, command.Orbit.LargestExponent ? " and the exponent's plot" : "");
        return 2;
    }
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const TOrbitDiagram diagram =
        ComputeOrbitDiagram(line.Request, command.Orbit, nullptr, [terminal](int done, int total) {
            if (terminal)
                std::fprintf(stderr, "\rorbit diagram: %d of %d values", done, total);
        });
    if (terminal)
        std::fputs("\n", stderr);
    std::string blownUp;
    int blownUpCount = 0;
    for (const TOrbitColumn& column : diagram.Columns)
        if (column.BlewUp && ++blownUpCount <= 5)
            blownUp += (blownUp.empty() ? "" : ", ") + ShortNumber(column.Parameter);
    if (blownUpCount > 0)
        std::fprintf(stderr, "vortiq: --orbit-diagram: the trajectory blew up at %d value%s of %s (%s%s); marked nan\n",
                     blownUpCount, blownUpCount == 1 ? "" : "s", command.Orbit.Parameter.c_str(), blownUp.c_str(),
                     blownUpCount > 5 ? ", ..." : "");
    if (!line.PictureFile.empty()) {
        // Encoded in memory first, so that a failed encoding writes nothing.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QString suffix = QString::fromStdString(line.PictureFile).section(QLatin1Char('.'), -1).toUpper();
        if (!OrbitDiagramPicture(diagram, command.Orbit, line.PictureWidth, line.PictureHeight)
                 .save(&buffer, suffix.toLatin1().constData()))
            return Failure("--export: the picture could not be encoded");
        TReplacingFile file(line.PictureFile);
        file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        file.Commit();
    }
    // With only a picture asked for, the rows are not printed.
    if (!line.DataFile.empty() || line.PictureFile.empty())
        TRows(OrbitDiagramCsv(diagram, command.Orbit)).Write(line.DataFile);
    return 0;
}

int RunSpectrum(const TAnalysisCommand& command, const TTrajectoryRequest& request, const std::string& dataFile)
{
    const TAnalysisSystem system = MakeAnalysisSystem(request);
    const TLyapunovSpectrum s = ComputeLyapunovSpectrum(system, system.Resolved.InitialPoint, command.Spectrum);
    if (s.End != TWalkEnd::Done)
        return Failure("--lyapunov-spectrum: no estimate: the trajectory blew up (left the finite numbers)");
    if (!dataFile.empty()) {
        TRows rows("t,l1,l2,l3\n");
        for (const TSpectrumSample& sample : s.Convergence)
            rows.Add({CsvReal(sample.Time), CsvReal(sample.Exponents[0]), CsvReal(sample.Exponents[1]),
                      CsvReal(sample.Exponents[2])});
        rows.Write(dataFile);
    }
    std::printf("%s %s %s\n%s\n", Printed(s.Exponents[0], 1).c_str(), Printed(s.Exponents[1], 1).c_str(),
                Printed(s.Exponents[2], 1).c_str(), Printed(s.KaplanYorke, 1).c_str());
    return 0;
}

int RunFixedPoints(const TTrajectoryRequest& request)
{
    const std::vector<TFixedPoint> points = FindFixedPoints(MakeAnalysisSystem(request));
    if (points.empty())
        std::fputs("vortiq: --fixed-points: no equilibrium found\n", stderr);
    for (const TFixedPoint& p : points) {
        const TNuR size = 1 + std::fabs(p.Point[0]) + std::fabs(p.Point[1]) + std::fabs(p.Point[2]);
        std::string line = Printed(p.Point[0], size) + " " + Printed(p.Point[1], size) + " " + Printed(p.Point[2], size);
        for (const auto& e : p.Eigenvalues)
            line += " " + Printed(e.real(), 1) + " " + Printed(e.imag(), 1);
        std::printf("%s %s\n", line.c_str(), FixedPointTypeName(p.Type));
    }
    return 0;
}

}  // namespace

QList<QCommandLineOption> AnalysisOptions()
{
    QList<QCommandLineOption> options;
    for (const TOptionSpec& spec : kSpecs)
        options.append(MakeOption(spec));
    options.append(MapOptions());
    return options;
}

std::string ReadAnalysisOptions(const QCommandLineParser& parser, const TTrajectoryRequest& request,
                                const std::string& dataFile, TAnalysisCommand& command)
{
    try {
        Read(parser, request, dataFile, command);
    } catch (const TUsage& e) {
        return e.Message;
    }
    return {};
}

int RunAnalysisCommand(const TCommandLine& line)
{
    const TAnalysisCommand& command = line.Analysis;
    const TTrajectoryRequest& request = line.Request;
    try {
        switch (command.Kind) {
        case TAnalysisKind::Section: return RunSection(command, request, line.DataFile);
        case TAnalysisKind::OrbitDiagram: return RunOrbitDiagram(line);
        case TAnalysisKind::LyapunovSpectrum: return RunSpectrum(command, request, line.DataFile);
        case TAnalysisKind::FixedPoints: return RunFixedPoints(request);
        case TAnalysisKind::ParameterMap: return RunMapCommand(line);
        case TAnalysisKind::None: break;
        }
    } catch (const EAnalysisError& e) {
        const char* option = command.Kind == TAnalysisKind::ParameterMap       ? "--map"
                             : command.Kind == TAnalysisKind::OrbitDiagram     ? "--orbit-diagram"
                             : command.Kind == TAnalysisKind::Section          ? "--poincare"
                             : command.Kind == TAnalysisKind::LyapunovSpectrum ? "--lyapunov-spectrum"
                                                                               : "--fixed-points";
        std::fprintf(stderr, "vortiq: %s: %s\nTry 'vortiq --help' for more information.\n", option, e.what());
        return 2;
    }
    return 0;
}
