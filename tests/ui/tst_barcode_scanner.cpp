// The camera scanner page fed with generated code pictures through a frame source of its
// own: which codes it reads, that it reports once and only after it closed, and the picture
// file it reads when there is no camera.
#include "core/localization/localization.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"
#include "ui/widgets/primitives/camera_frame_source.h"
#include "ui/widgets/primitives/frame_source.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "support/scripted_file_chooser.h"
#include "support/scripted_frame_source.h"
#include <QTest>
#include <QToolButton>

using ZXing::BarcodeFormat;
// Needed for the "format" column of the data tables, which QTest stores as a QVariant.
Q_DECLARE_METATYPE(ZXing::BarcodeFormat)

namespace {

// A code in the middle of a camera-sized frame.
QImage frameWith(const QString &text, BarcodeFormat format)
{
    // QR codes are drawn in a square, the linear codes in a wide strip.
    const bool square = format == BarcodeFormat::QRCode;
    const QImage code = barcode::render(text, format, square ? 300 : 400, square ? 300 : 160);
    QImage frame(960, 720, QImage::Format_RGB32);
    frame.fill(Qt::white);
    // If rendering failed the frame stays plain white, and the test fails because nothing is read.
    if (!code.isNull()) {
        QPainter p(&frame);
        // Centres the code: one of 300 by 300 in the 960 by 720 frame starts at (330, 210), which
        // leaves a white margin all round for the decoder.
        p.drawImage((frame.width() - code.width()) / 2, (frame.height() - code.height()) / 2, code);
    }
    return frame;
}

// Same size as a frame with a code but one even grey, so there is nothing to decode.
QImage blankFrame()
{
    QImage frame(960, 720, QImage::Format_RGB32);
    frame.fill(QColor(200, 200, 200));
    return frame;
}

// Texts reported by the page. It is shared with the onScan callback because a text arrives after
// closing, when the page may already be destroyed.
struct Scanned
{
    QStringList texts;
};

} // namespace

class TstBarcodeScanner : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<Scanned> m_scanned;
    std::unique_ptr<BarcodeScannerPage> m_page;
    // Points at the source handed to the page, to send frames and look at its state. The tests do
    // not delete it, and must not use it once the page is gone.
    ScriptedFrameSource *m_source = nullptr;

    // Each call makes a new Scanned and gives the callback its own reference, so a late report
    // from an earlier page lands in the old list and not in the current test's.
    void openPage(ZXing::BarcodeFormats formats, ScriptedFrameSource *source)
    {
        m_scanned = std::make_shared<Scanned>();
        m_source = source;
        BarcodeScannerPage::Options options;
        options.onScan = [scanned = m_scanned](QString text) { scanned->texts.append(text); };
        options.title = QStringLiteral("Скенер");
        options.formats = formats;
        options.source = source;
        m_page = std::make_unique<BarcodeScannerPage>(std::move(options));
        m_page->resize(480, 640);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // Rows shared by the camera test and the picture file test. productOnly selects the set of
    // formats to look for; the QR row needs the full set, since product formats leave QR out.
    void codeTable()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<BarcodeFormat>("format");
        QTest::addColumn<bool>("productOnly");
        QTest::newRow("EAN-13") << "8600123456788" << BarcodeFormat::EAN13 << true;
        // The last digit of an EAN is a checksum, so these numbers can't be changed freely. For
        // 9638507 the digits weighted 3, 1, 3 and so on add up to 86, and the final 4 brings that
        // to 90.
        QTest::newRow("EAN-8") << "96385074" << BarcodeFormat::EAN8 << true;
        QTest::newRow("Code 128") << "ART-00042" << BarcodeFormat::Code128 << true;
        QTest::newRow("QR") << "https://suf.purs.gov.rs/v/?vl=A0FCQ0Q" << BarcodeFormat::QRCode << false;
    }

    // Looks for the library's name in the list of files mapped into this process, which Linux
    // keeps under /proc. An unreadable list also gives false.
    static bool mapped(const char *library)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

