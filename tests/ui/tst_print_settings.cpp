// The print section against the stand-in: the printer slot form writes its slot map with
// the exact value kinds and reads the settings back, stops at a paper size that is no
// number and says so, sends nothing with printing off, warns of interactive printers; the
// roles go out as five texts; the header and footer are saved awaited (a refusal keeps the
// form open) and after a failed read nothing is taken over or stored; picked images are
// capped and must decode; the point-of-sale name is stored trimmed and never blank; the
// instant-payment QR data are checked before they are stored; the stand-in refuses slot
// maps of the wrong kinds.
#include "support/dialog_test_case.h"
#include "support/scripted_file_chooser.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/prefs/preference_keys.h"
#include "support/test_support.h"
#include "ui/dialogs/my_modal.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/invoice_print_data.h"
#include "ui/widgets/settings/ips_qr_settings.h"
#include "ui/widgets/settings/pos_name_form.h"
#include "ui/widgets/settings/print_setup.h"
#include "ui/widgets/settings/printers_assignment.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using pos_mw_testing::StandinSession;

namespace {

// Starts from the default rights and overwrites only the print entry under settings, so cashiers
// built with true and false differ in that one flag. isAdmin stays false in both, which leaves the
// flag as what the tests vary.
Cashier withPrintRight(bool right)
{
    Cashier c;
    c.id = 2;
    c.name = QStringLiteral("Јелена Јовановић");
    c.isAdmin = false;
    AccessRights rights = Cashier::getDefaultAccessRights();
    rights["settings"]["print"] = right;
    c.accessRights = rights;
    return c;
}

// Counts logged requests whose path and method both match exactly. The log runs from the start of
// the session or the last clearReceived(), so a test that expects zero after earlier traffic
// clears it first.
int requestsTo(StandinSession &s, const QString &path, const QByteArray &method)
{
    int count = 0;
    for (const StandinRequest &r : s.standin.receivedRequests())
        count += r.path == path && r.method == method ? 1 : 0;
    return count;
}

// Comparing the dump as text checks kinds as well as values: 576 and "576" differ, and so do null
// and "". The order of keys counts too, so the expected texts have to follow the order in which
// the keys are written out.
QString dumped(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Encodes a small picture in memory, so the row for a good image has bytes that really decode,
// with no fixture file on disk.
QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_RGB32);
    // A QImage built from a size holds uninitialized pixels, so it is filled before it is encoded.
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each test slot runs between init() and cleanup(), and a slot ending in _data supplies the rows
// for the one it is named after. The helpers below find widgets by object name, so renaming a
// widget in a form breaks the tests here even when its behaviour is unchanged.
class TstPrintSettings : public DialogTestCase
{
    Q_OBJECT

    QStringList toasts() const { return m_ui->texts(ScriptedUiBridge::Kind::Toast); }

    // The form on a sheet, as the section opens it; the pointer goes null when it closes.
    template<typename Form>
    QPointer<Form> open(Form *form)
    {
        // The dialog's task is detached, so the test gets control back while the sheet is open and
        // can work its fields. Closing is seen later, when the returned pointer turns null.
        async::startDetached(myModal(m_window.get(), form), QStringLiteral("test form"));
        return QPointer<Form>(form);
    }
    template<typename W = QWidget>
    W *part(QWidget *form, const char *name)
    {
        // The search goes through all descendants and needs both the object name and the type W to
        // match; otherwise the result is null. Visibility checks use the QWidget default because
        // the exact type does not matter there.
        return form->findChild<W *>(QString::fromLatin1(name));
    }
    // Chooses by the item's stored data, not by its label, so translated or decorated texts do not
    // matter. A failed check leaves only this helper: the calling test is marked as failed but
    // runs on.
    void pick(QComboBox *combo, const QString &value)
    {
        QVERIFY(combo);
        const int index = combo->findData(value);
        QVERIFY2(index >= 0, qPrintable(value));
        combo->setCurrentIndex(index);
        // Changing the index from code does not emit activated(), which Qt keeps for choices by
        // the user. It is emitted by hand so that handlers connected to it run as they would for a
        // real choice.
        Q_EMIT combo->activated(index);
    }
    void setText(QWidget *form, const char *name, const QString &text)
    {
        auto *field = part<QLineEdit>(form, name);
        QVERIFY2(field, name);
        // insert() passes the text through the field's validator, which setText() would bypass.
        // Clearing first makes the new text replace the old one, and inserting an empty text
        // simply leaves the field empty.
        field->clear();
        field->insert(text);
    }
    void confirm(QWidget *form, const char *name)
    {
        auto *button = part<QPushButton>(form, name);
        // click() on a disabled button does nothing, so without this check a test expecting that
        // nothing is sent could pass without the confirm handler ever running.
        QVERIFY2(button && button->isEnabled(), name);
        button->click();
    }
    Json storedSettings() const { return m_session->standin.state().settings; }

private Q_SLOTS:
    void init()
    {
        setUpDialogs();
        ds->signIn(withPrintRight(true));
        ds->setDeviceSettings(m_session->standin.state().settings);
        pref::kPrefPrintEnabled.set(*m_prefs, true);
    }
    void cleanup() { tearDownDialogs(); }

