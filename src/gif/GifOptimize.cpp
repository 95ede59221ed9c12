// Optional clean-up of an image: sorted tables, merged and cropped frames.
// Nothing in saving calls it.

#include "gif/GifExtensions.h"
#include "gif/GifModel.h"
#include "gif/GifMessages.h"

using namespace GifMessages;

namespace {

struct TRect {
    int Left, Top, Right, Bottom;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

TRect BoundsOf(const TGIFFrame& f)
{
    return {f.ImageLeft(), f.ImageTop(), f.ImageLeft() + f.ImageWidth(), f.ImageTop() + f.ImageHeight()};
}

TRect Intersect(const TRect& a, const TRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

bool HasDisposal(const TGIFFrame& f, int a, int b)
{
    return f.ControlBlock() && (f.ControlBlock()->DisposalMethod() == a || f.ControlBlock()->DisposalMethod() == b);
}

// Frees the frame when nothing is left of it.
void FreeIfVoid(TGIFFrame& frame)
{
    if (frame.IsEmpty() && frame.ExtensionBlocks.Count() == 0)
        frame.Free();
}

}  // namespace

bool TGIFFrame::CropToContent()
{
    // Returns false only when the frame is empty or not transparent; in every other case it
    // changes the frame and returns true.
    if (IsEmpty() || !IsTransparent())
        return false;
    // Packed frames are decoded first, so m_indexData holds width × height indices in row-major
    // order.
    UnpackedIndices();
    const int t = m_controlBlock->TransparentColorIndex();
    const int width = ImageWidth(), height = ImageHeight();
    // These start values mean nothing has been found yet. right stays −1 when every pixel is
    // transparent.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (m_indexData[static_cast<std::size_t>(y) * width + x] != t) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) {
        const int frames = m_image->Frames.Count();
        // A fully transparent frame that is the only frame, or that still has a nonzero delay, is
        // kept as one transparent pixel. A zero-delay frame among others is emptied instead.
        if ((frames > 1 && m_controlBlock->DelayTime() != 0) || frames == 1) {
            SetBounds(0, 0, 1, 1);
            m_indexData[0] = static_cast<std::uint8_t>(t);
        } else {
            Clear();
        }
        return true;
    }
    std::vector<std::uint8_t> cropped;
    // The bounds are inclusive. Opaque pixels in columns 2..4 and rows 3..6 of a frame at (5, 5)
    // give a 3×4 frame at (7, 8), so the visible pixels stay in place on screen.
    const int newWidth = right - left + 1, newHeight = bottom - top + 1;
    cropped.reserve(static_cast<std::size_t>(newWidth) * newHeight);
    for (int y = top; y <= bottom; ++y) {
        const auto* row = m_indexData.data() + static_cast<std::size_t>(y) * width;
        cropped.insert(cropped.end(), row + left, row + right + 1);
    }
    m_descriptor.Left = static_cast<std::uint16_t>(m_descriptor.Left + left);
    m_descriptor.Top = static_cast<std::uint16_t>(m_descriptor.Top + top);
    m_descriptor.Width = static_cast<std::uint16_t>(newWidth);
    m_descriptor.Height = static_cast<std::uint16_t>(newHeight);
    m_indexData = std::move(cropped);
    m_hasData = true;
    // The cached bitmap and mask were built from the old indices and size, so they are dropped.
    FreeBitmapAndMask();
    return true;
}

// Turns pixels of this frame transparent where they repeat the previous frame's colour at the same
// screen position, so the previous frame shows through.
void TGIFFrame::MergeWith(TGIFFrame& previous)
{
    // With disposal 2 or 3 the previous frame's pixels do not stay on screen, so nothing of them
    // can show through.
    if (IsEmpty() || previous.IsEmpty() || HasDisposal(previous, 2, 3))
        return;
    UnpackedIndices();
    previous.UnpackedIndices();
    const TRect overlap = Intersect(BoundsOf(*this), BoundsOf(previous));
    if (overlap.Empty())
        return;
    TGIFColorMap& table = EffectiveTable();
    TGIFColorMap& previousTable = previous.EffectiveTable();
    const bool wasTransparent = IsTransparent();
    // d is the index written over repeated pixels. An opaque frame goes on only if its table has 1
    // to 255 colours, which leaves room to append one more colour.
    int d = -1;
    if (wasTransparent)
        d = m_controlBlock->TransparentColorIndex();
    else if (table.ColorCount() < 1 || table.ColorCount() > 255)
        return;
    const bool previousTransparent = previous.IsTransparent();
    const int previousT = previousTransparent ? previous.ControlBlock()->TransparentColorIndex() : -1;
    bool found = false;
    for (int y = overlap.Top; y < overlap.Bottom; ++y)
        for (int x = overlap.Left; x < overlap.Right; ++x) {
            // The overlap is in screen coordinates. Each frame subtracts its own offset to index
            // its own data.
            std::uint8_t& pixel = m_indexData[static_cast<std::size_t>(y - ImageTop()) * ImageWidth() + (x - ImageLeft())];
            const int old = previous.m_indexData[static_cast<std::size_t>(y - previous.ImageTop()) * previous.ImageWidth() +
                                                 (x - previous.ImageLeft())];
            // Pixels that are already transparent here are left as they are. Where the previous
            // frame is transparent, the screen shows something other than its pixel, so no match
            // is assumed.
            if ((d >= 0 && pixel == d) || (previousTransparent && old == previousT))
                continue;
            // When both frames share one table, colours match by index. Otherwise they match by
            // table entry, and an out-of-range index never matches.
            const bool same = (&table == &previousTable && pixel == old) ||
                              (pixel < table.ColorCount() && old < previousTable.ColorCount() &&
                               table.Entries()[pixel] == previousTable.Entries()[static_cast<std::size_t>(old)]);
            if (!same)
                continue;
            // This branch is reached only while the frame is opaque and no index has been chosen
            // yet. After it, d ≥ 0 and later repeats reuse that index.
            if (d < 0) {
                // The first repeated pixel picks the see-through index.
                d = -1;
                // A frame using the global table takes the transparent index of another frame on
                // the global table, so the shared table does not grow once per frame.
                if (LocalTable.ColorCount() == 0)
                    for (int i = 0; i < m_image->Frames.Count() && d < 0; ++i) {
                        TGIFFrame& other = m_image->Frames[i];
                        if (&other != this && other.IsTransparent() && other.LocalTable.ColorCount() == 0)
                            d = other.ControlBlock()->TransparentColorIndex();
                    }
                if (d < 0)
                    d = table.AppendColor(kDefaultTransparentColor);
                found = true;
            }
            pixel = static_cast<std::uint8_t>(d);
        }
    // found is set only for a frame that started opaque, because a transparent frame already
    // carries its index. A control block is created if the frame has none.
    if (found) {
        TGIFGraphicControlExtension* block = m_controlBlock ? m_controlBlock : &TGIFGraphicControlExtension::Create(*this);
        block->SetTransparentColorFlag(true);
        block->SetTransparentColorIndex(d);
    }
    FreeBitmapAndMask();
}

// The stages chosen in options run in a fixed order: sort tables, clean up flags and disposal,
// merge repeated pixels, strip extensions, crop, then free control blocks that do nothing.
// Playback is held for the whole run.
void TGIFImage::OptimizeImage(TGIFOptimizeOptions options)
{
    if (Empty())
        return;
    SuspendPlayback();
    StopPlayback();
    Progress(this, TProgressStage::psStarting, 0, false, sProgressOptimizing);
    int handled = 0;
    const int total = std::max(1, Frames.Count());
    // All stages share one counter, so the percentage is capped at 100. With 4 frames, the colour
    // stage reaches 100 and the merge stage's 3 further calls stay at 100. total is at least 1, so
    // the division never divides by zero.
    auto progress = [&] { Progress(this, TProgressStage::psRunning, std::min(100, ++handled * 100 / total), false, sProgressOptimizing); };
    try {
        if (options & optColorTables) {
            if (LogicalScreen.GlobalTable.ColorCount() > 0)
                LogicalScreen.GlobalTable.SortByUsage();
            for (int i = 0; i < Frames.Count(); ++i) {
                if (Frames[i].LocalTable.ColorCount() > 0)
                    Frames[i].LocalTable.SortByUsage();
                progress();
            }
        }
        if (options & optCleanup) {
            for (int i = 0; i < Frames.Count(); ++i) {
                TGIFFrame& f = Frames[i];
                if (!f.IsTransparent() || f.IsEmpty())
                    continue;
                // A transparent index that no pixel uses is switched off.
                const int t = f.ControlBlock()->TransparentColorIndex();
                if (std::find(f.IndexData(), f.IndexData() + f.IndexDataSize(), t) == f.IndexData() + f.IndexDataSize())
                    f.ControlBlock()->SetTransparentColorFlag(false);
            }
            for (int i = 0; i + 1 < Frames.Count(); ++i) {
                TGIFFrame& f = Frames[i];
                TGIFFrame& next = Frames[i + 1];
                if (!HasDisposal(f, 2, 3) || next.IsTransparent())
                    continue;
                const TRect inner = Intersect(BoundsOf(f), BoundsOf(next));
                if (!inner.Empty() && inner == BoundsOf(next))
                    f.ControlBlock()->SetDisposalMethod(0);
            }
        }
        if (options & optMerge) {
            // Frames merge from the last backwards. Each frame is then compared with a predecessor
            // that has not yet gained transparent pixels, which would be skipped as see-through
            // and hide matches.
            for (int b = Frames.Count() - 1; b >= 1; --b) {
                int p = b - 1;
                // Frames with disposal 3 are restored away after they show, so the comparison
                // skips back past them, stopping at frame 0.
                while (p > 0 && Frames[p].ControlBlock() && Frames[p].ControlBlock()->DisposalMethod() == 3)
                    --p;
                Frames[b].MergeWith(Frames[p]);
                progress();
            }
        }
        if (options & optCleanup) {
            for (int i = Frames.Count() - 1; i >= 0; --i) {
                TGIFFrame& f = Frames[i];
                // Blocks are visited from the last, so a deletion does not shift the ones still to
                // be visited.
                for (int k = f.ExtensionBlocks.Count() - 1; k >= 0; --k) {
                    TGIFExtension& e = f.ExtensionBlocks[k];
                    const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(&e) != nullptr;
                    // Comments, plain text and unknown application extensions are always removed.
                    // A loop extension is kept only on the first frame of an image with more than
                    // one frame.
                    if (dynamic_cast<TGIFCommentExtension*>(&e) || dynamic_cast<TGIFTextExtension*>(&e) ||
                        dynamic_cast<TGIFUnknownAppExtension*>(&e) || (loop && (i != 0 || Frames.Count() == 1)))
                        f.ExtensionBlocks.Delete(k);
                }
                FreeIfVoid(f);
            }
        }
        if (options & optCrop) {
            // Frames are visited from the last because an emptied frame is deleted from the list.
            for (int i = Frames.Count() - 1; i >= 0; --i) {
                TGIFFrame& f = Frames[i];
                if (f.IsEmpty() || !f.IsTransparent())
                    continue;
                const int delay = f.ControlBlock()->DelayTime();
                f.CropToContent();
                if (f.IsEmpty()) {
                    if (i > 0 && Frames[i - 1].IsTransparent())
                        Frames[i - 1].ControlBlock()->SetDelayTime(Frames[i - 1].ControlBlock()->DelayTime() + delay);
                    Frames.Delete(i);
                }
                progress();
            }
        }
        if (options & optCleanup) {
            for (int i = Frames.Count() - 1; i >= 0; --i) {
                TGIFFrame& f = Frames[i];
                TGIFGraphicControlExtension* block = f.ControlBlock();
                const bool single = Frames.Count() == 1;
                // A control block is freed when it has no effect: no transparency, no user input,
                // zero delay and disposal 0 or 1. For a lone frame, delay and disposal are
                // ignored.
                if (block && (block->DelayTime() == 0 || single) && !block->TransparentColorFlag() &&
                    !block->UserInputFlag() && (block->DisposalMethod() <= 1 || single))
                    block->Free();
                FreeIfVoid(f);
            }
        }
    } catch (...) {
        // On failure the progress ends at 0, playback resumes and Changed is still called before
        // the exception is rethrown.
        Progress(this, TProgressStage::psEnding, 0, false, sProgressOptimizing);
        ResumePlayback();
        Changed(this);
        throw;
    }
    Progress(this, TProgressStage::psEnding, 100, false, sProgressOptimizing);
    ResumePlayback();
    Changed(this);
}
