#pragma once

// Vertex and colour arrays of the point sets a view draws, built once per
// content of a set and reused by every paint until the set changes: a curve of
// 100 000 points is converted from extended reals once per trajectory, not on
// every frame.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "common/NuTypes.h"

struct TPointArrays {
    std::size_t Count = 0;
    std::vector<float> Vertices;        // x, y, z per point
    // Red, green, blue per point (component 3 as a TColor), each byte b as
    // b/255: exactly the value glColor3ub passes on, so both ways colour alike.
    std::vector<float> Colors;
};

// The set's size and a sample of its points: a change of content almost
// always changes it (a safety net beside the owner saying so).
std::vector<TNuR> PointSetFingerprint(const TNuSet& set);

// Converts every vector of the set; a missing component reads as 0.
TPointArrays BuildPointArrays(const TNuSet& set);
// Converts `count` vectors from index `first` on into `arrays`, reusing its
// memory: a large set is drawn batch by batch through one small buffer.
void FillPointArrays(const TNuSet& set, std::size_t first, std::size_t count, TPointArrays& arrays);

// A set of more points than this keeps no converted copy of its own making:
// the copy costs 24 bytes a point beside the set's own 68, and converting a
// batch just before it is drawn costs little next to drawing it. Arrays
// built off the window's thread and adopted are kept whatever the size.
inline constexpr std::size_t kLargestCachedPointSet = std::size_t{1} << 20;

class TPointSetArrayCache {
public:
    // The arrays of the set, rebuilt when the set's size or a sample of its
    // points differs from what the cached arrays were built from. The owner of
    // a set that changes in place says so with Invalidate; the sample check is
    // only a safety net.
    const TPointArrays& Get(const TNuSet& set);
    // The arrays cached for the set if they still match it, else null; builds nothing.
    const TPointArrays* Find(const TNuSet& set);
    // Takes arrays built from the set elsewhere (BuildPointArrays on the
    // thread that computed it) as its cached ones, whatever its size, so that
    // the window's thread only draws them.
    void Adopt(const TNuSet& set, TPointArrays arrays);
    void Invalidate() { m_entries.clear(); }
    // Entries not asked for since the previous call are dropped.
    void EndFrame();
    std::size_t Builds() const { return m_builds; }

private:
    struct TEntry {
        const TNuSet* Set = nullptr;
        std::vector<TNuR> Fingerprint;
        TPointArrays Arrays;
        bool Used = false;
    };
    TEntry* EntryOf(const TNuSet& set);

    std::deque<TEntry> m_entries;  // references stay valid while entries are added
    std::size_t m_builds = 0;
};