    // ---- printer slots ----

    void aSlotIsSavedWithItsValueKindsAndReadBack()
    {
        // Slot 3 has no width at first, so the "576" expected at the end cannot be a leftover; it
        // appears after the 80 preset is clicked, without being typed.
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        pick(part<QComboBox>(form, "printerSlot"), QStringLiteral("3"));
        QCOMPARE(part<QLineEdit>(form, "receiptWidth")->text(), QString());
        pick(part<QComboBox>(form, "printerName"), QStringLiteral("POS-80"));
        part<QPushButton>(form, "preset80")->click();
        // The two typed values cover both outcomes for a number field: "2" is saved as the number
        // 2, and an emptied field is saved as null, not as 0 or "".
        setText(form, "receiptsDelay", QStringLiteral("2"));
        setText(form, "qrCodeSize", QString());
        pick(part<QComboBox>(form, "receiptCutPaper"), QStringLiteral("CutPaper"));
        // Remembers a neighbouring slot, since the save must change slot 3 and leave the others in
        // the map alone.
        const Json slotTwo = storedSettings()["printerSettings"]["2"];
        confirm(form, "printSetupConfirm");
        QTRY_VERIFY(!form);
        const Json settings = storedSettings();
        // The width stays a text while the font sizes and the delay are numbers. The paper sizes
        // are absent altogether, not null, because the printer type is not System.
        QCOMPARE(dumped(settings["printerSettings"]["3"]),
                 QStringLiteral(R"({"receiptWidth":"576","receiptFontSizeNormal":24,"receiptFontSizeLarge":30,)"
                                R"("qrCodeSize":null,"receiptFeedLinesBegin":null,"receiptFeedLinesEnd":null,)"
                                R"("receiptSplitMaxHeight":null,"receiptsDelay":2,"usbPrinterWriteBatchSizeKb":null,)"
                                R"("usbPrinterWriteTimeoutMs":null,"usbPrinterReadTimeoutMs":null,"printerName":"POS-80",)"
                                R"("printerType":"EscPos","receiptLayout":"Slip","receiptCutPaper":"CutPaper",)"
                                R"("receiptOpenCashDrawer":"None","escPosPrinterCheckStatus":false})"));
        QVERIFY(settings["printerSettings"]["2"] == slotTwo);
        QCOMPARE(requestsTo(*m_session, QStringLiteral("settings"), "GET"), 1);
        QVERIFY(ds->deviceSettings()->at("printerSettings").at("3") == settings["printerSettings"]["3"]);
    }

