/*
 * Turns picked bytes or a ready image into a small JPEG. The bytes overload decodes first and
 * hands the image to the other overload, which scales, flattens transparency and encodes, in that
 * order. A failure to decode or to write ends in none.
 */
#include "core/rules/article_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace article_picture {

std::optional<QImage> decode(const QByteArray &bytes, qint64 maxPixels)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format from the content, never from a name.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The declared size lets a huge picture be refused before its pixels are read; the product is
    // widened to 64 bits so it cannot overflow.
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    QImage image = reader.read();
    // Some formats do not declare their size up front, so the decoded image is measured again.
    if (image.isNull() || qint64(image.width()) * image.height() > maxPixels)
        return std::nullopt;
    return image;
}

std::optional<QByteArray> process(const QByteArray &bytes)
{
    const std::optional<QImage> image = decode(bytes);
    if (!image)
        return std::nullopt;
    return process(*image);
}

std::optional<QByteArray> process(const QImage &image)
{
    if (image.isNull() || qint64(image.width()) * image.height() > kMaxPixels)
        return std::nullopt;
    QImage picture = image;
    if (picture.width() > kMaxSide || picture.height() > kMaxSide) {
        // The longer side becomes 300 and the ratio is kept: 1200 x 800 ends as 300 x 200. Smaller
        // pictures are not enlarged.
        picture = picture.width() >= picture.height()
            ? picture.scaledToWidth(kMaxSide, Qt::SmoothTransformation)
            : picture.scaledToHeight(kMaxSide, Qt::SmoothTransformation);
    }
    // JPEG has no transparency: what was see-through becomes white, not black.
    if (picture.hasAlphaChannel()) {
        QImage opaque(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = opaque;
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(picture))
        return std::nullopt;
    return jpeg;
}

} // namespace article_picture
