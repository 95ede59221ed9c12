// Packed frames: the pixels held as the LZW data the save writes, unpacked
// again when something needs them.

#include "gif/GifDecoder.h"
#include "gif/GifMessages.h"
#include "gif/GifModel.h"
#include "gif/GifReader.h"

using namespace GifMessages;

void TGIFFrame::PackIndexData()
{
    if (m_packed || IsEmpty())
        return;
    auto packed = std::make_shared<TPackedIndexData>();
    EncodingBits(packed->Bits, packed->Limit);
    packed->Interlaced = Interlaced();
    TMemoryStream stream;
    EncodeIndexData(stream, packed->Bits, packed->Limit);
    packed->Bytes = stream.TakeData();
    packed->Bytes.shrink_to_fit();
    m_packed = std::move(packed);
    m_indexData.clear();
    m_indexData.shrink_to_fit();
}

std::size_t TGIFFrame::IndexDataBytes() const
{
    return m_packed ? m_packed->Bytes.size() : m_indexData.size();
}

std::vector<std::uint8_t>& TGIFFrame::UnpackedIndices() const
{
    if (!m_packed)
        return m_indexData;
    // Our own encoder's output: a failure here is a fault of the codec, and
    // the decoder reports it as an error instead of leaving pixels out.
    const std::shared_ptr<const TPackedIndexData> packed = std::move(m_packed);
    TMemoryStream stream;
    stream.Write(packed->Bytes.data(), packed->Bytes.size());
    stream.SetPosition(1);
    TGIFReader reader(stream);
    const TGIFWarning fail = [](TPersistent*, TGIFSeverity, const std::string& message) {
        throw GIFException(message);
    };
    reader.OnWarning = fail;
    TGIFBitReader bits(reader, fail);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(ImageWidth()) * ImageHeight());
    TLZWDecoder decoder;
    decoder.OnWarning = fail;
    if (decoder.Decode(bits, packed->Bytes[0], indices.data(), ImageWidth(), ImageHeight(), packed->Interlaced) !=
        indices.size())
        throw GIFException(sInvalidData);
    m_indexData = std::move(indices);
    return m_indexData;
}