    void aPaperSizeThatIsNoNumberStopsTheSaveAtItsField()
    {
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        pick(part<QComboBox>(form, "printerType"), QStringLiteral("Cpcl")); // no System in the list
        // isVisibleTo(form) asks whether the widget would show if the form were shown, so the
        // result does not depend on the window being on screen.
        QVERIFY(!part<QWidget>(form, "paperWidth")->isVisibleTo(form));
        Json settings = *ds->deviceSettings();
        settings["availablePrinterTypes"].push_back("System");
        ds->setDeviceSettings(settings);
        // The form is already open, so it has to be reset to offer the type just added to ds;
        // pick() fails on a value that is not in the list.
        form->reset();
        pick(part<QComboBox>(form, "printerType"), QStringLiteral("System"));
        QVERIFY(part<QWidget>(form, "paperWidth")->isVisibleTo(form));
        // The decimal comma makes this text no number for the form, so the save has to stop before
        // any request is sent.
        setText(form, "paperWidth", QStringLiteral("80,5"));
        m_session->standin.clearReceived();
        confirm(form, "printSetupConfirm");
        QTRY_COMPARE(toasts().size(), 1);
        QVERIFY(form);
        QCOMPARE(requestsTo(*m_session, QStringLiteral("settings"), "POST"), 0);
        // Reaches the frame by going exactly two parents up from the line edit. If the nesting
        // inside the frame changes, the cast gives null and the next check fails.
        auto *frame = qobject_cast<FieldFrame *>(part<QLineEdit>(form, "paperWidth")->parentWidget()->parentWidget());
        QVERIFY(frame);
        QVERIFY(!frame->errorText().isEmpty());
        // The toast has to name the field by its translated label, so the cashier knows which size
        // to correct.
        QVERIFY(toasts().first().contains(l10n::tr(QStringLiteral("receiptPaperWidth"))));
    }

    void withPrintingOffConfirmClosesAndSendsNothing()
    {
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        auto *use = part<QCheckBox>(form, "switch_usePrinter");
        QVERIFY(use->isChecked());
        // The switch writes its preference as soon as it is clicked, before confirm. "disabled" is
        // therefore expected while the form is still open.
        use->click();
        QCOMPARE(m_prefs->getString(QStringLiteral("prefPrintEnabled")), std::optional<QString>(QStringLiteral("disabled")));
        QVERIFY(!part<QComboBox>(form, "printerName")->isEnabled());
        // Switching off treats the two kinds of field differently: the combo box is disabled,
        // while the line edit becomes read-only.
        QVERIFY(part<QLineEdit>(form, "receiptWidth")->isReadOnly());
        m_session->standin.clearReceived();
        confirm(form, "printSetupConfirm");
        QTRY_VERIFY(!form);
        QCOMPARE(requestsTo(*m_session, QStringLiteral("settings"), "POST"), 0);
    }

    void aLostAnswerKeepsTheFormOpenAndARefusalIsShown_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("refused") << false;
        QTest::newRow("no middleware") << true;
    }
    void aLostAnswerKeepsTheFormOpenAndARefusalIsShown()
    {
        QFETCH(bool, lost);
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        if (lost) {
            // Here no answer comes at all, unlike the other row, where the middleware answers with
            // status 500. The form must tell these two cases apart.
            m_session->pointAtNothing();
        } else {
            StandinFault fault;
            fault.path = QStringLiteral("settings");
            // Only POST is made to fail. The GET has to go through, because after a refusal the
            // form reads the settings back and then closes.
            fault.method = "POST";
            fault.status = 500;
            m_session->standin.addFault(fault);
        }
        const Json before = *ds->deviceSettings();
        confirm(form, "printSetupConfirm");
        QTRY_COMPARE(toasts().size(), 1);
        // Compares only the part of the translated message before its first bracket, so whatever
        // detail the toast carries from there on does not matter.
        QVERIFY(toasts().first().startsWith(l10n::tr(QStringLiteral("printSaveFailed")).section(u'(', 0, 0)));
        if (lost) {
            QVERIFY(form); // nobody knows what the middleware holds: the edits stay
            // Waited for separately, because the button may be enabled again only after the toast
            // has appeared. Without that the cashier could not retry.
            QTRY_VERIFY(part<QPushButton>(form, "printSetupConfirm")->isEnabled());
        } else {
            QTRY_VERIFY(!form); // read back, then closed
            QCOMPARE(requestsTo(*m_session, QStringLiteral("settings"), "GET"), 1);
        }
        // Holds for both rows: after a failed save, ds must not show slot values that the
        // middleware never confirmed.
        QVERIFY(ds->deviceSettings()->at("printerSettings") == before.at("printerSettings"));
    }

