// Frames reduced and compressed on worker threads: the same file as on one
// thread, frames in order, at most threads + 2 frames in flight, and an error
// of one frame reported once without leaving a gap.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "GifTestSupport.h"
#include "gif/GifExtensions.h"
#include "gif/GifParallelEncoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The recorded pictures, then noisy ones (the slowest to reduce), so that the
// workers finish out of order.
std::vector<std::unique_ptr<TBitmap>> Pictures()
{
    // Three recorded pictures come first, then five noisy clones are inserted at 2 * k modulo the
    // current size: k = 0 to 4 gives positions 0, 2, 4, 0 and 1. That leaves eight pictures, which
    // the failure test relies on because it indexes 0 to 7.
    std::vector<std::unique_ptr<TBitmap>> pictures;
    for (const char* file : {"frame000.png", "frame020.png", "frame040.png"})
        pictures.push_back(LoadPngBitmap(TestDataFile(file)));
    // The fixed seed gives the same noise on every run, so the expected file is the same from run
    // to run.
    std::mt19937 random(7);
    for (int k = 0; k < 5; ++k) {
        auto bitmap = pictures[0]->Clone();
        // Only every (8 + 4k)-th row is overwritten, across Width() * 4 bytes of its scan line.
        // The shift by 24 keeps the top 8 bits of each 32-bit draw.
        for (int y = 0; y < bitmap->Height(); y += 8 + 4 * k)
            for (int x = 0; x < bitmap->Width() * 4; ++x)
                bitmap->ScanLine(y)[x] = static_cast<std::uint8_t>(random() >> 24);
        pictures.insert(pictures.begin() + 2 * k % static_cast<long>(pictures.size()), std::move(bitmap));
    }
    return pictures;
}

// Serves as the encoder's per-frame callback and also builds the single-threaded reference. Frame
// i gets delay 3 + i, so the delay read back shows where each frame ended up, and only frame 0
// gets the loop extension.
void AddExtensions(TGIFFrame& frame, int index)
{
    if (index == 0)
        TGIFAppExtNSLoop::Create(frame).LoopCount = 0;
    TGIFGraphicControlExtension::Create(frame).SetDelayTime(3 + index);
}

TEST(GifParallelEncoder, AnyNumberOfThreadsWritesTheBytesOfOneThreadWithoutWorkers)
{
    const auto pictures = Pictures();
    // Both palette refinement settings must give identical bytes whether the frames are encoded by
    // the plain image or by the encoder.
    for (int refinement : {0, 2}) {
        SCOPED_TRACE(refinement);
        TGIFImage plain;
        plain.PaletteRefinement = refinement;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // Each frame of the reference gets its own clone, just as each Append below does.
            auto copy = pictures[i]->Clone();
            AddExtensions(*plain.AppendFrame(*copy), static_cast<int>(i));
        }
        const Bytes expected = Save(plain);
        // The thread counts cover a single worker, fewer workers than frames, and the platform
        // default.
        for (int threads : {1, 3, TGIFParallelEncoder::DefaultThreads()}) {
            SCOPED_TRACE(threads);
            TGIFImage image;
            image.PaletteRefinement = refinement;
            TGIFParallelEncoder encoder(image, threads, AddExtensions);
            for (const auto& picture : pictures)
                encoder.Append(picture->Clone());
            // Finish has to come before the frame count is checked, because frames still held by
            // workers are only in the image once it returns.
            encoder.Finish();
            ASSERT_EQ(image.Frames.Count(), static_cast<int>(pictures.size()));
            // Frames that come from the encoder stay packed, yet they must still save byte for
            // byte like the unpacked reference.
            EXPECT_TRUE(image.Frames[1].IndexDataPacked());
            EXPECT_EQ(Save(image), expected);
        }
    }
}

// Waits for a condition, giving up after ten seconds.
template <class Condition>
bool WaitFor(Condition condition)
{
    // The ten-second deadline turns a hang into a failed expectation instead of a test that never
    // ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(GifParallelEncoder, NoMoreThanThreadsPlusTwoFramesAreInFlight)
{
    const auto pictures = Pictures();
    TGIFImage image;
    TGIFParallelEncoder encoder(image, 2, AddExtensions);
    // With two threads the limit is 2 + 2 = 4.
    ASSERT_EQ(encoder.FrameLimit(), 4);
    // The workers wait at a gate, so the frames handed in pile up.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Every worker blocks here until open is set, so no frame can finish and the frames handed in
    // pile up.
    encoder.OnFrameStart = [&](int) {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
    };
    const int total = 12;
    // Append runs on its own thread because the test expects it to block once FrameLimit frames
    // are in flight. Called on this thread, it would never return to open the gate.
    std::thread producer([&] {
        for (int i = 0; i < total; ++i)
            encoder.Append(pictures[static_cast<std::size_t>(i) % pictures.size()]->Clone());
    });
    EXPECT_TRUE(WaitFor([&] { return encoder.PeakFramesInFlight() == encoder.FrameLimit(); }));
    {
        // open is set under the mutex before notify_all, so a worker whose predicate sees false is
        // already waiting and cannot miss the wake-up.
        const std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    producer.join();
    encoder.Finish();
    // The peak stays at the limit after all twelve frames, so the limit was reached but never
    // passed.
    EXPECT_EQ(encoder.PeakFramesInFlight(), encoder.FrameLimit());
    ASSERT_EQ(image.Frames.Count(), total);
    // Frame i was appended i-th, so its delay must be 3 + i whatever order the workers finished
    // in.
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(image.Frames[i].ControlBlock()->DelayTime(), 3 + i) << "frame " << i << " out of order";
}

TEST(GifParallelEncoder, AFailedFrameIsReportedOnceAndEndsTheImageBeforeIt)
{
    const auto pictures = Pictures();
    TGIFImage image;
    TGIFParallelEncoder encoder(image, 3, AddExtensions);
    // Only the third frame throws, and it throws inside a worker.
    encoder.OnFrameStart = [](int index) {
        if (index == 2)
            throw std::runtime_error("frame 2 failed");
    };
    int raised = 0;
    // The error may come out of any later Append or out of Finish, so both places are counted. The
    // sum must be exactly one.
    for (int i = 0; i < 8; ++i) {
        try {
            encoder.Append(pictures[static_cast<std::size_t>(i)]->Clone());
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "frame 2 failed");
            ++raised;
        }
    }
    try {
        encoder.Finish();
    } catch (const std::runtime_error&) {
        ++raised;
    }
    EXPECT_EQ(raised, 1);
    // Once the error has been reported, a second Finish raises nothing.
    EXPECT_NO_THROW(encoder.Finish());
    // Frames 0 and 1 are kept, and frame 1's delay is 3 + 1. Nothing after the failed frame is
    // added, even frames that were already encoded.
    ASSERT_EQ(image.Frames.Count(), 2);
    EXPECT_EQ(image.Frames[1].ControlBlock()->DelayTime(), 4);
}

}  // namespace
