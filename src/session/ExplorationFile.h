#pragma once

// Exploration files (.vortiq): one exploration as JSON.
//
//   SaveExplorationFile(exploration, "lorenz.vortiq");          // atomic
//   TExplorationFile read = LoadExplorationFile("lorenz.vortiq");
//   use(read.Exploration); for (auto& note : read.Notes) show(note);
//
// The document opens with {"format": "vortiq-exploration", "version": "1.0"};
// one with a parameter map is version 1.1 (its "map" is what 1.1 added), so
// the files of explorations without a map are written as before.
// Reals are written as text, the shortest that reads back as the same 80-bit
// value ("0.001", "2.6666666666666666667"); a reader also takes JSON numbers
// where a person wrote them by hand. A newer major version is refused; keys
// a newer minor version added are ignored with a note. Every value is
// checked as the command line checks it: a document cannot hold what the
// program would refuse to compute.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "session/Exploration.h"

inline constexpr int kExplorationFormatMajor = 1;
inline constexpr int kExplorationFormatMinor = 1;
// Far above any document the program writes (a few kilobytes, typed equations
// included): a larger file is not one of ours.
inline constexpr qint64 kMaxExplorationFileBytes = 1 << 20;

// A document that cannot be read: the message names the file and what is wrong
// ("lorenz.vortiq: "steps" must be a whole number from 1 to 10000000, not 0").
class EExplorationFileError : public Exception {
public:
    using Exception::Exception;
};

struct TExplorationFile {
    TExploration Exploration;
    // What was read but not used (keys of a newer minor version), one line each.
    std::vector<std::string> Notes;
};

QByteArray ExplorationToJson(const TExploration& exploration);
// `name` is what messages call the document. Raises EExplorationFileError.
TExplorationFile ExplorationFromJson(const QByteArray& json, const QString& name);

// Written whole or not at all: an existing file stays as it was on any failure.
// Raises EInOutError with the system's reason.
void SaveExplorationFile(const TExploration& exploration, const QString& fileName);
// Raises EInOutError when the file cannot be read, EExplorationFileError when
// it is not a document this program reads.
TExplorationFile LoadExplorationFile(const QString& fileName);