    void anInteractivePrinterIsWarnedOfOnAWindowsService_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("warned");
        // The rows change one condition at a time. The alert needs both a Windows service and an
        // interactive printer; either one alone raises none.
        QTest::newRow("service, PDF writer") << true << "Microsoft Print to PDF" << true;
        QTest::newRow("no service") << false << "Microsoft Print to PDF" << false;
        QTest::newRow("service, receipt printer") << true << "POS-80" << false;
    }
    void anInteractivePrinterIsWarnedOfOnAWindowsService()
    {
        QFETCH(bool, service);
        QFETCH(QString, printer);
        QFETCH(bool, warned);
        Json device = Json::object();
        device["isWindowsService"] = service;
        ds->setDeviceData(device);
        Json settings = *ds->deviceSettings();
        // The printer is added to the settings before the form is built, so that it is already
        // among the choices when pick() looks for it.
        settings["availablePrinters"].push_back("Microsoft Print to PDF");
        ds->setDeviceSettings(settings);
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        pick(part<QComboBox>(form, "printerName"), printer);
        QCOMPARE(m_ui->requests(ScriptedUiBridge::Kind::Alert).size(), warned ? 1 : 0);
        // The alert only warns: the chosen printer stays selected.
        QCOMPARE(part<QComboBox>(form, "printerName")->currentData().toString(), printer);
    }

    void saveToPdfShowsTheFolderAndPaperFields()
    {
        Json settings = *ds->deviceSettings();
        settings["availablePrinters"].push_back("Save PDF to file");
        ds->setDeviceSettings(settings);
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        // Checked before the choice as well, so the test shows that picking the PDF entry is what
        // reveals the folder field.
        QVERIFY(!part<QWidget>(form, "pdfOutputFolder")->isVisibleTo(form));
        pick(part<QComboBox>(form, "printerName"), QStringLiteral("Save PDF to file"));
        QVERIFY(part<QWidget>(form, "pdfOutputFolder")->isVisibleTo(form));
        QVERIFY(!part<QComboBox>(form, "printerType")->isVisibleTo(form));
        QVERIFY(part<QComboBox>(form, "receiptLayout")->isVisibleTo(form));
        QVERIFY(part<QWidget>(form, "paperHeight")->isVisibleTo(form));
        QVERIFY(!part<QWidget>(form, "receiptCutPaper")->isVisibleTo(form));
    }

    void theCloudSlotIsTheTopLevelOfTheSettings()
    {
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), pos_mw_testing::kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()},
                                {QStringLiteral("CLOUD"), QStringLiteral("true")}});
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        QVERIFY(!part<QComboBox>(form, "printerSlot")->isVisibleTo(form));
        auto *printer = part<QComboBox>(form, "printerName");
        QCOMPARE(printer->count(), 2); // "PDF" and "USB"
        pick(printer, QStringLiteral("PDF"));
        QVERIFY(!part<QComboBox>(form, "printerType")->isVisibleTo(form));
        QVERIFY(part<QWidget>(form, "paperWidth")->isVisibleTo(form));
        confirm(form, "printSetupConfirm");
        QTRY_VERIFY(!form);
        const Json settings = storedSettings();
        // The values are looked up directly in the settings and not under printerSettings, which
        // is where the numbered slots live.
        QVERIFY(settings["printerName"] == Json("PDF"));
        QVERIFY(settings["receiptWidth"] == Json("")); // the shop's top level has no width
        QVERIFY(settings["receiptsDelay"] == Json(5));
        QVERIFY(!settings.contains("paperWidth")); // paper sizes go only with the System type
    }

    void withoutThePrintRightNothingCanBeChanged()
    {
        // Signing in again replaces the cashier from init() before the form is built, so the form
        // sees the missing right from the start.
        ds->signIn(withPrintRight(false));
        QPointer<PrintSetup> form = open(new PrintSetup(ds));
        QVERIFY(!part<QCheckBox>(form, "switch_usePrinter")->isEnabled());
        m_session->standin.clearReceived();
        // Calls apply() directly instead of clicking, so the refusal is shown to lie in the save
        // itself and not only in disabled widgets. The optional must hold false; a task without a
        // result would fail the comparison.
        QCOMPARE(pos_mw_testing::outcome(form->apply()).value, std::optional<bool>(false));
        QCOMPARE(requestsTo(*m_session, QStringLiteral("settings"), "POST"), 0);
    }

    // ---- roles ----

    void rolesAreSavedAsFiveTexts()
    {
        QPointer<PrintersAssignment> form = open(new PrintersAssignment(ds));
        auto *bar = part<QComboBox>(form, "barPrinter");
        // A role stores the number of a printer slot as text, while the label also shows that
        // slot's printer name.
        QCOMPARE(bar->currentData().toString(), QStringLiteral("2"));
        QVERIFY(bar->currentText().contains(QStringLiteral("Kuhinja-58")));
        // The list starts at slot 1, so index 4 is slot 5. Its label ends in "(-)" in the place
        // where the bar printer's label shows a name.
        QVERIFY(part<QComboBox>(form, "reportsPrinter")->itemText(4).endsWith(QStringLiteral("5 (-)")));
        pick(part<QComboBox>(form, "reportsPrinter"), QStringLiteral("4"));
        confirm(form, "printersAssignConfirm");
        QTRY_VERIFY(!form);
        const Json settings = storedSettings();
        QVERIFY(settings["reportsPrinter"] == Json("4"));
        // Only the reports role was changed. The other roles must come back with their old values
        // and still as texts, "2" and not 2.
        QVERIFY(settings["barPrinter"] == Json("2"));
        QVERIFY(settings["receiptsPrinter"] == Json("1"));
        QVERIFY(ds->deviceSettings()->at("reportsPrinter") == Json("4"));
    }

    // ---- header and footer ----

    void headerAndFooterAreSavedAwaited()
    {
        // The form is built first and opened afterwards, so that the spy is connected before
        // loading can report. Opened in one step, the signal might be missed and the wait would
        // run out.
        QPointer<InvoicePrintData> form = new InvoicePrintData(ds);
        QSignalSpy loaded(form.data(), &InvoicePrintData::loaded);
        open(form.data());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.first().first().toBool(), true);
        auto *header = part<QPlainTextEdit>(form, "invoiceHeaderText");
        QCOMPARE(header->toPlainText(), QStringLiteral("Продавница Код Мике\nКраља Петра I 12, Нови Сад"));
        // The trailing line break matters: the text is split at each break, so "Мика\n" is stored
        // as two lines, the second one empty.
        header->setPlainText(QStringLiteral("Мика\n"));
        part<QPlainTextEdit>(form, "invoiceDiscountText")->setPlainText(QStringLiteral("  Попуст  "));
        part<QCheckBox>(form, "switch_receiptCutPaperAfterHeader")->setChecked(true);
        confirm(form, "invoicePrintConfirm");
        QTRY_VERIFY(!form);
        const Json settings = storedSettings();
        QCOMPARE(dumped(settings["receiptHeaderTextLines"]), QStringLiteral(R"(["Мика",""])"));
        // Unlike the header lines, the discount text loses its surrounding spaces before it is
        // stored.
        QVERIFY(settings["receiptDiscountText"] == Json("Попуст"));
        QVERIFY(settings["receiptCutPaperAfterHeader"] == Json(true));
        QVERIFY(settings["invoiceMemorandumImageBase64"] == Json(""));
        QVERIFY(mw_settings::kReceiptCutPaperAfterHeader.isOn(ds->deviceSettings()));
        QVERIFY(toasts().contains(l10n::tr(QStringLiteral("settingsSaved"))));
    }

    void aRefusedHeaderSaveIsReportedAndTheFormStays()
    {
        QPointer<InvoicePrintData> form = new InvoicePrintData(ds);
        QSignalSpy loaded(form.data(), &InvoicePrintData::loaded);
        open(form.data());
        QVERIFY(loaded.wait());
        // The fault is added only after the form has loaded and covers only POST, so it is the
        // save that fails and not the read.
        StandinFault fault;
        fault.path = QStringLiteral("settings");
        fault.method = "POST";
        fault.status = 503;
        m_session->standin.addFault(fault);
        part<QPlainTextEdit>(form, "invoiceFootText")->setPlainText(QStringLiteral("Довиђења"));
        const Json before = storedSettings();
        confirm(form, "invoicePrintConfirm");
        QTRY_COMPARE(toasts().size(), 1);
        // The translated message has a placeholder in braces, which the toast shows filled in.
        // Only the text before the first brace can be compared.
        QVERIFY(toasts().first().startsWith(l10n::tr(QStringLiteral("invoicePrintSaveFailed")).section(u'{', 0, 0)));
        QVERIFY(form);
        QCOMPARE(part<QPlainTextEdit>(form, "invoiceFootText")->toPlainText(), QStringLiteral("Довиђења"));
        QVERIFY(storedSettings() == before);
        QTRY_VERIFY(part<QPushButton>(form, "invoicePrintConfirm")->isEnabled());
    }

    void afterAFailedReadNothingIsTakenOverOrStored()
    {
        // The fault must be in place before the form opens, since reading starts with the form and
        // not with a click.
        StandinFault fault;
        fault.path = QStringLiteral("settings");
        fault.method = "GET";
        fault.status = 500;
        m_session->standin.addFault(fault);
        QPointer<InvoicePrintData> form = new InvoicePrintData(ds);
        QSignalSpy loaded(form.data(), &InvoicePrintData::loaded);
        open(form.data());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.first().first().toBool(), false);
        QCOMPARE(toasts().size(), 1);
        QVERIFY(part<QWidget>(form, "invoicePrintLoadFailed")->isVisibleTo(form));
        QVERIFY(!part<QPushButton>(form, "invoicePrintConfirm")->isEnabled());
        // After the failed read the form must not turn to the device data instead, nor write
        // anything back; either could replace a good header with values nobody chose.
        QCOMPARE(requestsTo(*m_session, QStringLiteral("device/data"), "GET"), 0);
        QCOMPARE(requestsTo(*m_session, QStringLiteral("settings"), "POST"), 0);
    }

    void downloadStoresTheDevicesPrintData()
    {
        QPointer<InvoicePrintData> form = new InvoicePrintData(ds);
        QSignalSpy loaded(form.data(), &InvoicePrintData::loaded);
        open(form.data());
        QVERIFY(loaded.wait());
        // The device data are changed only after the form has loaded, so the new footer can reach
        // the field only through the download.
        Json data = m_session->standin.state().deviceData;
        data["receiptFooterTextLines"] = "Видимо се\nсутра";
        m_session->standin.state().deviceData = data;
        QSignalSpy downloaded(form.data(), &InvoicePrintData::downloaded);
        part<QPushButton>(form, "downloadFromServer")->click();
        QVERIFY(downloaded.wait());
        QCOMPARE(downloaded.first().first().toBool(), true);
        // The same footer appears in two shapes: one text with a line break in the field and in
        // the device data, but a list of lines in the settings. It is stored without confirm, and
        // the form stays open.
        QCOMPARE(part<QPlainTextEdit>(form, "invoiceFootText")->toPlainText(), QStringLiteral("Видимо се\nсутра"));
        QCOMPARE(dumped(storedSettings()["receiptFooterTextLines"]), QStringLiteral(R"(["Видимо се","сутра"])"));
        QVERIFY(form);
    }

    void pickedImagesAreCappedAndMustDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a picture") << pngBytes() << QString();
        // Starts like a GIF but has no picture behind it, so a check of the leading bytes alone
        // would let it through; the data must really decode.
        QTest::newRow("not a picture") << QByteArray("GIF89a but not really") << "receiptImageUnreadable";
        // 1024 * 1024 + 1 is 1048577 bytes, one more than 1 MiB. These bytes would not decode
        // either, so the expected message also shows that the size is judged before the decoding.
        QTest::newRow("too large") << QByteArray(1024 * 1024 + 1, 'x') << "receiptImageTooLarge";
    }
    void pickedImagesAreCappedAndMustDecode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out buffered data, so the form reads the complete file when it is picked.
        file.close();
        ScriptedFileChooser chooser;
        chooser.answerWith(path);
        QPointer<InvoicePrintData> form = new InvoicePrintData(ds);
        QSignalSpy loaded(form.data(), &InvoicePrintData::loaded);
        open(form.data());
        QVERIFY(loaded.wait());
        part<QPushButton>(form, "invoiceHeaderImagePick")->click();
        QTRY_COMPARE(chooser.asks(), 1);
        if (!refusal.isEmpty()) {
            QTRY_COMPARE(toasts(), QStringList{l10n::tr(refusal)});
            // The clear button is enabled only when there is an image, so a disabled one shows
            // that the refused file was not taken over.
            QVERIFY(!part<QToolButton>(form, "invoiceHeaderImageClear")->isEnabled());
            return;
        }
        QTRY_VERIFY(part<QToolButton>(form, "invoiceHeaderImageClear")->isEnabled());
        confirm(form, "invoicePrintConfirm");
        QTRY_VERIFY(!form);
        // The stored text is the base64 of the file's own bytes, so the picture is neither scaled
        // nor encoded anew on its way to the settings.
        QCOMPARE(QString::fromStdString(storedSettings()["receiptHeaderImage"].get<std::string>()),
                 QString::fromLatin1(bytes.toBase64()));
    }

    // ---- point-of-sale name ----

    void thePosNameIsStoredTrimmedAndNeverBlank()
    {
        QPointer<PosNameForm> form = new PosNameForm(ds);
        QSignalSpy loaded(form.data(), &PosNameForm::loaded);
        open(form.data());
        QVERIFY(loaded.wait());
        QCOMPARE(part<QLineEdit>(form, "posName")->text(), QStringLiteral("Каса 1"));
        part<QPushButton>(form, "posNameClean")->click();
        setText(form, "posName", QStringLiteral("   "));
        m_session->standin.clearReceived();
        confirm(form, "posNameConfirm");
        // Lets pending events run once, so that a request queued by the click would have a chance
        // to be sent before the count.
        QTest::qWait(0);
        QCOMPARE(requestsTo(*m_session, QStringLiteral("settings"), "POST"), 0);
        QVERIFY(form);
        setText(form, "posName", QStringLiteral("  Каса 2  "));
        confirm(form, "posNameConfirm");
        QTRY_VERIFY(!form);
        QVERIFY(storedSettings()["posName"] == Json("Каса 2"));
        QCOMPARE(mw_settings::kPosName.get(ds->deviceSettings()), std::optional<QString>(QStringLiteral("Каса 2")));
    }

    void aPosNameThatCannotBeReadSaysSo()
    {
        // The connection is cut before the form exists, so its very first read fails. The form
        // must then report false, show one toast and leave the name empty rather than show a
        // made-up one.
        m_session->pointAtNothing();
        QPointer<PosNameForm> form = new PosNameForm(ds);
        QSignalSpy loaded(form.data(), &PosNameForm::loaded);
        open(form.data());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.first().first().toBool(), false);
        QCOMPARE(toasts().size(), 1);
        QCOMPARE(part<QLineEdit>(form, "posName")->text(), QString());
    }

    // ---- instant-payment QR ----

    void theIpsQrFormChecksBeforeItStores()
    {
        QPointer<IpsQRSettings> form = open(new IpsQRSettings(ds));
        auto *account = part<QLineEdit>(form, "accountNumber");
        // The account field cannot be edited until the switch below turns the feature on; the
        // switch stores its own preference at once.
        QVERIFY(account->isReadOnly());
        part<QCheckBox>(form, "switch_enableIpsQr")->click();
        QCOMPARE(m_prefs->getString(QStringLiteral("ipsQrEnabled")), std::optional<QString>(QStringLiteral("enabled")));
        QTest::mouseClick(account, Qt::LeftButton, {}, account->rect().center());
        QTest::keyClicks(account, QStringLiteral("2651234"));
        QTest::keyClicks(account, QStringLiteral("88"));
        // Moving the focus away completes the number. The typed 265123488 splits into 265, 1234
        // and 88, and the middle part is padded with zeros to 13 digits, giving
        // 265-0000000001234-88.
        part<QLineEdit>(form, "businessName")->setFocus();
        QCOMPARE(account->text(), QStringLiteral("265-0000000001234-88"));
        setText(form, "businessName", QStringLiteral("   "));
        setText(form, "paymentCode", QStringLiteral("221"));
        confirm(form, "ipsQrConfirm");
        QTRY_COMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("businessNameRequired"))});
        QVERIFY(form);
        // A name of spaces alone counts as missing, and the refusal must come before anything is
        // stored, so the preference does not exist yet.
        QVERIFY(!m_prefs->getString(QStringLiteral("ipsQrSettings")));
        setText(form, "businessName", QStringLiteral(" Mika Trgovina DOO "));
        confirm(form, "ipsQrConfirm");
        QTRY_VERIFY(!form);
        // The account is stored as 18 plain digits without the dashes, the name is trimmed, and
        // the address and city left blank are kept as empty texts rather than dropped.
        QCOMPARE(dumped(pref::kIpsQrSettings.objectOrEmpty(*m_prefs)),
                 QStringLiteral(R"({"accountNumber":"265000000000123488","businessName":"Mika Trgovina DOO",)"
                                R"("address":"","city":"","paymentCode":"221"})"));
    }

    // ---- the section and the stand-in ----

    void theSettingsListOffersPrintingByRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with the right") << true;
        QTest::newRow("without") << false;
    }
    void theSettingsListOffersPrintingByRight()
    {
        QFETCH(bool, right);
        ds->signIn(withPrintRight(right));
        SettingsScreen screen(ds, false, m_window.get());
        // Without the right the button is not there at all, so the lookup gives null; it is not
        // merely hidden or disabled, which findChild() would still find.
        QCOMPARE(screen.findChild<QPushButton *>(QStringLiteral("settingsSection_print")) != nullptr, right);
    }

    void theStandinRefusesSlotMapsOfTheWrongKinds_data()
    {
        // Each body has one thing wrong, so a failing row points at a single rule. The last one
        // shows that the rules also hold for slot keys at the top level, where the cloud slot
        // keeps its values.
        QTest::addColumn<QString>("body");
        QTest::newRow("width as a number") << R"({"printerSettings":{"1":{"receiptWidth":576}}})";
        QTest::newRow("font size as text") << R"({"printerSettings":{"1":{"receiptFontSizeNormal":"24"}}})";
        QTest::newRow("paper width null") << R"({"printerSettings":{"1":{"paperWidth":null}}})";
        QTest::newRow("a slot that does not exist") << R"({"printerSettings":{"6":{"printerName":"X"}}})";
        QTest::newRow("a role as a number") << R"({"barPrinter":2})";
        QTest::newRow("cloud slot keys") << R"({"receiptsDelay":"5"})";
    }
    void theStandinRefusesSlotMapsOfTheWrongKinds()
    {
        QFETCH(QString, body);
        const Json before = storedSettings();
        const auto answer = pos_mw_testing::outcome(PosMwUtils::setSettingsFromMap(Json::parse(body.toStdString())));
        QVERIFY(answer.value);
        const ErrorResponse *error = std::get_if<ErrorResponse>(&*answer.value);
        QVERIFY(error);
        // An error that carries no status code is counted as 400 here; any other code fails the
        // test.
        QCOMPARE(error->statusCode.value_or(400), 400);
        // A refused body must leave the settings exactly as they were, with no part of it stored.
        QVERIFY(storedSettings() == before);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstPrintSettings)
#include "tst_print_settings.moc"
