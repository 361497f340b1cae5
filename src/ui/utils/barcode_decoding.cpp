// text() gives UTF-8 with this, and the header stays quiet about it.
#define ZX_USE_UTF8 1

#include "ui/utils/barcode_decoding.h"

#include <QBuffer>
#include <QImageReader>

#include <ZXing/BitMatrix.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <exception>

namespace barcode {

namespace {
// Codes stay readable far below this; bigger frames only cost time.
constexpr int kMaxEdge = 1600;
// A picture file larger than this (in pixels) is not decoded at all.
constexpr qint64 kMaxFilePixels = 50'000'000;
// The longest text a code may hand on; QR codes hold at most about 7,000 characters.
constexpr qsizetype kMaxText = 8192;
} // namespace

ZXing::BarcodeFormats productFormats()
{
    using F = ZXing::BarcodeFormat;
    return F::EAN13 | F::EAN8 | F::UPCA | F::UPCE | F::Code128 | F::Code39 | F::ITF;
}

std::optional<QString> decode(const QImage &image, ZXing::BarcodeFormats formats, bool thorough)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    QImage grey = image;
    if (grey.width() > kMaxEdge || grey.height() > kMaxEdge)
        grey = grey.scaled(kMaxEdge, kMaxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(thorough);
    hints.setTryRotate(thorough);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    const QString text = QString::fromStdString(result.text());
    // A text beyond any real code is not handed on.
    return text.size() > kMaxText ? QString() : text;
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
    ZXing::BitMatrix matrix;
    try {
        matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text.toStdString(), width,
                                                                        height);
    } catch (const std::exception &) {
        return {};
    }
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? 0 : 255;
    }
    return image;
}

} // namespace barcode
