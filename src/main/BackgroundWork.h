#pragma once

// Long work (saving a recording) on a thread of its own, while the window
// keeps painting and its timers keep running.

#include <functional>

// Runs `work` on a new thread and, meanwhile, this thread's event loop:
// painting, timers and queued signals go on; keys and mouse clicks wait until
// the work is done (a command started halfway would meet half-done work).
// `poll` is called on this thread every `intervalMs` and once at the end, to
// show progress. Rethrows what the work threw.
void RunInBackground(const std::function<void()>& work, const std::function<void()>& poll, int intervalMs = 25);
