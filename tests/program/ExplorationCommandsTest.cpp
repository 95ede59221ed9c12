// Exploration documents on the command line: a document written from options
// gives the same data file as the options, options given with a document
// change it, a damaged document or a misplaced argument is refused with
// nothing written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProgramRun.h"
#include "TempDir.h"

namespace {

const std::string kRossler = "--system rossler --param c=57/10 --integrator dopri5 --steps 3000";

TEST(ExplorationCommands, ADocumentGivesWhatItsOptionsGive)
{
    TempDir dir;
    const TRun saved = RunProgram(dir, kRossler + " --skip-initial --save-exploration r.vortiq");
    ASSERT_EQ(saved.Status, 0) << saved.Err;
    ASSERT_TRUE(std::filesystem::exists(dir.File("r.vortiq")));

    ASSERT_EQ(RunProgram(dir, kRossler + " --skip-initial --save-data options.csv").Status, 0);
    for (const char* document : {"r.vortiq", "--exploration r.vortiq"}) {
        SCOPED_TRACE(document);
        const TRun run = RunProgram(dir, std::string(document) + " --save-data document.csv");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadWholeFile(dir.File("document.csv")), ReadWholeFile(dir.File("options.csv")));
    }
    // Options given with the document change its values; the document stays.
    const std::string before = ReadWholeFile(dir.File("r.vortiq"));
    ASSERT_EQ(RunProgram(dir, "r.vortiq --steps 2000 --param c=4 --save-data changed.csv").Status, 0);
    ASSERT_EQ(RunProgram(dir, "--system rossler --param c=4 --integrator dopri5 --steps 2000 --skip-initial "
                              "--save-data expected.csv")
                  .Status,
              0);
    EXPECT_EQ(ReadWholeFile(dir.File("changed.csv")), ReadWholeFile(dir.File("expected.csv")));
    EXPECT_EQ(ReadWholeFile(dir.File("r.vortiq")), before);
    // A document written from a document and options reads back as those options.
    ASSERT_EQ(RunProgram(dir, "r.vortiq --steps 2000 --param c=4 --save-exploration c4.vortiq").Status, 0);
    ASSERT_EQ(RunProgram(dir, "c4.vortiq --save-data again.csv").Status, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("again.csv")), ReadWholeFile(dir.File("expected.csv")));
}

TEST(ExplorationCommands, DamagedDocumentsAndMisplacedArgumentsWriteNothing)
{
    TempDir dir;
    std::ofstream(dir.File("cut.vortiq")) << "{\"format\": \"vortiq-exploration\", \"version\": \"1.0\", \"sys";
    std::ofstream(dir.File("newer.vortiq")) << "{\"format\": \"vortiq-exploration\", \"version\": \"2.0\"}";
    const struct {
        const char* Arguments;
        const char* Expected;
    } cases[] = {
        {"cut.vortiq --save-data out.csv", "--exploration: cut.vortiq: not a valid exploration"},
        {"newer.vortiq --save-data out.csv", "made by a newer Vortiq (format version 2.0"},
        {"missing.vortiq --save-data out.csv", "missing.vortiq"},
        {"data.csv --save-data out.csv", "unexpected argument \"data.csv\""},
        {"a.vortiq b.vortiq --save-data out.csv", "unexpected argument \"b.vortiq\""},
        {"cut.vortiq --exploration newer.vortiq --save-data out.csv", "give the exploration once"},
        {"--save-exploration out.txt", "--save-exploration: \"out.txt\" does not end in .vortiq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const TRun run = RunProgram(dir, c.Arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Expected), std::string::npos) << run.Err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
    }
}

// A document's map goes with it through the command line while its system
// has the map's parameters; another system given with it leaves the map out,
// so the document written is one the program reads again.
TEST(ExplorationCommands, ADocumentsMapStaysWithItsSystem)
{
    TempDir dir;
    {
        std::ofstream out(dir.File("map.vortiq"));
        out << R"({"format": "vortiq-exploration", "version": "1.1", "system": {"name": "lorenz"},
 "map": {"across": {"parameter": "sigma", "from": "5", "to": "15", "cells": 60},
         "up": {"parameter": "rho", "from": "10", "to": "40", "cells": 45}, "measure": "period",
         "coordinate": "x", "transient": "10", "recordTime": "1/3", "windowOpen": true}})";
    }
    // "1/3" is not a number of the document's format.
    const TRun refused = RunProgram(dir, "map.vortiq --save-exploration kept.vortiq");
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("\"map.recordTime\" must be a number"), std::string::npos) << refused.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("kept.vortiq")));
    std::string json = ReadWholeFile(dir.File("map.vortiq"));
    json.replace(json.find("\"1/3\""), 5, "\"40\"");
    std::ofstream(dir.File("map.vortiq")) << json;

    const TRun kept = RunProgram(dir, "map.vortiq --steps 2000 --save-exploration kept.vortiq");
    ASSERT_EQ(kept.Status, 0) << kept.Err;
    const std::string keptJson = ReadWholeFile(dir.File("kept.vortiq"));
    for (const char* part : {"\"version\": \"1.1\"", "\"parameter\": \"sigma\"", "\"measure\": \"period\"",
                             "\"coordinate\": \"x\"", "\"recordTime\": \"40\"", "\"windowOpen\": true"})
        EXPECT_NE(keptJson.find(part), std::string::npos) << part << "\n" << keptJson;

    const TRun other = RunProgram(dir, "map.vortiq --system rossler --save-exploration rossler.vortiq");
    ASSERT_EQ(other.Status, 0) << other.Err;
    const std::string otherJson = ReadWholeFile(dir.File("rossler.vortiq"));
    EXPECT_EQ(otherJson.find("\"map\""), std::string::npos) << otherJson;
    EXPECT_NE(otherJson.find("\"version\": \"1.0\""), std::string::npos) << otherJson;
    const TRun reread = RunProgram(dir, "rossler.vortiq --save-exploration again.vortiq");
    EXPECT_EQ(reread.Status, 0) << reread.Err;
}

}  // namespace
