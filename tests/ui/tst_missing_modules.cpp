// The program's modules (PDF viewer, printer, barcode reader) are loaded on first use; on an
// installation where one is missing, what needed it says so and nothing breaks. Every slot
// runs with an empty module folder, so each module is missing from its first use on.
#include "support/scripted_file_chooser.h"
#include "support/scripted_frame_source.h"
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/utils/module_loader.h"
#include "ui/utils/pdf_print.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Рачун"));
    // Ending the painter finishes the document; before that the bytes are not yet a complete PDF.
    painter.end();
    return bytes;
}

} // namespace

class TstMissingModules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_noModules;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_noModules.isValid());
        // Set once for the whole run and before the first slot, so that no module can be found
        // earlier. The folder is a member because it has to stay until the last slot is done.
        modules::setPlacesForTests({m_noModules.path()});
    }

    void pdfViewerSaysTheDocumentCannotBeShown()
    {
        DocumentViewOptions options;
        options.title = QStringLiteral("Рачун");
        PdfViewPage page(onePagePdf(), options);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The document is a complete PDF, so it is the missing viewer module that makes the page
        // unreadable. The page then has no view and shows the label instead.
        QVERIFY(!page.isReadable());
        QCOMPARE(page.view(), nullptr);
        auto *message = page.findChild<QLabel *>(QStringLiteral("pdfViewerMissing"));
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), l10n::tr(QStringLiteral("pdfViewerMissing")));
    }

    void printingSaysItIsUnavailable()
    {
        ScriptedUiBridge ui;
        QWidget window;
        window.show();
        // waitFor() runs an event loop until the coroutine ends, so the toast is already recorded
        // when the texts are read. The false result says that nothing was printed.
        QVERIFY(!QCoro::waitFor(pdf_print::printPdfOrWarn(&window, onePagePdf())));
        QCOMPARE(ui.texts(ScriptedUiBridge::Kind::Toast), QStringList{l10n::tr(QStringLiteral("printUnavailable"))});
    }

    void scannerSaysCodesCannotBeRead()
    {
        QVERIFY(!barcode::isAvailable());
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QCOMPARE(barcode::decode(picture, barcode::allFormats()), std::nullopt);
        // Without the module these calls return an empty value, nullopt or a null image, and do
        // not throw.
        QVERIFY(barcode::render(QStringLiteral("96385074"), ZXing::BarcodeFormat::EAN8, 200, 100).isNull());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("label.png"));
        // A real picture on disk, so that picking it gets as far as the reader and does not stop
        // at a file that cannot be opened.
        QVERIFY(picture.save(path));
        QStringList scanned;
        BarcodeScannerPage::Options options;
        options.onScan = [&scanned](QString text) { scanned.append(text); };
        options.formats = barcode::productFormats();
        options.source = new ScriptedFrameSource(false);
        BarcodeScannerPage page(std::move(options));
        page.resize(480, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy closing(&page, &BarcodeScannerPage::closeRequested);
        ScriptedFileChooser chooser;
        // The answer is laid in before the press, because the page asks for the file during the
        // click: one ask is counted right after it.
        chooser.answerWith(path);
        auto *pick = page.findChild<KitButton *>(QStringLiteral("scannerPickPicture"));
        QVERIFY(pick);
        QTest::mouseClick(pick, Qt::LeftButton);
        QCOMPARE(chooser.asks(), 1);
        QTRY_COMPARE(ToastMessenger::of(&page)->currentText(), l10n::tr(QStringLiteral("barcodeReaderMissing")));
        QCOMPARE(closing.count(), 0); // the page stays for another try
        QVERIFY(scanned.isEmpty());
    }
};

QTEST_MAIN(TstMissingModules)
#include "tst_missing_modules.moc"
