// Reading and writing codes as the barcode module (libesir_barcode, ZXing) gives them to
// barcode_decoding. The module is loaded with the first code read or written; only ZXing's
// format flags (header-only values) are shared with the program.
#pragma once

#include <QImage>
#include <QString>

#include <ZXing/BarcodeFormat.h>

#include <optional>

class BarcodeCodec
{
public:
    virtual ~BarcodeCodec() = default;

    // The text of the first code in an 8-bit grey picture, or nothing.
    virtual std::optional<QString> read(const QImage &grey, ZXing::BarcodeFormats formats,
                                        bool thorough) const = 0;
    // A picture of the code, black on white with a quiet zone; null when the text cannot be
    // written in that format.
    virtual QImage write(const QString &text, ZXing::BarcodeFormat format, int width,
                         int height) const = 0;
};

// The module's entry: its one codec, kept by the module.
using BarcodeCodecEntry = const BarcodeCodec *(*)();
inline constexpr char kBarcodeCodec[] = "esir_barcodeCodec";
