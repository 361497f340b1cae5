// Reading barcodes and QR codes out of pictures with ZXing (in the barcode module, loaded with
// the first code): camera frames and picture files alike, so the scanner page and its picture
// fallback read codes the same way.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <ZXing/BarcodeFormat.h>

#include <optional>

namespace barcode {

// false: the barcode module cannot be loaded, and nothing is read or written.
bool isAvailable();

// What the article entries look for: EAN-13, EAN-8, UPC-A, UPC-E, Code 128, Code 39, ITF-14.
ZXing::BarcodeFormats productFormats();
// Empty: every format ZXing knows.
inline ZXing::BarcodeFormats allFormats() { return {}; }

// The text of the first code found in the picture ("" for a code without text), or nothing
// when the picture holds none. Large pictures are scaled down first so one frame cannot hold the
// GUI thread for long. Camera frames come many times a second and are read quickly;
// a single picture is searched harder (thorough).
std::optional<QString> decode(const QImage &image, ZXing::BarcodeFormats formats,
                              bool thorough = true);
// The same for a picture file; nothing when the file is no readable picture.
std::optional<QString> decodeFile(const QString &path, ZXing::BarcodeFormats formats);
// The same for a picture's bytes, its format told by the content.
std::optional<QString> decodeBytes(const QByteArray &bytes, ZXing::BarcodeFormats formats);

// A picture of a code holding the text, black on white with a quiet zone; a null image
// when the text cannot be written in that format.
QImage render(const QString &text, ZXing::BarcodeFormat format, int width, int height);

} // namespace barcode
