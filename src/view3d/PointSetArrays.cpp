/*
 * Converts point sets into float vertex and colour arrays and caches one entry per set, keyed by
 * the set's address. Each entry is checked against a fingerprint of the set's size and up to 16
 * sampled points. Get and Find mark an entry used, and EndFrame drops every entry not marked since
 * the last call. Adopt stores arrays built elsewhere under the same rules.
 */
#include "view3d/PointSetArrays.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "view3d/SceneMath.h"

namespace {
// A component past the end of a short vector reads as 0.
TNuR ComponentOr0(std::span<const TNuR> v, std::size_t i) { return i < v.size() ? v[i] : 0; }

bool SameReals(const std::vector<TNuR>& a, const std::vector<TNuR>& b)
{
    // NaN is taken as equal to NaN, so a set holding NaNs still matches its own fingerprint;
    // fingerprints of different lengths never match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](TNuR x, TNuR y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}
}  // namespace

TPointArrays BuildPointArrays(const TNuSet& set)
{
    TPointArrays arrays;
    FillPointArrays(set, 0, set.Vectors.size(), arrays);
    return arrays;
}

void FillPointArrays(const TNuSet& set, std::size_t first, std::size_t count, TPointArrays& arrays)
{
    arrays.Count = count;
    arrays.Vertices.resize(count * 3);
    arrays.Colors.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const TNuR> v = set.Vectors[first + i];
        // Rounded to double first, as glVertex3d would receive them.
        for (std::size_t k = 0; k < 3; ++k)
            arrays.Vertices[3 * i + k] = static_cast<float>(static_cast<double>(ComponentOr0(v, k)));
        // A vector without a fourth component is coloured 0, so all three channels are 0.
        const TColor color = v.size() > 3 ? PointColor(v[3]) : 0;
        arrays.Colors[3 * i] = RedOf(color) / 255.0f;
        arrays.Colors[3 * i + 1] = GreenOf(color) / 255.0f;
        arrays.Colors[3 * i + 2] = BlueOf(color) / 255.0f;
    }
}

std::vector<TNuR> PointSetFingerprint(const TNuSet& set)
{
    constexpr std::size_t kSamples = 16;
    const std::size_t n = set.Vectors.size();
    std::vector<TNuR> print{static_cast<TNuR>(n)};
    if (n == 0)
        return print;
    const std::size_t samples = std::min(n, kSamples);
    for (std::size_t s = 0; s < samples; ++s) {
        // Samples are spread evenly and include the first and last point: with n = 100 and 16
        // samples, s = 1 gives index 99/15 = 6 and s = 15 gives 99.
        const std::size_t index = samples == 1 ? 0 : s * (n - 1) / (samples - 1);
        const std::span<const TNuR> v = set.Vectors[index];
        print.push_back(static_cast<TNuR>(v.size()));
        // Each sample records its vector's size and then at most its first four components.
        print.insert(print.end(), v.begin(), v.begin() + std::min<std::size_t>(v.size(), 4));
    }
    return print;
}

TPointSetArrayCache::TEntry* TPointSetArrayCache::EntryOf(const TNuSet& set)
{
    // Linear search by address: a different set object with equal content gets an entry of its
    // own.
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&set](const TEntry& e) { return e.Set == &set; });
    return entry == m_entries.end() ? nullptr : &*entry;
}

const TPointArrays& TPointSetArrayCache::Get(const TNuSet& set)
{
    if (const TPointArrays* cached = Find(set))
        return *cached;
    TPointArrays arrays = BuildPointArrays(set);
    ++m_builds;
    Adopt(set, std::move(arrays));
    // Adopt has just created or refreshed the entry, and the deque keeps the returned reference
    // valid while later entries are added.
    return EntryOf(set)->Arrays;
}

const TPointArrays* TPointSetArrayCache::Find(const TNuSet& set)
{
    TEntry* entry = EntryOf(set);
    // A stale entry is left in place; Get then rebuilds, and Adopt overwrites that same entry.
    if (!entry || !SameReals(entry->Fingerprint, PointSetFingerprint(set)))
        return nullptr;
    entry->Used = true;
    return &entry->Arrays;
}

void TPointSetArrayCache::Adopt(const TNuSet& set, TPointArrays arrays)
{
    // The arrays must cover the whole set, not just a batch from FillPointArrays.
    assert(arrays.Count == set.Vectors.size());
    TEntry* entry = EntryOf(set);
    if (!entry)
        entry = &m_entries.emplace_back();
    entry->Set = &set;
    entry->Fingerprint = PointSetFingerprint(set);
    entry->Arrays = std::move(arrays);
    entry->Used = true;
}

void TPointSetArrayCache::EndFrame()
{
    // Mark and sweep: unmarked entries go, and the survivors are unmarked so the next frame must
    // ask for them again.
    std::erase_if(m_entries, [](const TEntry& e) { return !e.Used; });
    for (TEntry& e : m_entries)
        e.Used = false;
}
