#include "recording/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include <cstring>
#include <optional>
#include <vector>

#include "common/Exceptions.h"
#include "common/FileWriter.h"

namespace {

std::string ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

int Even(int n)
{
    return n + (n & 1);
}

}  // namespace

bool VideoCodecFor(const std::string& fileName, TVideoCodec& codec)
{
    const QString suffix = QFileInfo(QString::fromStdString(fileName)).suffix().toLower();
    if (suffix == QStringLiteral("mp4"))
        codec = TVideoCodec::H264;
    else if (suffix == QStringLiteral("webm"))
        codec = TVideoCodec::VP9;
    else
        return false;
    return true;
}

struct TVideoWriter::TState {
    std::string FileName;
    int Width = 0;
    int Height = 0;
    // The file being written: a temporary one beside the target, put in place
    // by its Commit, removed when it is dropped without.
    std::optional<TReplacingFile> Target;
    AVFormatContext* Format = nullptr;
    AVCodecContext* Encoder = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    SwsContext* Converter = nullptr;
    std::vector<std::uint8_t> Padded;  // an odd-sized picture with its repeated edge
    std::int64_t NextPts = 0;
    bool Finished = false;

    ~TState()
    {
        sws_freeContext(Converter);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Encoder);
        if (Format) {
            avio_closep(&Format->pb);
            avformat_free_context(Format);
        }
    }

    [[noreturn]] void Fail(const std::string& what, int error) const
    {
        throw EInOutError(FileName + ": " + what + (error < 0 ? ": " + ErrorText(error) : std::string()));
    }
    void Check(int result, const char* what) const
    {
        if (result < 0)
            Fail(what, result);
    }
    // Writes every packet the encoder has ready.
    void Drain()
    {
        for (;;) {
            const int result = avcodec_receive_packet(Encoder, Packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            Check(result, "the video could not be encoded");
            // Every frame lasts one unit; without it the container gives the
            // last frame no duration and players drop it.
            if (Packet->duration == 0)
                Packet->duration = 1;
            av_packet_rescale_ts(Packet, Encoder->time_base, Stream->time_base);
            Packet->stream_index = Stream->index;
            Check(av_interleaved_write_frame(Format, Packet), "the video could not be written");
            CheckWritten();
        }
    }
    void CheckWritten() const
    {
        if (Format->pb && Format->pb->error < 0)
            Fail("the video could not be written", Format->pb->error);
    }
};

