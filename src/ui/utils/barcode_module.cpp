// The barcode module (libesir_barcode): codes read and written by ZXing, loaded by
// barcode_decoding with the first code.

// text() gives UTF-8 with this, and the header stays quiet about it.
#define ZX_USE_UTF8 1

#include "ui/utils/barcode_codec.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <exception>

namespace {

// Keeps no state between calls, which lets one const instance serve every caller.
class ZXingCodec : public BarcodeCodec
{
public:
    std::optional<QString> read(const QImage &grey, ZXing::BarcodeFormats formats,
                                bool thorough) const override
    {
        // The view only points into the picture's memory. The row stride is passed because QImage
        // pads rows to 4 bytes: a grey row 101 pixels wide takes 104.
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                    ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
        ZXing::DecodeHints hints;
        hints.setFormats(formats);
        // Thorough also tries rotated codes; camera frames go without both to stay quick.
        hints.setTryHarder(thorough);
        hints.setTryRotate(thorough);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid())
            return std::nullopt;
        return QString::fromStdString(result.text());
    }

    QImage write(const QString &text, ZXing::BarcodeFormat format, int width, int height) const override
    {
        // The encoder throws for text the format cannot hold, which becomes a null image.
        // Otherwise the image takes the matrix's own size, with set modules black (0) and the rest
        // white (255).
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
};

} // namespace

// C linkage keeps the exported name unmangled, so it matches kBarcodeCodec. The module owns the
// codec; callers must not delete it.
extern "C" Q_DECL_EXPORT const BarcodeCodec *esir_barcodeCodec()
{
    static const ZXingCodec codec;
    return &codec;
}
