#pragma once

// Reads GIF files for QImageReader with our decoder, frame by frame, each
// frame composed on the logical screen as playback shows it.

#include <QImageIOHandler>
#include <memory>

class TGIFImage;
class TGIFRenderer;
class TBitmap;

class TGifImageIOHandler final : public QImageIOHandler {
public:
    TGifImageIOHandler();
    ~TGifImageIOHandler() override;

    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    int imageCount() const override;
    int loopCount() const override;
    int nextImageDelay() const override;
    int currentImageNumber() const override;
    bool jumpToNextImage() override;

    static bool CanRead(QIODevice* device);

private:
    bool Load() const;

    mutable std::unique_ptr<TGIFImage> m_image;
    mutable std::unique_ptr<TBitmap> m_canvas;
    mutable std::unique_ptr<TGIFRenderer> m_renderer;
    mutable bool m_loaded = false;
    mutable bool m_failed = false;
    int m_shown = -1;  // frames delivered so far − 1
};

