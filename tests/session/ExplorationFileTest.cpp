// Exploration files: every value back exactly (80-bit reals included) and the
// same trajectory computed from it, damaged and hostile documents refused with
// the file and the fault named, newer documents, and writes that are whole or
// nothing.

#include <gtest/gtest.h>

#include <QFile>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "session/ExplorationFile.h"
#include "simulation/SystemGallery.h"

namespace {

// Compares the first ten bytes of each value's storage, so two values match only when those bytes
// are identical, which tells apart values that == would call equal, such as 0 and −0; any bytes
// after the tenth are not compared.
bool SameBits(TNuR a, TNuR b) { return std::memcmp(&a, &b, 10) == 0; }

// Converts a path or text for the functions that take a QString; fromStdString reads the bytes as
// UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Explorations that differ from the default in every part a document holds.
std::vector<TExploration> Explorations()
{
    // Entry 0 is a default-constructed exploration; the tests below index this list as [0]
    // default, [1] Rössler, [2] typed equations, so the order must stay.
    std::vector<TExploration> list(1);  // the default
    TExploration rossler;
    rossler.Trajectory.System = "rossler";
    // 57/10 and 1/3 are computed in long double and have no exact decimal form, so an exact
    // read-back proves the written text carries every bit; the parameter texts keep the fractions
    // as typed.
    rossler.Trajectory.Parameters = {{"c", 57.0L / 10}, {"a", 1.0L / 3}};
    rossler.ParameterTexts = {{"c", "57/10"}, {"a", "1/3"}};
    // 1e-300 checks that a value near the bottom of the double range survives the text round trip.
    rossler.Trajectory.InitialPoint = TState{0.1L, -2.0L / 3, 1e-300L};
    rossler.Trajectory.Integrator = TIntegrator::DormandPrince54;
    rossler.Trajectory.Step = 0.01L / 3;
    rossler.Trajectory.Steps = 1234;
    rossler.Trajectory.Tolerance = 1e-12L;
    rossler.Trajectory.SkipInitial = true;
    rossler.Trajectory.Trajectories = 3;
    rossler.Trajectory.Perturbation = 1e-9L / 7;
    rossler.Camera = TExplorationCamera{3.0L / 7, 12.5L, -170.0L / 3};
    // Every scene field is set away from its default, so a key the writer drops or the reader
    // ignores shows up as a mismatch.
    rossler.Scene = {.Ball = true, .BallColour = 0x123456, .BallSize = 7, .BallSpeed = 33,
                     .AutoRotate = true, .RotSpeed = 17, .ColouredLines = true, .ThickLines = true, .Light = true,
                     .Axes = false};
    rossler.AntiAliasing = true;
    rossler.LargeLabels = true;
    rossler.FittedSpeedScale = true;
    rossler.Recording.Width = 320;
    rossler.Recording.Height = 200;
    // A delay of 0 and half a turn are both non-default, so the reader cannot pass by falling back
    // to defaults.
    rossler.Recording.Delay = 0;
    rossler.Recording.Turns = 0.5L;
    rossler.Recording.RefinePalette = true;
    rossler.Recording.ChangedAreasOnly = true;
    rossler.Recording.Output = TRecordingOutput::WebM;
    rossler.Panels = {true, true, true};
    // Across c from 2 to 6 in 41 cells, up a from 1/30 to 0.3 in 9 cells, measuring the period;
    // the trailing true is the map's Open flag.
    rossler.Map = TExplorationMap{{.Across = {"c", 2, 6, 41}, .Up = {"a", 1.0L / 30, 0.3L, 9}, .Measure = TMapMeasure::Period,
                                   .Coordinate = 0, .Transient = 1.0L / 3, .RecordTime = 70}, true};
    list.push_back(rossler);
    TExploration typed;
    // A system given by typed equations instead of a built-in name; only b has a text, so s and r
    // are written without one.
    typed.Trajectory.Equations = "dx = s*(y-x); dy = x*(r-z)-y; dz = x*y-b*z + 0*t";
    typed.Trajectory.Parameters = {{"s", 10}, {"r", 28}, {"b", 8.0L / 3}};
    typed.ParameterTexts = {{"b", "8/3"}};
    typed.Trajectory.Integrator = TIntegrator::RungeKutta4;
    list.push_back(typed);
    return list;
}

TEST(ExplorationFile, EveryValueReadsBackExactly)
{
    // Each exploration goes to JSON and back; on a mismatch the document of the read-back
    // exploration is printed for comparison.
    for (const TExploration& original : Explorations()) {
        SCOPED_TRACE(original.Trajectory.System + original.Trajectory.Equations);
        // The name given is only used to start error messages, as the refused-documents test
        // checks.
        const TExplorationFile read = ExplorationFromJson(ExplorationToJson(original), QStringLiteral("x.vortiq"));
        // A document written by this same code holds no unknown keys, so there is nothing to note.
        EXPECT_TRUE(read.Notes.empty());
        EXPECT_TRUE(SameExploration(read.Exploration, original)) << ExplorationToJson(read.Exploration).toStdString();
        // Bits, not only equal values: the text is the 80-bit value's own.
        for (std::size_t k = 0; k < original.Trajectory.Parameters.size(); ++k)
            EXPECT_TRUE(SameBits(read.Exploration.Trajectory.Parameters[k].second, original.Trajectory.Parameters[k].second));
        // The camera is optional and only the Rössler case sets one.
        if (original.Camera) {
            EXPECT_TRUE(SameBits(read.Exploration.Camera->Azimuth, original.Camera->Azimuth));
        }
    }
    // 8/3 in 80 bits is not a double: a document of doubles would change the trajectory.
    const QByteArray json = ExplorationToJson(Explorations()[2]);
    // 8/3 written to 20 significant digits as a quoted string, so no JSON reader turns it into a
    // double on the way.
    EXPECT_TRUE(json.contains("\"2.6666666666666666667\"")) << json.toStdString();
    // The typed fraction is written next to the value, so the window can show 8/3 again instead of
    // the long decimal.
    EXPECT_TRUE(json.contains("\"text\": \"8/3\"")) << json.toStdString();
}

// A map's settings in every form the window makes them, back exactly; the
// document of an exploration without a map is the one written before maps
// were part of it (version 1.0, no "map"), and such a file opens with none.
TEST(ExplorationFile, AMapsSettingsReadBackExactlyAndOnlyAMapAddsThem)
{
    // Cases cover both parameter orders, an open and a closed window, and the period measure with
    // coordinate 2 and 80-bit ends a hair apart.
    const struct {
        const char* Case;
        TExplorationMap Map;
    } cases[] = {
        {"Lorenz's σ and ρ, the natural coordinate, window open",
         {{.Across = {"sigma", 5, 15, 100}, .Up = {"rho", 10, 40, 80}, .Transient = 20, .RecordTime = 100}, true}},
        {"reversed roles, window closed", {{.Across = {"rho", 0.5L, 1.5L, 2}, .Up = {"sigma", -3, 3, 2}}, false}},
        {"period of z, 80-bit ends and times",
         {{.Across = {"beta", 8.0L / 3 - 1e-15L, 8.0L / 3, 8192}, .Up = {"rho", 1.0L / 7, 2.0L / 7, 512},
           .Measure = TMapMeasure::Period, .Coordinate = 2, .Transient = 1.0L / 3, .RecordTime = 1e-2L / 3}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TExploration e;
        e.Map = c.Map;
        const QByteArray json = ExplorationToJson(e);
        // Having a map is what raises the written version to 1.1.
        EXPECT_TRUE(json.contains("\"version\": \"1.1\"")) << json.toStdString();
        const TExplorationFile read = ExplorationFromJson(json, QStringLiteral("map.vortiq"));
        EXPECT_TRUE(read.Notes.empty());
        ASSERT_TRUE(read.Exploration.Map);
        EXPECT_TRUE(SameExploration(read.Exploration, e)) << json.toStdString();
        const TParameterMapSettings& back = read.Exploration.Map->Settings;
        // Checked bit for bit on top of SameExploration, for the ends and times that hold inexact
        // 80-bit values.
        EXPECT_TRUE(SameBits(back.Across.From, c.Map.Settings.Across.From));
        EXPECT_TRUE(SameBits(back.Up.To, c.Map.Settings.Up.To));
        EXPECT_TRUE(SameBits(back.Transient, c.Map.Settings.Transient));
        EXPECT_TRUE(SameBits(back.RecordTime, c.Map.Settings.RecordTime));
        // A map that differs in one value is another exploration (the caption's mark).
        TExploration moved = read.Exploration;
        // Changing one cell count must make the explorations unequal, so SameExploration looks
        // inside the map settings.
        moved.Map->Settings.Up.Count += 1;
        EXPECT_FALSE(SameExploration(moved, e));
        // The map is reset to the case's own before flipping Open, so this check differs from the
        // original in the window flag alone.
        moved.Map = c.Map;
        moved.Map->Open = !c.Map.Open;
        EXPECT_FALSE(SameExploration(moved, e));
    }
    // The default and the typed exploration have no map: their documents keep version 1.0 and
    // carry no "map" key.
    for (const TExploration& e : {Explorations()[0], Explorations()[2]}) {
        const QByteArray json = ExplorationToJson(e);
        EXPECT_TRUE(json.contains("\"version\": \"1.0\"")) << json.toStdString();
        EXPECT_FALSE(json.contains("\"map\"")) << json.toStdString();
    }
    // The default exploration's document, byte for byte as before maps.
    EXPECT_EQ(ExplorationToJson(TExploration{}).toStdString(), R"({
    "ball": {
        "colour": "#FF0000",
        "shown": false,
        "size": 1,
        "speed": 10
    },
    "format": "vortiq-exploration",
    "initialPoint": [
        "1",
        "1",
        "1"
    ],
    "nearby": {
        "perturbation": "1e-06",
        "trajectories": 1
    },
    "panels": {
        "legend": false,
        "parameters": false,
        "separation": false
    },
    "parameters": [
    ],
    "recording": {
        "changedAreasOnly": false,
        "delay": 3,
        "height": 512,
        "output": "gif",
        "refinePalette": false,
        "turns": "1",
        "width": 512
    },
    "rotation": {
        "on": false,
        "speed": 10
    },
    "skipInitial": false,
    "steps": 100000,
    "system": {
        "name": "lorenz"
    },
    "tolerance": "1e-09",
    "version": "1.0",
    "view": {
        "antiAliasing": false,
        "axes": true,
        "colouredLines": false,
        "fittedSpeedScale": false,
        "largeLabels": false,
        "light": false,
        "thickLines": false
    }
}
)");
    // Files written before maps were part of an exploration open without one.
    for (const char* name : {"lorenz.vortiq", "rossler.vortiq", "typed.vortiq"}) {
        SCOPED_TRACE(name);
        // Files from the test corpus under VORTIQ_TEST_DATA_DIR; they may bring notes, but none of
        // those notes may concern a map key.
        const TExplorationFile old = LoadExplorationFile(Q(std::string(VORTIQ_TEST_DATA_DIR) + "/exploration/corpus/" + name));
        EXPECT_FALSE(old.Exploration.Map);
        for (const std::string& note : old.Notes)
            EXPECT_EQ(note.find("\"map"), std::string::npos) << note;
    }
}

// Reopened, an exploration computes the same points, bit for bit, for every
// system and integrator.
TEST(ExplorationFile, AReopenedExplorationComputesTheSamePoints)
{
    // Every built-in system crossed with the three integrators.
    for (const TSystemDescriptor& system : BuiltInSystems())
        for (const TIntegrator integrator :
             {TIntegrator::Euler, TIntegrator::RungeKutta4, TIntegrator::DormandPrince54}) {
            SCOPED_TRACE(system.Name + " " + IntegratorName(integrator));
            TExploration e;
            e.Trajectory.System = system.Name;
            // Clears the optional initial point, so the case without one also goes through the
            // document.
            e.Trajectory.InitialPoint.reset();
            e.Trajectory.Integrator = integrator;
            // Two trajectories, so the nearby trajectory started from the perturbation is compared
            // too.
            e.Trajectory.Steps = 300;
            e.Trajectory.Trajectories = 2;
            // The first parameter scaled by 1.01 in long double gives a non-default value with no
            // short decimal form.
            e.Trajectory.Parameters = {{system.Parameters[0].Name, system.Parameters[0].Value * 1.01L}};
            const TExploration back = ExplorationFromJson(ExplorationToJson(e), QStringLiteral("x")).Exploration;
            // Both results are computed from scratch; ASSERT stops at the first point whose bits
            // differ and names its index.
            const TTrajectoryResult before = ComputeTrajectories(e.Trajectory);
            const TTrajectoryResult after = ComputeTrajectories(back.Trajectory);
            ASSERT_EQ(before.Trajectories.size(), after.Trajectories.size());
            for (std::size_t t = 0; t < before.Trajectories.size(); ++t) {
                const auto& a = before.Trajectories[t].Points.Vectors;
                const auto& b = after.Trajectories[t].Points.Vectors;
                ASSERT_EQ(a.size(), b.size());
                for (std::size_t k = 0; k < a.size(); ++k)
                    for (int i = 0; i < 3; ++i)
                        ASSERT_TRUE(SameBits(a[k][i], b[k][i])) << "point " << k;
            }
        }
}

// A valid document (the Rössler exploration) with the value at `path`
// ("steps", "ball.colour") replaced by `value`.
std::string With(const std::string& path, const std::string& value)
{
    // Edits the pretty-printed Rössler document, which indents four spaces per level, so each key
    // is found by its newline and indent.
    std::string json = ExplorationToJson(Explorations()[1]).toStdString();
    std::size_t at = 0;
    std::string indent = "\n    ";
    std::string rest = path;
    // For "map.up.parameter" the loop finds "map" at four spaces, then "up" at eight from there,
    // leaving "parameter" to be found at twelve; searching on from the parent's position keeps a
    // same-named key elsewhere from matching.
    for (std::size_t dot; (dot = rest.find('.')) != std::string::npos; indent += "    ") {
        at = json.find(indent + "\"" + rest.substr(0, dot) + "\": ", at);
        rest = rest.substr(dot + 1);
    }
    const std::string key = indent + "\"" + rest + "\": ";
    at = json.find(key, at);
    // A path not in the document fails the test here.
    EXPECT_NE(at, std::string::npos) << path;
    const std::size_t start = at + key.size();
    std::size_t end = start;
    // The value ends at a comma, newline or closing brace at depth 0; brackets and braces inside
    // raise the depth, so a multi-line object such as the value of "system" is replaced whole, its
    // inner newlines being at depth 1.
    for (int depth = 0; end < json.size(); ++end) {
        const char c = json[end];
        if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        else if ((c == ',' || c == '\n' || c == '}') && depth == 0)
            break;
    }
    // Only the value's text is replaced; the key and what follows the value stay.
    return json.replace(start, end - start, value);
}

TEST(ExplorationFile, DamagedOrHostileDocumentsAreRefusedNamingTheFault)
{
    // The whole Rössler document, cut in half below to make a truncated one.
    const std::string good = ExplorationToJson(Explorations()[1]).toStdString();
    const struct {
        const char* Case;
        std::string Json;
        const char* Expected;
    } cases[] = {
        {"empty", "", "not a valid exploration"},
        {"truncated", good.substr(0, good.size() / 2), "not a valid exploration"},
        {"another JSON file", "{\"name\": \"x\"}", "not an exploration file"},
        {"a list", "[1, 2]", "not an exploration file"},
        {"newer major version", With("version", "\"2.0\""), "made by a newer Vortiq (format version 2.0"},
        {"bad version", With("version", "3"), "\"version\" must be a text"},
        {"unknown system", With("system", "{\"name\": \"nosuch\"}"), "Unknown system \"nosuch\""},
        {"both system kinds", With("system", "{\"name\": \"lorenz\", \"equations\": \"dx=1;dy=1;dz=1\"}"),
         "either \"name\""},
        {"bad equations", With("system", "{\"equations\": \"dx = ((\"}"), "dy"},
        {"unknown parameter", With("parameters", "[{\"name\": \"zeta\", \"value\": \"1\"}]"), "Unknown parameter \"zeta\""},
        {"parameter twice", With("parameters", "[{\"name\": \"a\", \"value\": \"1\"}, {\"name\": \"a\", \"value\": \"2\"}]"),
         "given twice"},
        {"NaN", With("tolerance", "\"nan\""), "\"tolerance\" must be a finite number"},
        {"too large for 80 bits", With("step", "\"1e5000\""), "out of the range of 80-bit numbers"},
        {"not a number", With("step", "\"fast\""), "\"step\" must be a number"},
        {"wrong type", With("skipInitial", "\"yes\""), "\"skipInitial\" must be true or false"},
        {"steps of 0", With("steps", "0"), "\"steps\" must be a whole number from 1 to 10000000"},
        {"steps not whole", With("steps", "1.5"), "\"steps\" must be a whole number"},
        {"huge steps", With("steps", "1e300"), "\"steps\" must be a whole number"},
        {"zero step", With("step", "\"0\""), "step"},
        {"unknown integrator", With("integrator", "\"leapfrog\""), "unknown integrator \"leapfrog\""},
        {"initial point of two", With("initialPoint", "[\"1\", \"2\"]"), "three numbers"},
        {"bad colour", With("ball.colour", "\"red\""), "\"ball.colour\" must be a colour"},
        {"ball size", With("ball.size", "0"), "\"ball.size\" must be a whole number from 1 to 100"},
        {"camera at the centre", With("camera.distance", "\"0\""), "\"camera.distance\" must be above 0"},
        {"recording that cannot record", With("recording.turns", "\"0\""), "\"recording\":"},
        {"unknown recording output", With("recording.output", "\"avi\""),
         "unknown recording output \"avi\"; expected gif, mp4, webm or png-frames"},
        {"map of a parameter the system lacks", With("map.up.parameter", "\"rho\""), "\"map\": "},
        {"map of one parameter twice", With("map.up.parameter", "\"c\""), "same parameter \"c\""},
        {"map range the wrong way", With("map.across.to", "\"1\""), "\"map\": "},
        {"map of one cell a side", With("map.across.cells", "1"), "\"map.across.cells\" must be a whole number from 2 to 8192"},
        {"map too wide", With("map.across.cells", "9000"), "\"map.across.cells\" must be a whole number from 2 to 8192"},
        {"map without its up axis", With("map.up", "null"), "\"map.up\" must be an object"},
        {"map measure the window lacks", With("map.measure", "\"spectrum\""),
         "unknown map measure \"spectrum\"; expected lyapunov or period"},
        {"map coordinate", With("map.coordinate", "\"w\""), "\"map.coordinate\" must be x, y or z"},
        {"map of no record time", With("map.recordTime", "\"0\""), "record time"},
        {"a megabyte of text", With("system", "{\"equations\": \"" + std::string(2 << 20, 'x') + "\"}"), "too large"},
    };
    // Every case must throw EExplorationFileError; reading without one is a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        try {
            ExplorationFromJson(QByteArray::fromStdString(c.Json), QStringLiteral("bad.vortiq"));
            ADD_FAILURE() << "read";
        } catch (const EExplorationFileError& e) {
            const std::string message = e.what();
            // rfind at position 0 tests that the message starts with the file's name and a colon.
            EXPECT_EQ(message.rfind("bad.vortiq: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
            // Under 400 characters, so the case with a megabyte of equations shows that echoed
            // input is shortened.
            EXPECT_LT(message.size(), 400u) << "echoed text is cut";
        }
    }
}

TEST(ExplorationFile, ANewerMinorVersionIsReadWithItsNewKeysNoted)
{
    // Same major version, newer minor: read, not refused.
    std::string json = With("version", "\"1.7\"");
    // An unknown top-level key is put just after the opening brace.
    json.insert(json.find('{') + 1, "\"density\": {\"points\": 1000}, ");
    // Seven is the length of "shown" with its quotes; the first "shown" is the ball's, so "glow"
    // lands inside the ball object.
    json = json.replace(json.find("\"shown\""), 7, "\"glow\": true, \"shown\"");
    const TExplorationFile read = ExplorationFromJson(QByteArray::fromStdString(json), QStringLiteral("new.vortiq"));
    // Unknown keys leave the exploration as it was, and each one gets a note naming its dotted
    // path.
    EXPECT_TRUE(SameExploration(read.Exploration, Explorations()[1]));
    ASSERT_EQ(read.Notes.size(), 2u);
    std::string notes = read.Notes[0] + "\n" + read.Notes[1];
    EXPECT_NE(notes.find("ignored \"density\""), std::string::npos) << notes;
    EXPECT_NE(notes.find("ignored \"ball.glow\""), std::string::npos) << notes;
}

TEST(ExplorationFile, AWriteIsWholeOrLeavesTheFileAsItWas)
{
    // The file is written and read back once so that there is a good version to keep.
    TempDir dir;
    const std::string name = dir.File("kept.vortiq");
    SaveExplorationFile(Explorations()[1], Q(name));
    EXPECT_TRUE(SameExploration(LoadExplorationFile(Q(name)).Exploration, Explorations()[1]));
    const std::string before = ReadWholeFile(name);

    // A disk that fills up during the write.
    std::string message;
    try {
        // While this limit object lives, the write runs past 64 bytes; the caught message must
        // carry the system text for EFBIG.
        const TFileSizeLimit full(64);
        SaveExplorationFile(Explorations()[0], Q(name));
    } catch (const EInOutError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    // The old bytes are still there, and the directory holds only the one file, so no temporary is
    // left behind.
    EXPECT_EQ(ReadWholeFile(name), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary left";

    // A directory that does not exist and a file that does not exist both end in EInOutError.
    EXPECT_THROW(SaveExplorationFile(Explorations()[0], Q(dir.File("missing/x.vortiq"))), EInOutError);
    EXPECT_THROW(LoadExplorationFile(Q(dir.File("missing.vortiq"))), EInOutError);
    // A 100 MB file is refused without reading it whole.
    const std::string huge = dir.File("huge.vortiq");
    // The comma operator first creates an empty file through a temporary ofstream, then gives the
    // name to resize_file, which extends it to 100 << 20 = 104,857,600 bytes.
    std::filesystem::resize_file((std::ofstream(huge), huge), 100 << 20);
    try {
        LoadExplorationFile(Q(huge));
        ADD_FAILURE() << "read";
    } catch (const EExplorationFileError& e) {
        // The refusal is reported as a file that is too large.
        EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
}

}  // namespace
