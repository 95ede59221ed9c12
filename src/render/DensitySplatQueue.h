#pragma once

// Several threads adding points into one histogram with ordinary adds. The
// picture is cut into bands of rows, each with a lock of its own; a thread
// queues its splats band by band, and when a band's queue is full it adds
// that queue to the histogram under the band's lock. Two threads seldom
// flush the same band at the same moment, so they seldom wait; and the bins
// are integer sums, so they come out the same bits whatever the threads and
// the order the queues were flushed in.
//
//   TDensityBands bands(histogram);   // shared by the threads
//   TSplatQueue queue(bands);          // one per thread
//   queue.Splat(px, py);  …
//   queue.Flush();                     // before anyone reads the histogram
//
// Memory: a thread's queues hold at most kMaxBands × kQueueLength entries of
// 8 bytes (256 KB), and for a histogram with speed sums as many speed levels
// of 2 bytes, whatever the size of the picture.

#include <cstdint>
#include <mutex>
#include <vector>

#include "render/DensityRenderer.h"
#include "render/SplatFootprint.h"

class TDensityBands {
public:
    static constexpr int kMaxBands = 64;

    explicit TDensityBands(TDensityHistogram& histogram);

    // Queues address bins by 32-bit indices: pictures of fewer than 2³² pixels.
    static bool Fits(const TDensityHistogram& histogram);

private:
    friend class TSplatQueue;
    // One lock per cache line, so that taking one does not disturb the others.
    struct alignas(64) TBandLock {
        std::mutex Mutex;
    };

    TDensityHistogram& m_histogram;
    int m_rowShift = 0;  // a band is 2^m_rowShift rows
    std::vector<TBandLock> m_locks;
};

class TSplatQueue {
public:
    static constexpr std::uint32_t kQueueLength = 512;

    explicit TSplatQueue(TDensityBands& bands);

    // What TDensityHistogram::Splat does, later; true when any of it lands.
    bool Splat(double px, double py) { return Queue<false>(px, py, 0); }
    bool Splat(double px, double py, std::uint32_t speedLevel) { return Queue<true>(px, py, speedLevel); }
    // Adds every queued splat to the histogram.
    void Flush();

private:
    // Four pixels from (x0, y0) with offsets A = qx, B = qy, or, with kOnePixel
    // in B, the one pixel at Index with the weight A · (B without the flag).
    struct TEntry {
        std::uint32_t Index;
        std::uint16_t A, B;
    };
    static constexpr std::uint16_t kOnePixel = 0x8000;

    std::uint32_t Index(int x, int y) const
    {
        return static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(m_width) + static_cast<std::uint32_t>(x);
    }
    template <bool WithSpeed>
    bool Queue(double px, double py, std::uint32_t speedLevel)
    {
        TSplatFootprint f;
        if (!FootprintOf(px, py, m_width, m_height, f))
            return false;
        const int band = f.Y0 >> m_bands.m_rowShift;
        // The common case, four pixels in one band: one entry.
        if (f.WhollyInside(m_width, m_height) && ((f.Y0 + 1) >> m_bands.m_rowShift) == band) {
            Push<WithSpeed>(band, {Index(f.X0, f.Y0), static_cast<std::uint16_t>(f.Qx), static_cast<std::uint16_t>(f.Qy)},
                            speedLevel);
            return true;
        }
        return QueueCorners<WithSpeed>(f, speedLevel);
    }
    template <bool WithSpeed>
    void Push(int band, TEntry entry, std::uint32_t speedLevel)
    {
        std::uint32_t& count = m_counts[static_cast<std::size_t>(band)];
        const std::size_t at = static_cast<std::size_t>(band) * kQueueLength + count;
        m_entries[at] = entry;
        if constexpr (WithSpeed)
            m_speedLevels[at] = static_cast<std::uint16_t>(speedLevel);
        if (++count == kQueueLength)
            FlushBand(band);
    }
    // A footprint over an edge of the picture or of a band: pixel by pixel.
    template <bool WithSpeed>
    bool QueueCorners(const TSplatFootprint& footprint, std::uint32_t speedLevel);
    void FlushBand(int band);

    TDensityBands& m_bands;
    int m_width, m_height;
    std::vector<TEntry> m_entries;             // kQueueLength for each band
    std::vector<std::uint16_t> m_speedLevels;  // beside the entries; empty without speed sums
    std::vector<std::uint32_t> m_counts;
};
