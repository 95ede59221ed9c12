#pragma once

// Runs the built program as a user's shell does, without a display and with
// a settings folder of its own.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// `arguments` as typed in a shell, run in dir.
inline TRun RunProgram(const TempDir& dir, const std::string& arguments, const std::string& environment = {})
{
    const std::string out = dir.File(".out"), err = dir.File(".err");
    const std::string command = "cd '" + dir.Path().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME='" +
                                dir.File(".config") + "' " + environment + " '" VORTIQ_EXECUTABLE "' " + arguments + " >'" + out +
                                "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    TRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadWholeFile(out);
    run.Err = ReadWholeFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// The fields of each line of a CSV text (no quoting).
inline std::vector<std::vector<std::string>> CsvRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');)
            rows.back().push_back(field);
    }
    return rows;
}
