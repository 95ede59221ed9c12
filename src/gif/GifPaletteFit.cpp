#include "gif/GifPaletteFit.h"

#include <algorithm>
#include <limits>

#include "gif/GifReduction.h"

namespace {

constexpr std::uint32_t kNoColor = 0xFFFFFFFF;  // keys have 24 bits

int KeyRed(std::uint32_t key) { return static_cast<int>(key >> 16); }
int KeyGreen(std::uint32_t key) { return static_cast<int>((key >> 8) & 0xFF); }
int KeyBlue(std::uint32_t key) { return static_cast<int>(key & 0xFF); }

// Counts colours in an open-addressing table (linear probing, grown at half
// full), so that a picture costs one probe per run of a colour.
class TColorCounter {
public:
    TColorCounter() : m_slots(1024, {kNoColor, 0}) {}

    void Add(std::uint32_t key, std::uint32_t count)
    {
        std::size_t at = Slot(key);
        while (m_slots[at].Key != key && m_slots[at].Key != kNoColor)
            at = (at + 1) & (m_slots.size() - 1);
        if (m_slots[at].Key == kNoColor) {
            m_slots[at] = {key, count};
            if (++m_used * 2 > m_slots.size())
                Grow();
            return;
        }
        m_slots[at].Count += count;
    }

    std::vector<TColorCount> ByKey() const
    {
        std::vector<TColorCount> colors;
        colors.reserve(m_used);
        for (const TColorCount& slot : m_slots)
            if (slot.Key != kNoColor)
                colors.push_back(slot);
        std::sort(colors.begin(), colors.end(), [](const TColorCount& a, const TColorCount& b) { return a.Key < b.Key; });
        return colors;
    }

private:
    std::size_t Slot(std::uint32_t key) const
    {
        // Fibonacci hashing: the top bits of key × 2^32/φ.
        return static_cast<std::size_t>((key * 0x9E3779B1u) >> (32 - m_bits));
    }

    void Grow()
    {
        std::vector<TColorCount> old(m_slots.size() * 2, {kNoColor, 0});
        old.swap(m_slots);
        ++m_bits;
        for (const TColorCount& slot : old)
            if (slot.Key != kNoColor) {
                std::size_t at = Slot(slot.Key);
                while (m_slots[at].Key != kNoColor)
                    at = (at + 1) & (m_slots.size() - 1);
                m_slots[at] = slot;
            }
    }

    std::vector<TColorCount> m_slots;
    int m_bits = 10;
    std::size_t m_used = 0;
};

// A cluster of colours: the integer sums of its pixels' channels and its pixel count.
struct TCluster {
    std::uint64_t Red = 0, Green = 0, Blue = 0, Count = 0;

    void Add(const TCluster& other)
    {
        Red += other.Red;
        Green += other.Green;
        Blue += other.Blue;
        Count += other.Count;
    }
};

// The merging costs O(clusters²): pictures with more colours than this start
// from cells of colour space (the low bits of each channel dropped) instead.
constexpr std::size_t kMaxStartClusters = 1024;

std::vector<TCluster> StartClusters(const std::vector<TColorCount>& histogram)
{
    // (cell, histogram index) pairs sorted by cell; at shift 0 a cell is the colour itself.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells(histogram.size());
    for (int shift = 0;; ++shift) {
        for (std::size_t i = 0; i < histogram.size(); ++i) {
            const std::uint32_t key = histogram[i].Key;
            const auto cell = static_cast<std::uint32_t>(((KeyRed(key) >> shift) << 16) |
                                                         ((KeyGreen(key) >> shift) << 8) | (KeyBlue(key) >> shift));
            cells[i] = {cell, static_cast<std::uint32_t>(i)};
        }
        if (shift > 0)
            std::sort(cells.begin(), cells.end());
        std::size_t distinct = 0;
        for (std::size_t i = 0; i < cells.size(); ++i)
            distinct += i == 0 || cells[i].first != cells[i - 1].first ? 1 : 0;
        if (distinct <= kMaxStartClusters || shift == 7)
            break;
    }
    std::vector<TCluster> clusters;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i == 0 || cells[i].first != cells[i - 1].first)
            clusters.emplace_back();
        const TColorCount& c = histogram[cells[i].second];
        clusters.back().Add({std::uint64_t{static_cast<std::uint32_t>(KeyRed(c.Key))} * c.Count,
                             std::uint64_t{static_cast<std::uint32_t>(KeyGreen(c.Key))} * c.Count,
                             std::uint64_t{static_cast<std::uint32_t>(KeyBlue(c.Key))} * c.Count, c.Count});
    }
    return clusters;
}

std::uint8_t RoundedMean(std::uint64_t sum, std::uint64_t count)
{
    return static_cast<std::uint8_t>((sum + count / 2) / count);
}

