// vortiq-map: the parameter map of `vortiq --map ...` across the processes
// of an MPI job, each using its cores with OpenMP threads.
//
//   mpirun -np 64 vortiq-map --map sigma=5:15:2000 --map rho=10:40:2000 --save-data map.csv
//   srun vortiq-map ...            (under Slurm)
//   vortiq-map ...                 (one process, without mpirun)
//
// Rank 0 reads the command line, deals rows to the other ranks as they
// finish, computes rows itself between deals, gathers the values, keeps the
// checkpoint and writes every output. A row's cells depend only on the row
// (every cell starts from the initial point, or from its left neighbour with
// --continue), so the bytes written are the same as one process's.
//
// Protocol (rank 0 ↔ worker): kTagRow carries a row index to compute;
// kTagResult carries [row, values of the row...]; kTagStop ends the worker.
// Each worker holds up to two units of work, so that it never waits for
// rank 0 while rank 0 computes one of its own. A unit is one row, whose cells
// the threads share; with --continue a row is one thread's work, so a unit
// is as many rows as the process has threads.

#include <mpi.h>
#include <omp.h>

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "common/FloatingPoint.h"
#include "common/InterruptCleanup.h"
#include "program/CommandLine.h"
#include "common/FileWriter.h"
#include "program/MapCommands.h"

namespace {

constexpr int kTagRow = 1, kTagResult = 2, kTagStop = 3;

// The rows computed together: one, or one per thread when rows are the unit
// of work (ranks are taken to have as many threads as rank 0).
int RowsPerUnit(const TParameterMap& map)
{
    if (!map.Settings.ContinueFromNeighbour)
        return 1;
    return map.Settings.Threads > 0 ? map.Settings.Threads : omp_get_max_threads();
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "vortiq-map: %s\nTry 'vortiq-map --help' for more information.\n", message.c_str());
    return 2;
}

// Rank 0's computation: rows dealt to the workers, the rest computed here.
void DealRows(TParameterMap& map, const TMapProgress& progress, int ranks)
{
    const int width = map.Width(), perCell = map.ValuesPerCell();
    std::deque<int> rows;
    for (int j = 0; j < map.Height(); ++j)
        for (int i = 0; i < width; ++i)
            if (!map.Done[static_cast<std::size_t>(j) * width + i]) {
                rows.push_back(j);
                break;
            }
    std::int64_t done = std::count(map.Done.begin(), map.Done.end(), 1);
    const auto finishRow = [&](int j, const double* values) {
        for (int i = 0; i < width; ++i) {
            const std::size_t cell = static_cast<std::size_t>(j) * width + i;
            done += !map.Done[cell];
            map.Done[cell] = 1;
            std::copy_n(values + static_cast<std::size_t>(i) * perCell, perCell, &map.Values[cell * perCell]);
        }
        if (progress)
            progress(done, map.Cells(), static_cast<std::int64_t>(j) * width, width);
    };
    const int unit = RowsPerUnit(map);
    std::vector<int> inFlight(static_cast<std::size_t>(ranks), 0);
    const auto deal = [&](int rank) {
        while (inFlight[static_cast<std::size_t>(rank)] < 2 * unit && !rows.empty()) {
            int j = rows.front();
            rows.pop_front();
            MPI_Send(&j, 1, MPI_INT, rank, kTagRow, MPI_COMM_WORLD);
            ++inFlight[static_cast<std::size_t>(rank)];
        }
    };
    for (int rank = 1; rank < ranks; ++rank)
        deal(rank);
    std::vector<double> message(1 + static_cast<std::size_t>(width) * perCell);
    int outstanding = 0;
    for (int rank = 1; rank < ranks; ++rank)
        outstanding += inFlight[static_cast<std::size_t>(rank)];
    while (outstanding > 0 || !rows.empty()) {
        // Every result that has arrived, each answered with a new row.
        for (int arrived = 1; arrived && outstanding > 0;) {
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, kTagResult, MPI_COMM_WORLD, &arrived, &status);
            // Nothing to do here: wait for the next result.
            if (!arrived && rows.empty()) {
                MPI_Probe(MPI_ANY_SOURCE, kTagResult, MPI_COMM_WORLD, &status);
                arrived = 1;
            }
            if (!arrived)
                break;
            MPI_Recv(message.data(), static_cast<int>(message.size()), MPI_DOUBLE, status.MPI_SOURCE, kTagResult,
                     MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            --inFlight[static_cast<std::size_t>(status.MPI_SOURCE)];
            --outstanding;
            finishRow(static_cast<int>(message[0]), message.data() + 1);
            const std::size_t before = rows.size();
            deal(status.MPI_SOURCE);
            outstanding += static_cast<int>(before - rows.size());
        }
        std::vector<int> mine;
        while (static_cast<int>(mine.size()) < unit && !rows.empty()) {
            mine.push_back(rows.front());
            rows.pop_front();
        }
        if (!mine.empty()) {
            ComputeParameterMap(map, mine);
            done = std::count(map.Done.begin(), map.Done.end(), 1);
            if (progress)
                progress(done, map.Cells(), static_cast<std::int64_t>(mine.front()) * width,
                         static_cast<int>(mine.size()) * width);
        }
    }
}

