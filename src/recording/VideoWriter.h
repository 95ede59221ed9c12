#pragma once

// Writing a recording's rendered pictures as a video file through FFmpeg's
// libraries: MP4 with H.264 or WebM with VP9, both in 4:2:0 YUV so that
// browsers and common players show them.
//
//   TVideoWriter video("turn.mp4", TVideoCodec::H264, 512, 512, 3);
//   for (const QImage& picture : pictures) video.WriteFrame(picture);
//   video.Finish();
//
// 4:2:0 sampling needs an even width and height: an odd size is padded by one
// column or row that repeats the last one, so no rendered pixel is lost.
//
// The file appears complete or not at all: it is written under a temporary
// name in the target's folder and renamed into place by Finish. Every failure
// raises EInOutError naming the file and what went wrong; the temporary file
// is removed then (also when the writer is dropped without Finish).

#include <QImage>
#include <memory>
#include <string>

enum class TVideoCodec { H264, VP9 };

// H.264 for a name ending in ".mp4", VP9 for ".webm" (any case); none else.
bool VideoCodecFor(const std::string& fileName, TVideoCodec& codec);

class TVideoWriter {
public:
    // `delay` is the time per frame in centiseconds (as in the GIF): the
    // video runs at 100 / delay frames per second; a delay of 0 counts as 1.
    TVideoWriter(const std::string& fileName, TVideoCodec codec, int width, int height, int delay);
    ~TVideoWriter();
    TVideoWriter(const TVideoWriter&) = delete;
    TVideoWriter& operator=(const TVideoWriter&) = delete;

    // Encodes the next picture; it must have the size given above.
    void WriteFrame(const QImage& picture);
    // Flushes the encoder, ends the file and puts it in place.
    void Finish();

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};