// The position of the first least value (n > 0). Four running minima let
// the comparisons of neighbouring values overlap instead of forming one chain.
std::size_t FirstLeast(const float* values, std::size_t n)
{
    float lanes[4] = {values[0], values[0], values[0], values[0]};
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4)
        for (std::size_t k = 0; k < 4; ++k)
            lanes[k] = values[j + k] < lanes[k] ? values[j + k] : lanes[k];
    float least = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
    for (; j < n; ++j)
        least = std::min(least, values[j]);
    return static_cast<std::size_t>(std::find(values, values + n, least) - values);
}

// Merges clusters pairwise, always the pair whose merge adds the least
// squared error (Ward's cost: na·nb / (na + nb) · |mean a − mean b|²). Each
// cluster keeps its cheapest partner. Ward's cost is reducible (a merged
// cluster is never cheaper to join than the cheaper of its two parts), so a
// cluster that was paired with one of the two keeps its old cost as a lower
// bound and looks for a new partner only when that bound is the least of all.
// Means and counts sit in flat arrays of floats, so the partner search is one
// tight loop; a merged-away cluster's place is taken by the last one. Ties go
// to the first position, so the result depends on nothing but the colours.
class TClusterMerger {
public:
    explicit TClusterMerger(std::vector<TCluster> clusters) : m_clusters(std::move(clusters))
    {
        const std::size_t n = m_clusters.size();
        for (std::vector<float>* v : {&m_red, &m_green, &m_blue, &m_count, &m_cost, &m_scratch})
            v->resize(n);
        m_partner.resize(n);
        m_stale.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            UpdateMean(i);
    }

    void MergeDownTo(std::size_t count)
    {
        if (m_clusters.size() <= count)
            return;
        for (std::size_t i = 0; i < m_clusters.size(); ++i)
            FindPartner(i);
        while (m_clusters.size() > count) {
            std::size_t best = FirstLeast(m_cost.data(), m_clusters.size());
            while (m_stale[best]) {
                FindPartner(best);
                best = FirstLeast(m_cost.data(), m_clusters.size());
            }
            const std::size_t partner = m_partner[best];
            const std::size_t keep = std::min(best, partner);
            const std::size_t drop = std::max(best, partner);
            m_clusters[keep].Add(m_clusters[drop]);
            UpdateMean(keep);
            const std::size_t last = m_clusters.size() - 1;
            MoveLastTo(drop);
            for (std::size_t i = 0; i < m_clusters.size(); ++i) {
                std::uint32_t& paired = m_partner[i];
                if (paired == keep || paired == drop)
                    m_stale[i] = 1;
                else if (paired == last)
                    paired = static_cast<std::uint32_t>(drop);
            }
            FindPartner(keep);
        }
    }

    TPaletteEntries Means() const
    {
        TPaletteEntries entries;
        entries.reserve(m_clusters.size());
        for (const TCluster& c : m_clusters)
            entries.push_back({RoundedMean(c.Red, c.Count), RoundedMean(c.Green, c.Count), RoundedMean(c.Blue, c.Count), 0});
        return entries;
    }

private:
    void UpdateMean(std::size_t i)
    {
        const TCluster& c = m_clusters[i];
        const double n = static_cast<double>(c.Count);
        m_red[i] = static_cast<float>(static_cast<double>(c.Red) / n);
        m_green[i] = static_cast<float>(static_cast<double>(c.Green) / n);
        m_blue[i] = static_cast<float>(static_cast<double>(c.Blue) / n);
        m_count[i] = static_cast<float>(n);
    }

    void FindPartner(std::size_t i)
    {
        const std::size_t n = m_clusters.size();
        const float red = m_red[i], green = m_green[i], blue = m_blue[i], count = m_count[i];
        for (std::size_t j = 0; j < n; ++j) {
            const float dr = m_red[j] - red, dg = m_green[j] - green, db = m_blue[j] - blue;
            m_scratch[j] = count * m_count[j] / (count + m_count[j]) * (dr * dr + dg * dg + db * db);
        }
        m_scratch[i] = std::numeric_limits<float>::infinity();
        m_partner[i] = static_cast<std::uint32_t>(FirstLeast(m_scratch.data(), n));
        m_cost[i] = m_scratch[m_partner[i]];
        m_stale[i] = 0;
    }

    // The last cluster takes position i; the arrays shrink by one.
    void MoveLastTo(std::size_t i)
    {
        const std::size_t last = m_clusters.size() - 1;
        m_clusters[i] = m_clusters[last];
        m_clusters.pop_back();
        for (std::vector<float>* v : {&m_red, &m_green, &m_blue, &m_count, &m_cost}) {
            (*v)[i] = (*v)[last];
            v->pop_back();
        }
        m_partner[i] = m_partner[last];
        m_partner.pop_back();
        m_stale[i] = m_stale[last];
        m_stale.pop_back();
    }

    std::vector<TCluster> m_clusters;
    std::vector<float> m_red, m_green, m_blue, m_count;
    std::vector<std::uint32_t> m_partner;
    std::vector<float> m_cost;
    std::vector<float> m_scratch;
    std::vector<std::uint8_t> m_stale;  // the cost is a lower bound; the partner is unknown
};

}  // namespace

