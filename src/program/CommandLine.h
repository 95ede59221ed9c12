#pragma once

// The program's command line, parsed without any application object so that
// main can choose between the window and the windowless data commands.
//
//   TCommandLine line = ParseCommandLine(arguments);   // arguments[0]: the program
//   if (!line.Error.empty()) { print it; return 2; }

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "program/AnalysisCommands.h"
#include "recording/RecordingSettings.h"
#include "render/ToneMapping.h"
#include "session/Exploration.h"
#include "simulation/Trajectory.h"

enum class TProgramAction {
    Window,   // no data option: the window, with the trajectory of Request
    Help,
    Version,
    Compute,  // --save-data, --lyapunov, --export, --record, --save-exploration: compute, write, print, exit
};

enum class TRenderMode { Curve, Density };

// --render density and its options: the picture of --export as the density
// of many points instead of the curve.
inline constexpr std::int64_t kDefaultDensityPoints = 20'000'000;
inline constexpr std::int64_t kMaxDensityPoints = 100'000'000'000;
inline constexpr int kMaxDensitySide = 65535;  // --size with --render density; the curve's is 16384
struct TDensityOptions {
    TRenderMode Render = TRenderMode::Curve;
    std::int64_t Points = kDefaultDensityPoints;
    std::string ColorMap = "inferno";
    TToneSettings Tone;
    std::uint64_t Seed = kDefaultDensitySeed;
    int Threads = 0;  // 0: one per core
};

struct TCommandLine {
    TProgramAction Action = TProgramAction::Window;
    TTrajectoryRequest Request;
    std::string DataFile;  // --save-data
    bool Lyapunov = false;
    TAnalysisCommand Analysis;  // --poincare, --orbit-diagram, --lyapunov-spectrum, --fixed-points
    std::string PictureFile;  // --export: .png or .bmp
    int PictureWidth = 1920;  // --size
    int PictureHeight = 1080;
    TDensityOptions Density;
    std::string RecordingFile;  // --record
    // The recording's size, delay, turns and scene; the scene's view options
    // (axes, light, thick, coloured, ball) also shape the picture.
    TGIFSettings Recording;
    bool AntiAliasing = false;
    // The exploration document the line starts from (FILE.vortiq or
    // --exploration), as read; the options given change its values.
    std::string ExplorationFile;
    std::optional<TExploration> Document;
    // The camera of the pictures and recordings: the document's, else none
    // (the system framed as the window first shows it).
    std::optional<TExplorationCamera> Camera;
    std::string SaveExplorationFile;  // --save-exploration
    // Qt's --platform for the window, when given.
    std::string WindowPlatform;
    // Lines for the standard error that change nothing, such as the format a
    // data file name gets.
    std::vector<std::string> Notes;
    // A usage error: names the option, what is wrong and what is accepted.
    // Empty when the line is good.
    std::string Error;
};

TCommandLine ParseCommandLine(const QStringList& arguments);
// The arguments as the program reads them, with line.Error set when one is
// not valid UTF-8: a file name's bytes would not survive the reading.
TCommandLine ParseCommandLine(int argc, char** argv);

// The --help text. Needs no application object.
QString CommandLineHelp();
// "vortiq 0.1.0.0".
QString VersionText();

// Reads a real as typed on the command line: a decimal number or a fraction
// "a/b" of two (8/3), '.' as the decimal point whatever the locale. A number
// beyond the 80-bit range is TooLarge, one that rounds to 0 TooSmall.
// Non-finite results (1/0, 0/0, "inf") are returned as they are, for the
// caller to refuse by name.
enum class TRealText { Number, NotANumber, TooLarge, TooSmall };
TRealText ReadCommandLineReal(const std::string& text, TNuR& value);