private Q_SLOTS:
    // Runs after each test, failed ones included, so a page does not stay open into the next one.
    void cleanup()
    {
        m_page.reset();
        m_source = nullptr;
    }

    // First, before anything asked for a camera: QtMultimedia comes with the camera module,
    // on the first camera source, not with the program.
    void cameraModuleIsLoadedWithTheFirstCamera()
    {
        QVERIFY(!mapped("libQt6Multimedia"));
        CameraFrameSource camera;
        QVERIFY(mapped("libesir_camera.so"));
        QVERIFY(mapped("libQt6Multimedia"));
        // Skipped only after the loading checks, so those are made on machines with a camera too;
        // just the behaviour without one is left out.
        if (camera.isAvailable())
            QSKIP("this machine has a camera");
        // None here: nothing starts and there is no torch.
        camera.start();
        QVERIFY(!camera.isRunning());
        QCOMPARE(camera.torch(), FrameSource::Torch::Unavailable);
    }

    void readsEachCodeOnceAfterClosing_data() { codeTable(); }
    void readsEachCodeOnceAfterClosing()
    {
        QFETCH(QString, text);
        QFETCH(BarcodeFormat, format);
        QFETCH(bool, productOnly);
        openPage(productOnly ? barcode::productFormats() : barcode::allFormats(),
                 new ScriptedFrameSource);
        QCOMPARE(m_source->starts, 1);
        QSignalSpy closing(m_page.get(), &BarcodeScannerPage::closeRequested);

        m_source->send(frameWith(text, format));
        // Compared directly after send(): the frame is decoded and closing is requested within the
        // call, and the source has stopped by then as well.
        QCOMPARE(closing.count(), 1);
        QVERIFY(!m_source->isRunning());
        // The page is gone before the text arrives.
        QVERIFY(m_scanned->texts.isEmpty());
        // Destroys the page while the text is still on its way, so the report must not depend on
        // the page being alive.
        m_page.reset();
        // The text comes through the event loop, which is why this waits where the checks above
        // did not.
        QTRY_COMPARE(m_scanned->texts, QStringList{text});
    }

    void framesAfterTheFirstCodeAreIgnored()
    {
        openPage(barcode::allFormats(), new ScriptedFrameSource);
        QSignalSpy closing(m_page.get(), &BarcodeScannerPage::closeRequested);
        // The camera reports again before it has stopped.
        const QImage first = frameWith(QStringLiteral("8600123456788"), BarcodeFormat::EAN13);
        const QImage second = frameWith(QStringLiteral("96385074"), BarcodeFormat::EAN8);
        // The second frame holds a different code, so a page that kept reading would show it. Of
        // the three frames only the first may count: one close request and one text.
        Q_EMIT m_source->frameArrived(first);
        Q_EMIT m_source->frameArrived(second);
        Q_EMIT m_source->frameArrived(first);
        QCOMPARE(closing.count(), 1);
        QTRY_COMPARE(m_scanned->texts, QStringList{QStringLiteral("8600123456788")});
        // Nothing more comes later.
        QTest::qWait(250);
        QCOMPARE(m_scanned->texts.size(), 1);
    }

    void frameWithoutCodeKeepsScanning_data()
    {
        QTest::addColumn<QImage>("frame");
        QTest::addColumn<bool>("productOnly");
        QTest::newRow("blank") << blankFrame() << false;
        // This code is readable, but the page was asked for product formats only, so it must be
        // passed over like a blank frame.
        QTest::newRow("QR while product codes are asked for")
            << frameWith(QStringLiteral("https://example.rs"), BarcodeFormat::QRCode) << true;
    }
    void frameWithoutCodeKeepsScanning()
    {
        QFETCH(QImage, frame);
        QFETCH(bool, productOnly);
        openPage(productOnly ? barcode::productFormats() : barcode::allFormats(),
                 new ScriptedFrameSource);
        QSignalSpy closing(m_page.get(), &BarcodeScannerPage::closeRequested);
        m_source->send(frame);
        QCOMPARE(closing.count(), 0);
        QVERIFY(m_source->isRunning());
        // An unread frame must not mark the page as handled, or the good code sent next would be
        // ignored.
        QVERIFY(!m_page->isHandled());
        // A readable code after that is still taken.
        m_source->send(frameWith(QStringLiteral("8600123456788"), BarcodeFormat::EAN13));
        QCOMPARE(closing.count(), 1);
        QTRY_COMPARE(m_scanned->texts.size(), 1);
    }

    void closeButtonReportsNothing()
    {
        openPage(barcode::allFormats(), new ScriptedFrameSource);
        QSignalSpy closing(m_page.get(), &BarcodeScannerPage::closeRequested);
        auto *close = m_page->findChild<QToolButton *>(QStringLiteral("scannerClose"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
        QVERIFY(!m_source->isRunning());
        // Reports arrive through the event loop, so an immediate check would pass even if one were
        // queued. The pause gives it time to show up.
        QTest::qWait(200);
        QVERIFY(m_scanned->texts.isEmpty());
    }

    void torchButtonTogglesOnlyAnAvailableTorch_data()
    {
        QTest::addColumn<bool>("hasTorch");
        QTest::addColumn<bool>("onAfterPress");
        QTest::newRow("torch") << true << true;
        QTest::newRow("no torch") << false << false;
    }
    void torchButtonTogglesOnlyAnAvailableTorch()
    {
        QFETCH(bool, hasTorch);
        QFETCH(bool, onAfterPress);
        // The first argument says whether there is a camera, the second whether it has a torch.
        openPage(barcode::allFormats(), new ScriptedFrameSource(true, hasTorch));
        auto *torch = m_page->findChild<QToolButton *>(QStringLiteral("scannerTorch"));
        QVERIFY(torch);
        QCOMPARE(torch->property("torchOn").toBool(), false);
        QTest::mouseClick(torch, Qt::LeftButton);
        QCOMPARE(torch->property("torchOn").toBool(), onAfterPress);
        // The button's property and the source's own state are compared separately, so the button
        // can't claim light that the source doesn't give. With a torch two presses go off, on,
        // off; without one it stays off.
        QCOMPARE(m_source->torch() == FrameSource::Torch::On, onAfterPress);
        QTest::mouseClick(torch, Qt::LeftButton);
        QCOMPARE(torch->property("torchOn").toBool(), false);
    }

    void decodesPictureFiles_data()
    {
        codeTable();
    }
    void decodesPictureFiles()
    {
        QFETCH(QString, text);
        QFETCH(BarcodeFormat, format);
        QFETCH(bool, productOnly);
        QTemporaryDir dir;
        for (const char *suffix : {"png", "jpg"}) {
            const QString path = dir.filePath(QStringLiteral("code.") + QLatin1String(suffix));
            // The null format lets the suffix choose the file type. Quality 95 keeps JPEG losses
            // too small to blur the bars; PNG loses nothing whatever the number.
            QVERIFY(frameWith(text, format).save(path, nullptr, 95));
            QCOMPARE(barcode::decodeFile(path, productOnly ? barcode::productFormats()
                                                           : barcode::allFormats()),
                     std::optional<QString>(text));
        }
    }

    void unreadablePictureFilesGiveNothing()
    {
        QTemporaryDir dir;
        const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
        QFile file(notPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture in here");
        // Closing writes out the buffered text, so decodeFile meets a file with content that is no
        // picture, not an empty one.
        file.close();
        QCOMPARE(barcode::decodeFile(notPicture, barcode::allFormats()), std::nullopt);
        QCOMPARE(barcode::decodeFile(dir.filePath(QStringLiteral("missing.png")), barcode::allFormats()),
                 std::nullopt);
        // The third kind of failure: a valid picture without a code. It must give the same empty
        // answer as a false picture and a missing file.
        const QString blank = dir.filePath(QStringLiteral("blank.png"));
        QVERIFY(blankFrame().save(blank));
        QCOMPARE(barcode::decodeFile(blank, barcode::allFormats()), std::nullopt);
    }

    void withoutCameraAPictureIsRead()
    {
        openPage(barcode::productFormats(), new ScriptedFrameSource(false));
        // Without a camera the page builds no view at all and shows the message in its place.
        QCOMPARE(m_page->findChild<QWidget *>(QStringLiteral("scannerView")), nullptr);
        auto *message = m_page->findChild<QLabel *>(QStringLiteral("scannerNoCamera"));
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), l10n::tr(QStringLiteral("scannerNoCamera")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("label.png"));
        QVERIFY(frameWith(QStringLiteral("96385074"), BarcodeFormat::EAN8).save(path));

        QSignalSpy closing(m_page.get(), &BarcodeScannerPage::closeRequested);
        auto *pick = m_page->findChild<KitButton *>(QStringLiteral("scannerPickPicture"));
        QVERIFY(pick);
        ScriptedFileChooser chooser;
        // The answer has to be ready before the click, because the page asks for the file during
        // the click: asks() is already 1 on return.
        chooser.answerWith(path);
        QTest::mouseClick(pick, Qt::LeftButton);
        QCOMPARE(chooser.asks(), 1);
        QCOMPARE(closing.count(), 1);
        // A picture follows the same path as a camera frame: the page requests closing first and
        // the text arrives later through the event loop.
        QTRY_COMPARE(m_scanned->texts, QStringList{QStringLiteral("96385074")});
    }
};

// Supplies main() and runs the private slots in the order they are declared, which the camera
// module test depends on. The moc include that follows is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(TstBarcodeScanner)
#include "tst_barcode_scanner.moc"
