#include "main/OpenedPointSet.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "common/CsvPointSetReader.h"
#include "common/PointSetFileReader.h"
#include "simulation/LorenzSystem.h"

QStringList PointSetOpenFilters()
{
    return {QStringLiteral("Point sets (*.nrd *.csv)"), QStringLiteral("Numira data (*.nrd)"),
            QStringLiteral("Comma-separated values (*.csv)"), QStringLiteral("All files (*)")};
}

TOpenedPointSet OpenPointSetFile(const QString& fileName)
{
    const std::string name = QFile::encodeName(fileName).toStdString();
    TOpenedPointSet opened;
    opened.FileName = fileName;
    opened.Description = QFileInfo(fileName).fileName();
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
        TCsvPointSets csv = LoadCsvPointSets(name, Lorenz::SpeedColour);
        // One curve is shown: the first trajectory of the file. The caption
        // says so when there are more, so that none is left out unseen.
        if (csv.Trajectories.size() > 1)
            opened.Description += QStringLiteral(" (trajectory %1, the first of %2)")
                                      .arg(csv.Trajectories.front().Number)
                                      .arg(csv.Trajectories.size());
        opened.Points = std::move(csv.Trajectories.front().Points);
    } else {
        opened.Points = std::move(LoadPointSetFile(name).Set);
    }
    return opened;
}