std::vector<TColorCount> ColorHistogram(const TDIBReader& reader)
{
    TColorCounter counter;
    for (int y = 0; y < reader.Height(); ++y) {
        const std::uint8_t* p = reader.ScanLine(y);
        std::uint32_t run = kNoColor;
        std::uint32_t length = 0;
        for (int x = 0; x < reader.Width(); ++x, p += 3) {
            const std::uint32_t key = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            if (key == run) {
                ++length;
                continue;
            }
            if (length > 0)
                counter.Add(run, length);
            run = key;
            length = 1;
        }
        if (length > 0)
            counter.Add(run, length);
    }
    return counter.ByKey();
}

TPaletteEntries MergedPalette(const std::vector<TColorCount>& histogram, int count)
{
    if (count <= 0)
        return {};
    TClusterMerger merger(StartClusters(histogram));
    merger.MergeDownTo(static_cast<std::size_t>(count));
    return merger.Means();
}

TPaletteEntries RefinePalette(const std::vector<TColorCount>& histogram, TPaletteEntries entries, int fixedEntries,
                              int passes)
{
    // Lloyd's iteration of k-means: each colour goes to its nearest entry (the
    // mapper's own choice, lowest index on a tie), then each entry past the
    // fixed ones moves to the rounded mean of its colours. An entry nobody
    // chose (black padding, a duplicate) is moved onto the colour that costs
    // most (pixels × squared distance), so no entry is wasted. Integer sums
    // and a fixed order make it deterministic.
    struct Sum {
        std::uint64_t Red = 0, Green = 0, Blue = 0, Count = 0;
    };
    struct Cost {
        std::uint64_t Error;
        std::uint32_t Key;
    };
    std::vector<Sum> sums(entries.size());
    std::vector<Cost> costs;
    for (int pass = 0; pass < passes; ++pass) {
        TSlowColorLookup lookup(MakePaletteHandle(entries));
        std::fill(sums.begin(), sums.end(), Sum{});
        costs.clear();
        for (const TColorCount& c : histogram) {
            const int red = KeyRed(c.Key), green = KeyGreen(c.Key), blue = KeyBlue(c.Key);
            int r = red, g = green, b = blue;
            Sum& s = sums[static_cast<std::size_t>(lookup.NearestIndex(r, g, b))];
            s.Red += std::uint64_t{static_cast<std::uint32_t>(red)} * c.Count;
            s.Green += std::uint64_t{static_cast<std::uint32_t>(green)} * c.Count;
            s.Blue += std::uint64_t{static_cast<std::uint32_t>(blue)} * c.Count;
            s.Count += c.Count;
            const auto distance = static_cast<std::uint64_t>((r - red) * (r - red) + (g - green) * (g - green) +
                                                             (b - blue) * (b - blue));
            if (distance > 0)
                costs.push_back({distance * c.Count, c.Key});
        }
        std::size_t unused = 0;
        for (std::size_t i = static_cast<std::size_t>(fixedEntries); i < entries.size(); ++i)
            unused += sums[i].Count == 0 ? 1 : 0;
        const std::size_t seeds = std::min(unused, costs.size());
        std::partial_sort(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(seeds), costs.end(),
                          [](const Cost& a, const Cost& b) { return a.Error != b.Error ? a.Error > b.Error : a.Key < b.Key; });
        std::size_t seed = 0;
        bool moved = false;
        for (std::size_t i = static_cast<std::size_t>(fixedEntries); i < entries.size() && seed < seeds; ++i)
            if (sums[i].Count == 0) {
                const std::uint32_t key = costs[seed++].Key;
                entries[i] = {static_cast<std::uint8_t>(KeyRed(key)), static_cast<std::uint8_t>(KeyGreen(key)),
                              static_cast<std::uint8_t>(KeyBlue(key)), entries[i].peFlags};
                moved = true;
            }
        for (std::size_t i = static_cast<std::size_t>(fixedEntries); i < entries.size(); ++i) {
            const Sum& s = sums[i];
            if (s.Count == 0)
                continue;
            const TPaletteEntry mean{RoundedMean(s.Red, s.Count), RoundedMean(s.Green, s.Count),
                                     RoundedMean(s.Blue, s.Count), entries[i].peFlags};
            moved = moved || !(mean == entries[i]);
            entries[i] = mean;
        }
        if (!moved)
            break;
    }
    return entries;
}

TPaletteEntries FittedPalette(const std::vector<TColorCount>& histogram, TPaletteEntries fixed, int count,
                              int passes)
{
    const int fixedEntries = static_cast<int>(fixed.size());
    TPaletteEntries entries = std::move(fixed);
    const TPaletteEntries merged = MergedPalette(histogram, count);
    entries.insert(entries.end(), merged.begin(), merged.end());
    entries.resize(static_cast<std::size_t>(fixedEntries + std::max(count, 0)), TPaletteEntry{0, 0, 0, 0});
    return RefinePalette(histogram, std::move(entries), fixedEntries, passes);
}
