#include "simulation/TrajectoryFiles.h"

#include <cctype>
#include <cmath>

#include "common/CsvWriter.h"
#include "common/FileWriter.h"
#include "common/PointSetFile.h"

namespace {

void WriteCsv(const TTrajectoryResult& result, TFileWriter& file)
{
    TCsvWriter csv(file);
    const bool numbered = result.Trajectories.size() > 1;
    if (numbered)
        csv.Field("trajectory");
    for (const char* name : {"t", "x", "y", "z", "speed"})
        csv.Field(name);
    csv.EndRecord();

    const TDynamicalSystem& f = *result.System.Function;
    const TNuR h = result.System.Integration.Step;
    for (std::size_t k = 0; k < result.Trajectories.size(); ++k) {
        // The grid time summed step by step, as the integration sums it.
        TNuR t = 0;
        for (std::int64_t i = 0; i < result.SkippedSteps; ++i)
            t = t + h;
        for (std::span<const TNuR> point : result.Trajectories[k].Points.Vectors) {
            t = t + h;
            const TState s = {point[0], point[1], point[2]};
            TState d;
            f.Derivative(t, s, d);
            if (numbered)
                csv.Field(static_cast<std::int64_t>(k));
            csv.Field(t);
            csv.Field(s[0]);
            csv.Field(s[1]);
            csv.Field(s[2]);
            csv.Field(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
            csv.EndRecord();
        }
    }
}

}  // namespace

bool IsCsvFileName(const std::string& fileName)
{
    if (fileName.size() < 4)
        return false;
    std::string tail = fileName.substr(fileName.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".csv";
}

void SaveTrajectoryData(const TTrajectoryResult& result, const std::string& fileName)
{
    TReplacingFile file(fileName);
    if (IsCsvFileName(fileName)) {
        WriteCsv(result, file);
    } else {
        static const TNuSet empty;
        WritePointSet(result.Trajectories.empty() ? empty : result.Trajectories[0].Points, file, 10);
    }
    file.Commit();
}
