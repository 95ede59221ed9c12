#include "main/OpenedPointSet.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "common/CsvPointSetReader.h"
#include "common/PointSetFileReader.h"
#include "simulation/Trajectory.h"

QStringList PointSetOpenFilters()
{
    return {QStringLiteral("Point sets (*.nrd *.csv)"), QStringLiteral("Numira data (*.nrd)"),
            QStringLiteral("Comma-separated values (*.csv)"), QStringLiteral("All files (*)")};
}

namespace {

// A file read through a watch: the share read so far goes to the control
// (`passes` readings of the file one after the other), and its flag stops
// the reading.
class TWatchedFile : public TByteSource {
public:
    TWatchedFile(const std::string& fileName, const TWorkControl& control, int pass, int passes)
        : TByteSource(fileName), m_file(fileName), m_control(control), m_pass(pass), m_passes(passes)
    {
    }
    std::size_t Read(void* data, std::size_t count) override
    {
        if (m_control.Cancelled())
            throw EWorkCancelled{};
        const std::size_t read = m_file.Read(data, count);
        m_read += read;
        if (m_control.Progress && m_file.Size() > 0)
            m_control.Progress((m_pass + static_cast<double>(m_read) / static_cast<double>(m_file.Size())) / m_passes);
        return read;
    }
    std::uint64_t Size() const override { return m_file.Size(); }

private:
    TInputFile m_file;
    const TWorkControl& m_control;
    int m_pass, m_passes;
    std::uint64_t m_read = 0;
};

}  // namespace

TOpenedPointSet OpenPointSetFile(const QString& fileName, const TWorkControl& control)
{
    const std::string name = QFile::encodeName(fileName).toStdString();
    TOpenedPointSet opened;
    opened.FileName = fileName;
    opened.Description = QFileInfo(fileName).fileName();
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
        // The speeds take the file's own scale, so a slow system is not all
        // blue on Lorenz's 0 … 500: one pass finds the range, a second colours.
        TSpeedRange range;
        bool anySpeed = false;
        TWatchedFile rangePass(name, control, 0, 2);
        ReadCsvPointSets(rangePass, [&](TNuR speed) -> std::uint32_t {
            if (!std::isnan(speed)) {
                range.AtBlue = anySpeed ? std::min(range.AtBlue, speed) : speed;
                range.AtRed = anySpeed ? std::max(range.AtRed, speed) : speed;
                anySpeed = true;
            }
            return 0;
        });
        TWatchedFile colourPass(name, control, 1, 2);
        TCsvPointSets csv = ReadCsvPointSets(colourPass, [range](TNuR speed) { return ScaledSpeedColour(speed, range); });
        if (anySpeed)
            opened.SpeedRange = std::pair{static_cast<double>(range.AtBlue), static_cast<double>(range.AtRed)};
        // One curve is shown: the first trajectory of the file. The caption
        // says so when there are more, so that none is left out unseen.
        if (csv.Trajectories.size() > 1)
            opened.Description += QStringLiteral(" (trajectory %1, the first of %2)")
                                      .arg(csv.Trajectories.front().Number)
                                      .arg(csv.Trajectories.size());
        opened.Points = std::move(csv.Trajectories.front().Points);
    } else {
        TWatchedFile file(name, control, 0, 1);
        opened.Points = std::move(ReadPointSetFile(file).Set);
    }
    return opened;
}