// A worker: rows in, values out, until told to stop. The rows that have
// arrived are computed together, up to a unit's worth.
void Work(const TCommandLine& line)
{
    std::unique_ptr<TParameterMap> map;
    std::vector<double> message;
    std::vector<int> rows;
    for (;;) {
        MPI_Status status;
        int j = 0;
        MPI_Recv(&j, 1, MPI_INT, 0, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
        if (status.MPI_TAG == kTagStop)
            return;
        if (!map) {
            // Rank 0 made the same map from the same command line: this cannot fail.
            map = std::make_unique<TParameterMap>(MakeParameterMap(line.Request, line.Analysis.Map.Settings));
            message.resize(1 + static_cast<std::size_t>(map->Width()) * map->ValuesPerCell());
        }
        rows.assign(1, j);
        for (int more = 1; more && static_cast<int>(rows.size()) < RowsPerUnit(*map);) {
            MPI_Iprobe(0, kTagRow, MPI_COMM_WORLD, &more, MPI_STATUS_IGNORE);
            if (more) {
                MPI_Recv(&j, 1, MPI_INT, 0, kTagRow, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                rows.push_back(j);
            }
        }
        ComputeParameterMap(*map, rows);
        for (const int row : rows) {
            message[0] = row;
            const std::size_t at = static_cast<std::size_t>(row) * map->Width() * map->ValuesPerCell();
            std::copy_n(&map->Values[at], message.size() - 1, message.begin() + 1);
            MPI_Send(message.data(), static_cast<int>(message.size()), MPI_DOUBLE, 0, kTagResult, MPI_COMM_WORLD);
        }
    }
}

int RunRankZero(int& argc, char** argv, const TCommandLine& line, int ranks)
{
    if (!line.Error.empty())
        return UsageError(line.Error);
    if (line.Action == TProgramAction::Help) {
        std::fputs("Usage: vortiq-map --map NAME=FROM:TO:N --map NAME=FROM:TO:M [options]\n"
                   "Computes a parameter map as 'vortiq --map' does, across the processes of an MPI job\n"
                   "(mpirun -np N vortiq-map ..., or srun under Slurm) or in one process. It takes the\n"
                   "options of 'vortiq' that a map uses; see 'vortiq --help' and vortiq(1).\n",
                   stdout);
        return 0;
    }
    if (line.Action == TProgramAction::Version) {
        std::printf("%s\n", VersionText().replace(QStringLiteral("vortiq"), QStringLiteral("vortiq-map")).toLocal8Bit().constData());
        return 0;
    }
    if (line.Analysis.Kind != TAnalysisKind::ParameterMap)
        return UsageError("computes parameter maps only: give --map NAME=FROM:TO:N --map NAME=FROM:TO:M");
    const std::unique_ptr<QCoreApplication> app = MakeMapApplication(argc, argv, !line.PictureFile.empty());
    try {
        for (const std::string* file : {&line.DataFile, &line.PictureFile})
            if (!file->empty())
                TReplacingFile::CheckCanReplace(*file);
        if (ranks == 1)
            return RunMapCommand(line);
        return RunMapCommand(line, [ranks](TParameterMap& map, const TMapProgress& progress) {
            try {
                DealRows(map, progress, ranks);
            } catch (const std::exception& e) {
                // Workers may hold rows whose results nobody will take: end the whole job.
                std::fprintf(stderr, "vortiq-map: %s\n", e.what());
                MPI_Abort(MPI_COMM_WORLD, 1);
            }
        });
    } catch (const ETrajectoryRequestError& e) {
        return UsageError(e.what());
    } catch (const std::bad_alloc&) {
        std::fputs("vortiq-map: not enough memory for the map\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vortiq-map: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    RemoveTemporariesOnInterrupt();
    // A rank waiting for a message lets the processor go rather than spin:
    // rank 0 computes rows of its own between deals, and a spinning rank
    // takes the core it needs (measured: two ranks on two cores 1.5x as fast
    // as one process when spinning, 2x when yielding). Messages are a few per
    // row, so their latency does not matter. A setting given by the user wins.
    setenv("OMPI_MCA_mpi_yield_when_idle", "1", 0);
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    int rank = 0, ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TCommandLine line = ParseCommandLine(arguments);
    int status = 0;
    if (rank == 0) {
        status = RunRankZero(argc, argv, line, ranks);
        // However rank 0 ended, the workers stop.
        for (int worker = 1; worker < ranks; ++worker) {
            int none = 0;
            MPI_Send(&none, 1, MPI_INT, worker, kTagStop, MPI_COMM_WORLD);
        }
    } else {
        Work(line);
    }
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    MPI_Finalize();
    return status;
}
