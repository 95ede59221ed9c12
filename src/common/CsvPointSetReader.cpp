#include "common/CsvPointSetReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <map>
#include <optional>
#include <string_view>

#include "common/PointSet.h"

namespace {

constexpr TNuR kWhite = 0xFFFFFF;  // the colour of an uncoloured trajectory

enum class TColumn { T, X, Y, Z, Speed, Trajectory, Other };

constexpr std::array<std::string_view, 6> kColumnNames = {"t", "x", "y", "z", "speed", "trajectory"};

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t comma = line.find(',');
        fields.push_back(Trimmed(line.substr(0, comma)));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

TColumn ColumnOf(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (std::size_t i = 0; i < kColumnNames.size(); ++i)
        if (lower == kColumnNames[i])
            return static_cast<TColumn>(i);
    return TColumn::Other;
}

// A field as it can be shown in a message: at most 40 characters, control
// characters and bytes beyond ASCII as '?'.
std::string Shown(std::string_view field)
{
    std::string shown;
    for (char c : field.substr(0, 40))
        shown += c >= ' ' && c <= '~' ? c : '?';
    if (field.size() > 40)
        shown += "…";
    return shown;
}

enum class TParse { Ok, NotANumber, BeyondRange };

// The nearest 80-bit value, with the "C" locale's syntax.
TParse ParseReal(std::string_view field, TNuR& value)
{
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || end != field.data() + field.size())
        return TParse::NotANumber;
    if (error == std::errc())
        return TParse::Ok;
    if (error != std::errc::result_out_of_range)
        return TParse::NotANumber;
    // from_chars also refuses values that are merely subnormal; strtold
    // rounds those correctly and tells them apart from an overflow (±inf).
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    if (c == locale_t{} || field.size() > 1024)
        return TParse::BeyondRange;
    const std::string text(field);
    char* parsedEnd = nullptr;
    value = ::strtold_l(text.c_str(), &parsedEnd, c);
    if (parsedEnd != text.c_str() + text.size())
        return TParse::NotANumber;
    return std::isinf(value) ? TParse::BeyondRange : TParse::Ok;
}

struct THeader {
    std::vector<TColumn> Columns;
    std::array<int, kColumnNames.size()> Index{};  // field index of each named column, or -1
};

THeader ParseHeader(const std::string& name, std::string_view line, TCsvPointSets& result)
{
    THeader header;
    header.Index.fill(-1);
    const std::vector<std::string_view> fields = SplitFields(line);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TColumn column = ColumnOf(fields[i]);
        header.Columns.push_back(column);
        result.Columns.emplace_back(fields[i]);
        if (column == TColumn::Other)
            continue;
        int& index = header.Index[static_cast<std::size_t>(column)];
        if (index >= 0)
            FailDataFile(name, "the header names column \"" + std::string(kColumnNames[static_cast<std::size_t>(column)]) +
                                   "\" twice (columns " + std::to_string(index + 1) + " and " +
                                   std::to_string(i + 1) + ")");
        index = static_cast<int>(i);
    }
    for (TColumn needed : {TColumn::X, TColumn::Y, TColumn::Z})
        if (header.Index[static_cast<std::size_t>(needed)] < 0)
            FailDataFile(name, "the header line \"" + Shown(line) + "\" has no column \"" +
                                   std::string(kColumnNames[static_cast<std::size_t>(needed)]) +
                                   "\"; it must name x, y and z (t, speed and trajectory are optional)");
    result.HasTime = header.Index[static_cast<std::size_t>(TColumn::T)] >= 0;
    result.HasSpeed = header.Index[static_cast<std::size_t>(TColumn::Speed)] >= 0;
    return header;
}

}  // namespace

std::int64_t TCsvPointSets::PointCount() const
{
    std::int64_t count = 0;
    for (const TCsvTrajectory& trajectory : Trajectories)
        count += trajectory.Points.Count;
    return count;
}

