#include "render/DensitySplatQueue.h"

#include <cassert>

namespace {

// Rows per band as a power of two, so that a row's band is a shift: the
// smallest that leaves at most kMaxBands bands.
int RowShiftFor(int height)
{
    int shift = 0;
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
    return std::uint64_t(histogram.Width()) * std::uint64_t(histogram.Height()) < (std::uint64_t{1} << 32);
}

TSplatQueue::TSplatQueue(TDensityBands& bands)
    : m_bands(bands),
      m_width(bands.m_histogram.Width()),
      m_height(bands.m_histogram.Height()),
      m_entries(bands.m_locks.size() * kQueueLength),
      m_counts(bands.m_locks.size(), 0)
{
}

bool TSplatQueue::SplatCorners(const TSplatFootprint& f)
{
    bool landed = false;
    for (int corner = 0; corner < 4; ++corner) {
        const int x = f.X0 + (corner & 1), y = f.Y0 + (corner >> 1);
        if (f.Weight(corner) == 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
            continue;
        const auto a = static_cast<std::uint16_t>((corner & 1) ? f.Qx : 256 - f.Qx);
        const auto b = static_cast<std::uint16_t>((corner & 2) ? f.Qy : 256 - f.Qy);
        Push(y >> m_bands.m_rowShift, {Index(x, y), a, static_cast<std::uint16_t>(b | kOnePixel)});
        landed = true;
    }
    return landed;
}

void TSplatQueue::FlushBand(int band)
{
    std::uint32_t& count = m_counts[static_cast<std::size_t>(band)];
    const TEntry* entries = &m_entries[static_cast<std::size_t>(band) * kQueueLength];
    std::uint64_t* bins = m_bands.m_histogram.m_bins.data();
    const std::size_t W = static_cast<std::size_t>(m_width);
    const std::lock_guard lock(m_bands.m_locks[static_cast<std::size_t>(band)].Mutex);
    for (std::uint32_t k = 0; k < count; ++k) {
        const TEntry e = entries[k];
        std::uint64_t* bin = bins + e.Index;
        if (e.B & kOnePixel) {
            bin[0] += std::uint64_t{e.A} * (e.B & ~kOnePixel);
            continue;
        }
        const std::uint64_t qx = e.A, qy = e.B;
        bin[0] += (256 - qx) * (256 - qy);
        bin[1] += qx * (256 - qy);
        bin[W] += (256 - qx) * qy;
        bin[W + 1] += qx * qy;
    }
    count = 0;
}

void TSplatQueue::Flush()
{
    for (int band = 0; band < static_cast<int>(m_counts.size()); ++band)
        if (m_counts[static_cast<std::size_t>(band)] > 0)
            FlushBand(band);
}
