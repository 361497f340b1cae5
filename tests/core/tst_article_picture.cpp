// A picked picture as it is stored: decoded by its content, the longer side brought to 300
// pixels, JPEG at quality 70; what holds no picture gives nothing.
#include "core/rules/article_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

namespace {

// Encodes a one-colour picture in memory. The transparent variant needs a format with an alpha
// channel, and its hidden colour is black, so merely dropping the alpha would give a black
// picture.
QByteArray encoded(const QSize &size, const char *format, bool transparent = false)
{
    QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(0, 0, 0, 0) : QColor(0x2a, 0x9d, 0x8f));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestArticlePicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedAsASmallJpeg_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("stored"); // invalid: nothing stored
        // The longer side sets the scale: 300 / 1200 = 0.25, and 800 becomes 200.
        QTest::newRow("wide photo") << encoded({1200, 800}, "JPEG") << QSize(300, 200);
        QTest::newRow("tall photo") << encoded({800, 1200}, "PNG") << QSize(200, 300);
        QTest::newRow("square") << encoded({640, 640}, "BMP") << QSize(300, 300);
        // Both sides are under 300, and the picture is not enlarged.
        QTest::newRow("small keeps its size") << encoded({200, 150}, "PNG") << QSize(200, 150);
        QTest::newRow("transparent PNG") << encoded({50, 50}, "PNG", true) << QSize(50, 50);
        QTest::newRow("not a picture") << QByteArray("%PDF-1.7 not a picture") << QSize();
        // The first 60 bytes keep the PNG signature and header, so the format is recognised but
        // the pixels cannot be read in full.
        QTest::newRow("a PNG cut short") << encoded({400, 400}, "PNG").left(60) << QSize();
        QTest::newRow("nothing") << QByteArray() << QSize();
    }
    void storedAsASmallJpeg()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, stored);
        const std::optional<QByteArray> jpeg = article_picture::process(bytes);
        QCOMPARE(jpeg.has_value(), stored.isValid());
        if (!jpeg)
            return;
        QBuffer buffer;
        // Must come before open(), because QBuffer ignores setData() on an open buffer.
        buffer.setData(*jpeg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), stored);
        // See-through becomes white, not black.
        if (QTest::currentDataTag() == QByteArray("transparent PNG"))
            QVERIFY(qGray(image.pixel(25, 25)) > 240);
    }

    void hugePictureIsRefusedBeforeItIsDecoded()
    {
        // Within the file cap, yet far too many pixels to decode on the till.
        const QByteArray bytes = encoded({5000, 4000}, "PNG");
        // A single colour compresses well, so 5000 x 4000 = 20 million pixels fit in a small file.
        // The default limit refuses them while a limit of 25 million lets the same bytes through,
        // which shows that the pixel count was the reason.
        QVERIFY(bytes.size() < article_picture::kMaxFileBytes);
        QCOMPARE(article_picture::decode(bytes).has_value(), false);
        QVERIFY(article_picture::decode(bytes, 25'000'000).has_value());
    }
};

QTEST_GUILESS_MAIN(TestArticlePicture)
#include "tst_article_picture.moc"
