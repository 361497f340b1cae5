// An article's picture as it is stored: decoded by its content, shrunk so its longer side is
// at most 300 pixels, and written as JPEG at quality 70.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace article_picture {

inline constexpr int kMaxSide = 300;
inline constexpr int kJpegQuality = 70;
// What a picked file may weigh and hold; anything bigger is refused before it is decoded,
// so one picture cannot hold the till for long.
inline constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 16'000'000;

// The picture in the bytes, whatever its format; none when the bytes hold no picture that
// can be decoded, or one of more than maxPixels.
std::optional<QImage> decode(const QByteArray &bytes, qint64 maxPixels = kMaxPixels);

// The JPEG to store for the picked bytes; none when they hold no picture.
std::optional<QByteArray> process(const QByteArray &bytes);
// The JPEG to store for a picture already decoded (a camera's photo); none for a null one.
std::optional<QByteArray> process(const QImage &image);

} // namespace article_picture
