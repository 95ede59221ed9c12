#pragma once

// Watching a long piece of work from another thread: how far it got, and a
// flag that stops it. Both are looked at now and then, not at every step.

#include <atomic>
#include <functional>

struct TWorkControl {
    const std::atomic<bool>* Cancel = nullptr;
    std::function<void(double fraction)> Progress;  // 0 to 1, called on the working thread

    bool Watched() const { return Cancel || Progress; }
    bool Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }
};

// Raised when a TWorkControl's flag stopped the work.
struct EWorkCancelled {};
