#include "ui/utils/barcode_decoding.h"

#include "ui/utils/barcode_codec.h"
#include "ui/utils/module_loader.h"

#include <QBuffer>
#include <QImageReader>

namespace barcode {

namespace {
// Codes stay readable far below this; bigger frames only cost time.
constexpr int kMaxEdge = 1600;
// A picture file larger than this (in pixels) is not decoded at all.
constexpr qint64 kMaxFilePixels = 50'000'000;
// The longest text a code may hand on; QR codes hold at most about 7,000 characters.
constexpr qsizetype kMaxText = 8192;

const BarcodeCodec *codec()
{
    static const auto entry = modules::entry<BarcodeCodecEntry>(QStringLiteral("libesir_barcode.so"), kBarcodeCodec);
    static const BarcodeCodec *const loaded = entry ? entry() : nullptr;
    return loaded;
}

} // namespace

bool isAvailable()
{
    return codec() != nullptr;
}

ZXing::BarcodeFormats productFormats()
{
    using F = ZXing::BarcodeFormat;
    return F::EAN13 | F::EAN8 | F::UPCA | F::UPCE | F::Code128 | F::Code39 | F::ITF;
}

std::optional<QString> decode(const QImage &image, ZXing::BarcodeFormats formats, bool thorough)
{
    const BarcodeCodec *reader = codec();
    if (!reader || image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    QImage grey = image;
    if (grey.width() > kMaxEdge || grey.height() > kMaxEdge)
        grey = grey.scaled(kMaxEdge, kMaxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    const std::optional<QString> text = reader->read(grey, formats, thorough);
    // A text beyond any real code is not handed on.
    if (text && text->size() > kMaxText)
        return QString();
    return text;
}

namespace {

std::optional<QString> decodeRead(QImageReader &reader, ZXing::BarcodeFormats formats)
{
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxFilePixels)
        return std::nullopt;
    return decode(reader.read(), formats);
}

} // namespace

std::optional<QString> decodeFile(const QString &path, ZXing::BarcodeFormats formats)
{
    QImageReader reader(path);
    return decodeRead(reader, formats);
}

std::optional<QString> decodeBytes(const QByteArray &bytes, ZXing::BarcodeFormats formats)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return decodeRead(reader, formats);
}

QImage render(const QString &text, ZXing::BarcodeFormat format, int width, int height)
{
    const BarcodeCodec *writer = codec();
    return writer ? writer->write(text, format, width, height) : QImage();
}

} // namespace barcode
