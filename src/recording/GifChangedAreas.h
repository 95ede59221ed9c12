#pragma once

// Smaller recordings: every frame after the first keeps only the rectangle
// that changed since the frame before, with the pixels that did not change
// transparent. Players that composite the frames (each drawn over the one
// before) show the very same pictures.

class TGIFImage;

// Runs the codec's optimiser on a finished recording: colour tables sorted by
// use (which drops unused colours, so a frame has room for a transparent
// index), each frame merged with the one before it, then cropped to what is
// left. A frame that uses all 256 colours of its table has no index left for
// transparency and stays whole.
void StoreChangedAreasOnly(TGIFImage& image);
