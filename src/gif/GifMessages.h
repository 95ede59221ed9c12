/*
 * Holds every user-visible text of the GIF codec as a named constant. The error and warning
 * messages are passed to GIFException or to the image's warning handler. The stage names go with
 * progress reports. The last entry is the name that matches the "GIF Image" clipboard format.
 */
#pragma once

// Every message text of the GIF codec, as the user sees it.
namespace GifMessages {
inline constexpr const char* sOutOfData = "Premature end of data";
inline constexpr const char* sTooManyColors = "Color table overflow";
inline constexpr const char* sBadColorIndex = "Invalid color index";
inline constexpr const char* sBadColorIndexExpanded = "Invalid color index - color map expanded";
inline constexpr const char* sEmptyColorMap = "Color table is empty";
inline constexpr const char* sBadSignature = "Invalid GIF signature";
// Raised by TGIFFrame::SetBounds when a coordinate or a far edge falls outside 0..65535.
inline constexpr const char* sBadScreenSize = "Invalid image size";
// A warning, not an error: SetBounds sends it only when a frame enlarges a logical screen that
// already had a non-zero size.
inline constexpr const char* sScreenSizeExceeded = "Image exceeds Logical Screen size";
inline constexpr const char* sBadPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* sUnsupportedClass = "Object type not supported for operation";
inline constexpr const char* sInvalidData = "Invalid GIF data";
inline constexpr const char* sUnknownBlockType = "Unknown GIF block type";
inline constexpr const char* sBadExtensionLabel = "Invalid extension introducer";
inline constexpr const char* sUnknownExtension = "Unknown extension type";
// Reports an inconsistency among the codec's own objects rather than a fault in the file being
// read.
inline constexpr const char* sBadExtensionInstance = "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* sBadBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* sBadTrailer = "Invalid Image trailer";
inline constexpr const char* sInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* sEmptyImage = "Image is empty";
inline constexpr const char* sNoDIB = "Image has no DIB";
inline constexpr const char* sInvalidPixelFormat = "Unsupported PixelFormat";
// Raised by TGIFFrame::SetIndexData when the buffer's size is not width × height.
inline constexpr const char* sBadDimension = "Invalid image dimensions";
inline constexpr const char* sOutOfMemDIB = "Failed to allocate memory for GIF DIB";
inline constexpr const char* sDIBCreate = "Failed to create DIB from Bitmap";
inline constexpr const char* sNoDIBPalette = "Missing, invalid or empty palette";
inline constexpr const char* sInvalidStream = "Invalid stream operation";
inline constexpr const char* sBadPixelValue = "Color not in color table";
inline constexpr const char* sEmptyGIF = "Cannot save empty GIF";
inline constexpr const char* sMultipleGCE = "Frame contains multiple Graphic Control Extension blocks";
inline constexpr const char* sNoColorTable = "No global or local color table defined";
inline constexpr const char* sDecodeTooFewBits = "Decoder bit buffer under-run";
inline constexpr const char* sDecodeCircular = "Circular decoder table entry";
inline constexpr const char* sUnsupportedClipboardFormat = "Unsupported clipboard format";

// Stage names for progress reports; the image copy sends sProgressCopying with psStarting,
// psRunning and psEnding.
inline constexpr const char* sProgressLoading = "Loading";
inline constexpr const char* sProgressSaving = "Saving";
inline constexpr const char* sProgressConverting = "Converting";
inline constexpr const char* sProgressRendering = "Rendering";
inline constexpr const char* sProgressCopying = "Copying";
inline constexpr const char* sProgressOptimizing = "Optimizing";

// Equal to the format name whose bytes LoadFromClipboardFormat reads as a GIF stream.
inline constexpr const char* sGIFImage = "GIF Image";
}  // namespace GifMessages
