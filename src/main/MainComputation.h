#pragma once

// Computing the trajectory the window shows: at once when it is quick, in
// the background when it is long, with its progress and a Cancel button in
// the status bar while the window keeps drawing and answering; and showing
// what was computed (the curve, the nearby trajectories, the system's name
// and framing, and every window that follows the exploration).

#include <QObject>
#include <cstdint>
#include <functional>

class TMainShell;
struct TExplorationModel;
struct TMainParts;
struct TTrajectoryInputs;
struct TTrajectoryRequest;
struct TTrajectoryResult;

class TMainComputation : public QObject {
    Q_OBJECT

public:
    // Computes on the window's background executor, which opening a large
    // file shares: a newer request of either kind cancels the older.
    TMainComputation(TMainShell& main, TMainParts& parts, TExplorationModel& model);

    // What the first computation computes (the command line's trajectory
    // options): the window colours the curve by speed when it asks for it.
    // Raises ETrajectoryRequestError for a request that cannot be computed.
    void SetStartRequest(const TTrajectoryRequest& request);
    // Recomputes the trajectory from the model's inputs, in place of an
    // opened point set, at once (cancelling a computation running in the
    // background); does not redraw.
    void ComputeNow();
    // Computes the trajectory again unless an opened point set is shown.
    void Refresh();
    // Computes the trajectory of the model's inputs and shows it, then runs
    // `then`: at once when it is quick, else in the background while the
    // window goes on (a newer request cancels it). Raises
    // ETrajectoryRequestError, before anything changes, for a request that
    // cannot be computed.
    void Recompute(const std::function<void()>& then);
    // Takes over a new request: recomputes, reframes the scene when the system
    // changed, and repaints, then runs `then` (later, when the computation
    // runs in the background). Raises ETrajectoryRequestError and keeps
    // everything as it was when the request cannot be computed.
    void Apply(const TTrajectoryInputs& inputs, const std::function<void()>& then = {});
    // Whether a long computation runs in the background, and waiting for it
    // (it is shown when this returns).
    bool Computing() const;
    void Wait();

private:
    // A result with what is derived from its points alone, prepared on the
    // thread that computed them.
    struct TPrepared;
    // Runs on the thread that computed the result, of `steps` steps.
    static TPrepared Prepare(TTrajectoryResult result, std::int64_t steps);
    // Shows the points computed from `inputs`.
    void Show(TPrepared prepared, const TTrajectoryInputs& inputs);
    // Names the system in the status bar and the legend, frames the scene for
    // it and takes the new request to the panel and the analysis windows.
    void ShowSystem(const TTrajectoryResult& result);
    // The Cancel button of a background computation: the curve shown stays,
    // and so do the values it was computed from.
    void Cancel();

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
};
