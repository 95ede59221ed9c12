// The image format plugin that hands "gif" to our handler. It is a plugin
// library of its own: Qt gives a format to the first plugin found for it, and
// RegisterGifImageFormat puts this plugin's folder ahead of Qt's own.

#include <QImageIOPlugin>

#include "gif/qt/GifImageIOHandler.h"

class TGifImageIOPlugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "GifImageIOPlugin.json")
public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

QImageIOPlugin::Capabilities TGifImageIOPlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (format == "gif")
        return CanRead;
    if (!format.isEmpty())
        return {};
    return device && device->isReadable() && TGifImageIOHandler::CanRead(device) ? CanRead : Capabilities{};
}

QImageIOHandler* TGifImageIOPlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new TGifImageIOHandler;  // QImageReader owns the handler
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("gif") : format);
    return handler;
}

#include "GifImageIOPlugin.moc"