TVideoWriter::TVideoWriter(const std::string& fileName, TVideoCodec codec, int width, int height, int delay)
    : m_state(std::make_unique<TState>())
{
    // The encoders' statistics would fill a terminal's standard error on
    // every save; their errors still show, and each failure raises ours.
    av_log_set_level(AV_LOG_ERROR);
    TState& s = *m_state;
    s.FileName = fileName;
    s.Width = width;
    s.Height = height;
    if (width < 1 || height < 1)
        s.Fail("a video needs at least one pixel", 0);
    const bool h264 = codec == TVideoCodec::H264;
    const char* encoderName = h264 ? "libx264" : "libvpx-vp9";
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (!encoder)
        s.Fail(std::string("this FFmpeg has no ") + encoderName + " encoder", 0);

    s.Target.emplace(fileName);  // raises when the folder cannot take the file
    const std::string writtenName = s.Target->TemporaryName().empty() ? fileName : s.Target->TemporaryName();
    s.Check(avformat_alloc_output_context2(&s.Format, nullptr, h264 ? "mp4" : "webm", nullptr),
            "the video container is not available");
    s.Stream = avformat_new_stream(s.Format, nullptr);
    s.Encoder = avcodec_alloc_context3(encoder);
    s.Frame = av_frame_alloc();
    s.Packet = av_packet_alloc();
    if (!s.Stream || !s.Encoder || !s.Frame || !s.Packet)
        s.Fail("out of memory", AVERROR(ENOMEM));

    AVCodecContext& e = *s.Encoder;
    e.width = Even(width);
    e.height = Even(height);
    e.pix_fmt = AV_PIX_FMT_YUV420P;
    // Time in units of the frame delay: every frame lasts one unit.
    const int centiseconds = std::max(delay, 1);
    e.time_base = AVRational{centiseconds, 100};
    e.framerate = AVRational{100, centiseconds};
    s.Stream->time_base = e.time_base;
    // The pictures are converted with the BT.601 matrix in limited range, and say so.
    e.color_range = AVCOL_RANGE_MPEG;
    e.colorspace = AVCOL_SPC_SMPTE170M;
    e.gop_size = 100;
    if (s.Format->oformat->flags & AVFMT_GLOBALHEADER)
        e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // High quality: thin coloured lines on black lose most in 4:2:0 video,
    // and a small picture has few pixels to spare.
    if (h264) {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "14", 0);
    } else {
        // Constant quality; the realtime deadline keeps VP9 about as fast as H.264.
        av_dict_set(&options, "crf", "16", 0);
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
    }
    const int opened = avcodec_open2(s.Encoder, encoder, &options);
    av_dict_free(&options);
    s.Check(opened, "the video encoder could not be started");
    s.Check(avcodec_parameters_from_context(s.Stream->codecpar, s.Encoder), "the video stream could not be set up");

    // "file:" so that a name with a colon is never taken for another protocol.
    s.Check(avio_open(&s.Format->pb, ("file:" + writtenName).c_str(), AVIO_FLAG_WRITE),
            "the file could not be created");
    s.Check(avformat_write_header(s.Format, nullptr), "the video could not be written");
    s.CheckWritten();

    s.Frame->format = e.pix_fmt;
    s.Frame->width = e.width;
    s.Frame->height = e.height;
    s.Check(av_frame_get_buffer(s.Frame, 0), "out of memory");
    s.Converter = sws_getContext(e.width, e.height, AV_PIX_FMT_RGB24, e.width, e.height, AV_PIX_FMT_YUV420P,
                                 SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    if (!s.Converter)
        s.Fail("the picture converter could not be set up", 0);
}

TVideoWriter::~TVideoWriter() = default;

void TVideoWriter::WriteFrame(const QImage& picture)
{
    TState& s = *m_state;
    if (s.Finished)
        throw std::logic_error("TVideoWriter::WriteFrame after Finish");
    if (picture.width() != s.Width || picture.height() != s.Height)
        throw EInvalidArgument("A video frame has another size than the video.");
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = s.Encoder->width, height = s.Encoder->height;
    const std::uint8_t* rows = rgb.constBits();
    int stride = static_cast<int>(rgb.bytesPerLine());
    if (width != s.Width || height != s.Height) {
        // The odd edge repeats: the last column once more, then the last row.
        const int paddedStride = width * 3;
        s.Padded.resize(static_cast<std::size_t>(paddedStride) * height);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = s.Padded.data() + static_cast<std::size_t>(y) * paddedStride;
            const std::uint8_t* source = rgb.constScanLine(std::min(y, s.Height - 1));
            std::memcpy(row, source, static_cast<std::size_t>(s.Width) * 3);
            if (width != s.Width)
                std::memcpy(row + s.Width * 3, source + (s.Width - 1) * 3, 3);
        }
        rows = s.Padded.data();
        stride = paddedStride;
    }
    s.Check(av_frame_make_writable(s.Frame), "out of memory");
    const std::uint8_t* const planes[] = {rows};
    const int strides[] = {stride};
    sws_scale(s.Converter, planes, strides, 0, height, s.Frame->data, s.Frame->linesize);
    s.Frame->pts = s.NextPts++;
    s.Check(avcodec_send_frame(s.Encoder, s.Frame), "the video could not be encoded");
    s.Drain();
}

void TVideoWriter::Finish()
{
    TState& s = *m_state;
    if (s.Finished)
        return;
    s.Finished = true;
    s.Check(avcodec_send_frame(s.Encoder, nullptr), "the video could not be encoded");
    s.Drain();
    s.Check(av_write_trailer(s.Format), "the video could not be written");
    avio_flush(s.Format->pb);
    s.CheckWritten();
    s.Check(avio_closep(&s.Format->pb), "the video could not be written");
    // Syncs the written file and renames it into place.
    s.Target->Commit();
}