TCsvPointSets ReadCsvPointSets(TByteSource& source, const TSpeedColour& speedColour)
{
    const std::string& name = source.Name();
    TByteReader in(source);
    TCsvPointSets result;
    std::map<std::int64_t, std::size_t> trajectoryIndex;  // number → entry of result.Trajectories
    std::optional<THeader> header;
    std::int64_t points = 0;
    std::string line;
    for (std::int64_t lineNumber = 1; in.ReadLine(line, kMaxCsvLineLength, lineNumber); ++lineNumber) {
        // The size was checked when opening; a file that grows meanwhile is cut off here.
        if (in.Consumed() > kMaxDataFileBytes)
            FailDataFile(name, "the file grew beyond " + std::to_string(kMaxDataFileBytes) + " bytes while it was read");
        std::string_view text = line;
        if (lineNumber == 1 && text.starts_with("\xEF\xBB\xBF"))  // a UTF-8 byte order mark
            text.remove_prefix(3);
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        if (Trimmed(text).empty())
            continue;
        if (!header) {
            header = ParseHeader(name, text, result);
            continue;
        }

        const std::vector<std::string_view> fields = SplitFields(text);
        if (fields.size() != header->Columns.size())
            FailDataFile(name, "line " + std::to_string(lineNumber) + " has " + std::to_string(fields.size()) +
                                   " fields; the header names " + std::to_string(header->Columns.size()));
        std::array<TNuR, kColumnNames.size()> values{};
        std::int64_t number = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const TColumn column = header->Columns[i];
            if (column == TColumn::Other)
                continue;
            const auto fail = [&](const char* what) {
                FailDataFile(name, "line " + std::to_string(lineNumber) + ", column " + std::to_string(i + 1) + " (" +
                                       std::string(kColumnNames[static_cast<std::size_t>(column)]) + "): \"" +
                                       Shown(fields[i]) + "\" " + what);
            };
            if (column == TColumn::Trajectory) {
                const auto [end, error] = std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), number);
                if (fields[i].empty() || error != std::errc() || end != fields[i].data() + fields[i].size() ||
                    number < 0)
                    fail("is not a trajectory number (a whole number from 0)");
                continue;
            }
            const TParse parsed = ParseReal(fields[i], values[static_cast<std::size_t>(column)]);
            if (parsed == TParse::NotANumber)
                fail("is not a number (\".\" separates the decimals)");
            if (parsed == TParse::BeyondRange)
                fail("is beyond the range of an 80-bit real (about ±1.19e4932)");
        }

        auto [entry, isNew] = trajectoryIndex.try_emplace(number, result.Trajectories.size());
        if (isNew) {
            if (result.Trajectories.size() == kMaxCsvTrajectories)
                FailDataFile(name, "line " + std::to_string(lineNumber) + " starts trajectory number " +
                                       std::to_string(number) + "; at most " + std::to_string(kMaxCsvTrajectories) +
                                       " trajectories are opened");
            TCsvTrajectory& added = result.Trajectories.emplace_back();
            added.Number = number;
            InitPointSet(added.Points);
            SetPointSetCapacity(added.Points, 0);
        }
        if (++points > kMaxPointsOpened)
            FailDataFile(name, "the file holds more than " + std::to_string(kMaxPointsOpened) +
                                   " points; at most that many are opened");
        const TNuR speed = values[static_cast<std::size_t>(TColumn::Speed)];
        const TNuR colour = result.HasSpeed && speedColour ? static_cast<TNuR>(speedColour(speed)) : kWhite;
        const std::array<TNuR, 4> point = {values[static_cast<std::size_t>(TColumn::X)],
                                           values[static_cast<std::size_t>(TColumn::Y)],
                                           values[static_cast<std::size_t>(TColumn::Z)], colour};
        AppendPoint(result.Trajectories[entry->second].Points, point);
    }
    if (!header)
        FailDataFile(name, "the file has no header line; it must name the columns x, y and z (t, speed and "
                           "trajectory are optional), separated by commas");
    if (points == 0)
        FailDataFile(name, "the file holds no points");
    for (TCsvTrajectory& trajectory : result.Trajectories)
        FinishPointSet(trajectory.Points);
    std::sort(result.Trajectories.begin(), result.Trajectories.end(),
              [](const TCsvTrajectory& a, const TCsvTrajectory& b) { return a.Number < b.Number; });
    return result;
}

TCsvPointSets LoadCsvPointSets(const std::string& FileName, const TSpeedColour& speedColour)
{
    TInputFile file(FileName);
    return ReadCsvPointSets(file, speedColour);
}
