/*
 * Gets each thread's queued splats into the shared histogram. TDensityBands picks a power-of-two
 * band height and one lock per band. TSplatQueue keeps a fixed slice of kQueueLength entries per
 * band, which Push fills. FlushBand adds a slice to the bins under its band's lock and empties it.
 * Queued splats are not in the bins until flushed, so Flush must run before the histogram is read.
 */
#include "render/DensitySplatQueue.h"

#include <cassert>

namespace {

// Rows per band as a power of two, so that a row's band is a shift: the
// smallest that leaves at most kMaxBands bands.
int RowShiftFor(int height)
{
    int shift = 0;
    // Example: for height 1080, 1079 >> 4 = 67 is too many, but 1079 >> 5 = 33, so the shift is 5,
    // giving 34 bands of 32 rows.
    while (((height - 1) >> shift) >= TDensityBands::kMaxBands)
        ++shift;
    return shift;
}

}  // namespace

TDensityBands::TDensityBands(TDensityHistogram& histogram)
    : m_histogram(histogram),
      m_rowShift(RowShiftFor(histogram.Height())),
      m_locks(static_cast<std::size_t>(((histogram.Height() - 1) >> m_rowShift) + 1))
{
    assert(Fits(histogram));
}

bool TDensityBands::Fits(const TDensityHistogram& histogram)
{
    // Below 2³² pixels, every bin index y · width + x fits an entry's 32-bit Index.
    return std::uint64_t(histogram.Width()) * std::uint64_t(histogram.Height()) < (std::uint64_t{1} << 32);
}

TSplatQueue::TSplatQueue(TDensityBands& bands)
    : m_bands(bands),
      m_width(bands.m_histogram.Width()),
      m_height(bands.m_histogram.Height()),
      m_entries(bands.m_locks.size() * kQueueLength),
      m_speedLevels(bands.m_histogram.HasSpeeds() ? m_entries.size() : 0),
      m_counts(bands.m_locks.size(), 0)
{
}

template <bool WithSpeed>
bool TSplatQueue::QueueCorners(const TSplatFootprint& f, std::uint32_t speedLevel)
{
    bool landed = false;
    for (int corner = 0; corner < 4; ++corner) {
        const int x = f.X0 + (corner & 1), y = f.Y0 + (corner >> 1);
        if (f.Weight(corner) == 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
            continue;
        // Each corner becomes a one-pixel entry. Its x and y factors are at most 256, below the
        // flag bit, so A · B equals f.Weight(corner). It goes to the band of its own row, so a
        // footprint across a band edge is split between two bands.
        const auto a = static_cast<std::uint16_t>((corner & 1) ? f.Qx : 256 - f.Qx);
        const auto b = static_cast<std::uint16_t>((corner & 2) ? f.Qy : 256 - f.Qy);
        Push<WithSpeed>(y >> m_bands.m_rowShift, {Index(x, y), a, static_cast<std::uint16_t>(b | kOnePixel)},
                        speedLevel);
        landed = true;
    }
    return landed;
}

template bool TSplatQueue::QueueCorners<false>(const TSplatFootprint&, std::uint32_t);
template bool TSplatQueue::QueueCorners<true>(const TSplatFootprint&, std::uint32_t);

void TSplatQueue::FlushBand(int band)
{
    std::uint32_t& count = m_counts[static_cast<std::size_t>(band)];
    const TEntry* entries = &m_entries[static_cast<std::size_t>(band) * kQueueLength];
    std::uint64_t* bins = m_bands.m_histogram.m_bins.data();
    const std::size_t W = static_cast<std::size_t>(m_width);
    std::uint64_t* speedSums = m_bands.m_histogram.m_speedSums.data();
    // Speed levels sit at the same offset as the entries, so entry k's level is speedLevels[k].
    const std::uint16_t* speedLevels = m_speedLevels.empty() ? nullptr : &m_speedLevels[entries - m_entries.data()];
    // This one lock is enough because every entry touches only this band's rows: four-pixel
    // entries are queued only when both rows lie in one band.
    const std::lock_guard lock(m_bands.m_locks[static_cast<std::size_t>(band)].Mutex);
    // Each entry's weights w into the bins and, with speeds, w · level into the sums.
    const auto add = [&](std::size_t at, std::uint64_t weight, std::uint32_t k) {
        bins[at] += weight;
        if (speedLevels)
            speedSums[at] += weight * speedLevels[k];
    };
    for (std::uint32_t k = 0; k < count; ++k) {
        const TEntry e = entries[k];
        if (e.B & kOnePixel) {
            add(e.Index, std::uint64_t{e.A} * (e.B & ~kOnePixel), k);
            continue;
        }
        const std::uint64_t qx = e.A, qy = e.B;
        add(e.Index, (256 - qx) * (256 - qy), k);
        add(e.Index + 1, qx * (256 - qy), k);
        add(e.Index + W, (256 - qx) * qy, k);
        add(e.Index + W + 1, qx * qy, k);
    }
    // Emptying the slice lets Push refill it from its start.
    count = 0;
}

void TSplatQueue::Flush()
{
    for (int band = 0; band < static_cast<int>(m_counts.size()); ++band)
        if (m_counts[static_cast<std::size_t>(band)] > 0)
            FlushBand(band);
}
