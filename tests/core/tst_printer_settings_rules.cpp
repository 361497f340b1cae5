// The receipt printers' settings as the middleware expects them: the slot map of each kind
// of printer with its key order and value kinds, the rows each kind shows, the pickers'
// side effects, the presets, the interactive-printer warning and the five roles.
#include "core/rules/printer_settings_rules.h"

#include <QTest>

using namespace printer_settings;

namespace {

// Mixes the inputs a user can leave behind. " 576 " is trimmed but stays a text, "24" becomes the
// number 24, and an empty text or "abc" becomes null. "80" becomes the real 80.0, and the folder
// loses its outer blanks. Starting from an empty slot gives the remaining fields their defaults.
SlotForm filled(const QString &name, const QString &type, const QString &layout = QStringLiteral("Slip"))
{
    SlotForm form = formFromSlot(Json::object());
    form.printerName = name;
    form.printerType = type;
    form.receiptLayout = layout;
    form.fields[QStringLiteral("receiptWidth")] = QStringLiteral(" 576 ");
    form.fields[QStringLiteral("receiptFontSizeNormal")] = QStringLiteral("24");
    form.fields[QStringLiteral("receiptFontSizeLarge")] = QString();
    form.fields[QStringLiteral("qrCodeSize")] = QStringLiteral("abc");
    form.fields[QStringLiteral("receiptsDelay")] = QStringLiteral("5");
    form.fields[QStringLiteral("paperWidth")] = QStringLiteral("80");
    form.fields[QStringLiteral("paperHeight")] = QStringLiteral("297.5");
    form.fields[QStringLiteral("paperMargin")] = QStringLiteral("0");
    form.fields[QStringLiteral("printerDpi")] = QStringLiteral("203");
    form.fields[QStringLiteral("pdfOutputFolder")] = QStringLiteral(" C:/Racuni ");
    return form;
}

// The eleven keys that open every expected map, in their fixed order. The piece ends with a comma
// and has no opening brace, so each row adds the brace before it and its own keys after it. The
// fields that filled() does not set appear as null.
const char *kCommon = R"("receiptWidth":"576","receiptFontSizeNormal":24,"receiptFontSizeLarge":null,)"
                      R"("qrCodeSize":null,"receiptFeedLinesBegin":null,"receiptFeedLinesEnd":null,)"
                      R"("receiptSplitMaxHeight":null,"receiptsDelay":5,"usbPrinterWriteBatchSizeKb":null,)"
                      R"("usbPrinterWriteTimeoutMs":null,"usbPrinterReadTimeoutMs":null,)";

} // namespace

class TstPrinterSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slotMapHasTheKeyOrderAndValueKindsOfEachPrinter_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("json");
        const QString common = QString::fromLatin1(kCommon);
        QTest::newRow("EscPos: no paper keys, no folder")
            << false << "POS-80" << "EscPos"
            << "{" + common + R"("printerName":"POS-80","printerType":"EscPos","receiptLayout":"Slip",)"
                   R"("receiptCutPaper":"None","receiptOpenCashDrawer":"None","escPosPrinterCheckStatus":false})";
        // Paper sizes are written as reals even when whole, so "80" gives 80.0 and "0" gives 0.0,
        // while the dpi stays the whole number 203.
        QTest::newRow("System: paper sizes as reals, dpi whole")
            << false << "HP LaserJet" << "System"
            << "{" + common + R"("paperWidth":80.0,"paperHeight":297.5,"paperMargin":0.0,"printerDpi":203,)"
                   R"("printerName":"HP LaserJet","printerType":"System","receiptLayout":"Slip",)"
                   R"("receiptCutPaper":"None","receiptOpenCashDrawer":"None","escPosPrinterCheckStatus":false})";
        // The form says EscPos, yet the map says System: this printer name overrides the chosen
        // type, and it alone brings the folder key.
        QTest::newRow("Save PDF to file: System type and the trimmed folder")
            << false << "Save PDF to file" << "EscPos"
            << "{" + common + R"("paperWidth":80.0,"paperHeight":297.5,"paperMargin":0.0,"printerDpi":203,)"
                   R"("pdfOutputFolder":"C:/Racuni","printerName":"Save PDF to file","printerType":"System",)"
                   R"("receiptLayout":"Slip","receiptCutPaper":"None","receiptOpenCashDrawer":"None",)"
                   R"("escPosPrinterCheckStatus":false})";
        // The form shows the paper rows for this printer, as the row "cloud PDF slip" further down
        // expects, but the keys are written only when the type is System.
        QTest::newRow("cloud PDF: paper keys only with the System type")
            << true << "PDF" << "EscPos"
            << "{" + common + R"("printerName":"PDF","printerType":"EscPos","receiptLayout":"Slip",)"
                   R"("receiptCutPaper":"None","receiptOpenCashDrawer":"None","escPosPrinterCheckStatus":false})";
        // The name has its special meaning only outside the cloud. Here the type stays Cpcl and
        // neither the paper keys nor the folder are written.
        QTest::newRow("a printer called Save PDF to file in the cloud is no folder writer")
            << true << "Save PDF to file" << "Cpcl"
            << "{" + common + R"("printerName":"Save PDF to file","printerType":"Cpcl","receiptLayout":"Slip",)"
                   R"("receiptCutPaper":"None","receiptOpenCashDrawer":"None","escPosPrinterCheckStatus":false})";
    }
    void slotMapHasTheKeyOrderAndValueKindsOfEachPrinter()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, json);
        const auto map = slotMap(filled(name, type), cloud);
        QVERIFY(std::holds_alternative<Json>(map));
        // The dumped texts are compared and not the JSON values, because equal values would hide a
        // real written as a whole number, such as 80 for 80.0.
        QCOMPARE(QString::fromStdString(std::get<Json>(map).dump()), json);
    }

    void anEmptiedWidthIsAnEmptyTextAndAnEmptiedNumberNull()
    {
        SlotForm form = formFromSlot(Json::parse(R"({"receiptWidth":"576","receiptsDelay":5})"));
        form.fields[QStringLiteral("receiptWidth")].clear();
        form.fields[QStringLiteral("receiptsDelay")].clear();
        const Json map = std::get<Json>(slotMap(form, false));
        // The width is the one receipt measure kept as text, so clearing it leaves an empty text,
        // while a cleared number has no text form and becomes null.
        QVERIFY(map.at("receiptWidth") == Json(""));
        QVERIFY(map.at("receiptsDelay").is_null());
    }

    void aPaperSizeThatIsNoNumberNamesItsField_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Paper sizes are stricter than the receipt numbers: an unreadable qrCodeSize quietly
        // becomes null, but an unreadable paper size stops the whole map.
        QTest::newRow("empty width") << "paperWidth" << "";
        QTest::newRow("comma decimal") << "paperHeight" << "297,5";
        // Qt's number parser accepts "inf", but JSON has no way to write infinity, so it needs a
        // refusal of its own.
        QTest::newRow("infinity") << "paperMargin" << "inf";
    }
    void aPaperSizeThatIsNoNumberNamesItsField()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        // The type must be System, because the paper fields are only read for printers whose map
        // has them; an EscPos form would pass with the bad text in it.
        SlotForm form = filled(QStringLiteral("HP"), QStringLiteral("System"));
        form.fields[key] = text;
        const auto map = slotMap(form, false);
        QVERIFY(std::holds_alternative<FieldError>(map));
        // The other paper fields are valid in filled(), so the reported key can only come from the
        // field changed here.
        QCOMPARE(std::get<FieldError>(map).key, key);
    }

    void theBodyNamesOneSlotOrIsTheMapInTheCloud()
    {
        const Json map = Json::parse(R"({"printerName":"POS-80"})");
        // Outside the cloud the map is wrapped under its slot number, so the body names only slot
        // 3 and says nothing about the others.
        QCOMPARE(QString::fromStdString(slotBody(map, false, QStringLiteral("3")).dump()),
                 QStringLiteral(R"({"printerSettings":{"3":{"printerName":"POS-80"}}})"));
        // In the cloud there are no slots: the map is the body, and the slot argument has no
        // effect.
        QVERIFY(slotBody(map, true, QStringLiteral("3")) == map);
    }

    void loadingShowsStoredValuesAsTextsAndDefaultsForAbsentOnes()
    {
        // The width is stored as a number here although slotMap writes it as text, so loading has
        // to accept both forms.
        const std::optional<Json> settings = Json::parse(
            R"({"printerSettings":{"2":{"receiptWidth":576,"paperWidth":80.0,"printerName":"Kuhinja",)"
            R"("escPosPrinterCheckStatus":true}}})");
        const SlotForm two = formFromSlot(slotSource(settings, false, QStringLiteral("2")));
        QCOMPARE(two.field(QStringLiteral("receiptWidth")), QStringLiteral("576"));
        // The real keeps its decimal part as text: 80.0 shows as "80.0" and not as "80".
        QCOMPARE(two.field(QStringLiteral("paperWidth")), QStringLiteral("80.0"));
        QCOMPARE(two.printerName, QStringLiteral("Kuhinja"));
        QVERIFY(two.checkStatus);
        // Slot 4 is not in the settings, so its form must show the defaults and not values left
        // over from slot 2.
        const SlotForm four = formFromSlot(slotSource(settings, false, QStringLiteral("4")));
        QCOMPARE(four.field(QStringLiteral("receiptWidth")), QString());
        QCOMPARE(four.printerType, QStringLiteral("EscPos"));
        QCOMPARE(four.receiptLayout, QStringLiteral("Slip"));
        QCOMPARE(four.receiptCutPaper, QStringLiteral("None"));
        QCOMPARE(four.receiptOpenCashDrawer, QStringLiteral("None"));
        QVERIFY(!four.checkStatus);
        QVERIFY(formFromSlot(slotSource(std::nullopt, false, QStringLiteral("1"))).printerName.isEmpty());
        QCOMPARE(formFromSlot(slotSource(settings, true, QStringLiteral("1"))).printerName, QString());
    }

    void eachPrinterKindShowsItsRows_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("layout");
        // slot usb folder type layout presets receipt cutter escPos paper
        QTest::addColumn<QString>("shown");
        // Read with the column order above, 1001011110 shows the slot picker, type, presets,
        // receipt fields, cutter and EscPos fields, and hides the USB printer, folder, layout and
        // paper rows.
        QTest::newRow("EscPos") << false << "POS-80" << "EscPos" << "Slip" << "1001011110";
        // The graphic type keeps the cutter and drawer but loses the EscPos fields; Cpcl in the
        // next row loses both.
        QTest::newRow("StarGraphic") << false << "Star" << "StarGraphic" << "Slip" << "1001011100";
        QTest::newRow("Cpcl") << false << "Zebra" << "Cpcl" << "Slip" << "1001011000";
        QTest::newRow("System slip") << false << "HP" << "System" << "Slip" << "1001111001";
        // Against the slip row above, the invoice layout drops the presets and receipt fields and
        // keeps only type, layout and paper beside the slot picker.
        QTest::newRow("System invoice") << false << "HP" << "System" << "Invoice" << "1001100001";
        // The type is forced to System for this printer, so its picker is hidden and the folder
        // row takes its place.
        QTest::newRow("Save PDF") << false << "Save PDF to file" << "System" << "Slip" << "1010111001";
        QTest::newRow("cloud PDF invoice") << true << "PDF" << "EscPos" << "Invoice" << "0000100001";
        // The receipt fields are shown but the presets are not, unlike for a System slip outside
        // the cloud, so the two flags cannot be derived from each other.
        QTest::newRow("cloud PDF slip") << true << "PDF" << "EscPos" << "Slip" << "0000101001";
        QTest::newRow("cloud USB") << true << "USB" << "EscPos" << "Slip" << "0101011110";
    }
    void eachPrinterKindShowsItsRows()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, layout);
        QFETCH(QString, shown);
        SlotForm form;
        form.printerName = name;
        form.printerType = type;
        form.receiptLayout = layout;
        const Visibility v = visibility(form, cloud);
        // The order of this array gives each digit its meaning. It must match the column order
        // noted in the data function, or the strings would be compared with the wrong rows.
        const bool flags[] = {v.slotPicker, v.usbPrinter, v.pdfFolder, v.printerType, v.layout,
                              v.presets, v.receiptFields, v.cutterAndDrawer, v.escPosFields, v.paperFields};
        QString got;
        for (bool f : flags)
            got += f ? u'1' : u'0';
        QCOMPARE(got, shown);
    }

    void pickersSetWhatTheirChoiceImplies()
    {
        SlotForm form;
        form.receiptLayout = QStringLiteral("Invoice");
        form.printerType = QStringLiteral("EscPos");
        // The form starts as EscPos, so the System type can only come from picking this printer.
        QCOMPARE(pickPrinter(form, kSavePdfPrinter, false).printerType, QStringLiteral("System"));
        QCOMPARE(pickPrinter(form, QStringLiteral("USB"), true).receiptLayout, QStringLiteral("Slip"));
        // The same form goes into each call and must stay unchanged: had the USB pick in the cloud
        // altered it, the layout here would be Slip and not Invoice.
        QCOMPARE(pickPrinter(form, QStringLiteral("USB"), false).receiptLayout, QStringLiteral("Invoice"));
        for (const char *type : {"EscPos", "Cpcl", "StarGraphic"})
            QCOMPARE(pickType(form, QString::fromLatin1(type)).receiptLayout, QStringLiteral("Slip"));
        // System is the type that can print both layouts, so picking it leaves the chosen Invoice
        // alone, while the three types above force Slip.
        QCOMPARE(pickType(form, QStringLiteral("System")).receiptLayout, QStringLiteral("Invoice"));
    }

    void presetsFillWidthAndFontsOnly()
    {
        SlotForm form = filled(QStringLiteral("POS-80"), QStringLiteral("EscPos"));
        // The argument is the paper width: 58 gives a receipt width of 384 with fonts 19 and 24,
        // and 80 gives 576 with fonts 24 and 30.
        const SlotForm narrow = applyPreset(form, 58);
        QCOMPARE(narrow.field(QStringLiteral("receiptWidth")), QStringLiteral("384"));
        QCOMPARE(narrow.field(QStringLiteral("receiptFontSizeNormal")), QStringLiteral("19"));
        QCOMPARE(narrow.field(QStringLiteral("receiptFontSizeLarge")), QStringLiteral("24"));
        const SlotForm wide = applyPreset(form, 80);
        QCOMPARE(wide.field(QStringLiteral("receiptWidth")), QStringLiteral("576"));
        QCOMPARE(wide.field(QStringLiteral("receiptFontSizeNormal")), QStringLiteral("24"));
        QCOMPARE(wide.field(QStringLiteral("receiptFontSizeLarge")), QStringLiteral("30"));
        QCOMPARE(wide.field(QStringLiteral("receiptsDelay")), QStringLiteral("5"));
        // Even a text that is no number stays as typed, because a preset touches only the width
        // and the two fonts.
        QCOMPARE(wide.field(QStringLiteral("qrCodeSize")), QStringLiteral("abc"));
    }

    void interactivePrintersAreKnownByTheStartOfTheirName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("interactive");
        QTest::newRow("exact") << "Microsoft Print to PDF" << true;
        // The case is ignored and whatever follows the known start is allowed, so a renamed copy
        // of the printer is still recognised.
        QTest::newRow("any case, text after") << "pdf24 (kopija 2)" << true;
        QTest::newRow("fax") << "FAX" << true;
        // The known name has to stand at the beginning; a match further inside the printer's name
        // does not count.
        QTest::newRow("inside only") << "Moj Adobe PDF" << false;
        QTest::newRow("a receipt printer") << "POS-80" << false;
        QTest::newRow("empty") << "" << false;
    }
    void interactivePrintersAreKnownByTheStartOfTheirName()
    {
        QFETCH(QString, name);
        QFETCH(bool, interactive);
        QCOMPARE(isInteractivePrinter(name), interactive);
    }

    void slotLabelsNameTheStoredPrinter()
    {
        const std::optional<Json> settings
            = Json::parse(R"({"printerSettings":{"1":{"printerName":"POS-80"},"2":{"printerName":""}}})");
        QCOMPARE(slotLabel(settings, QStringLiteral("1"), QStringLiteral("Štampač")), QStringLiteral("Štampač 1 (POS-80)"));
        // An empty stored name and a missing copy of the settings both show as "-", so the label
        // never ends in empty brackets.
        QCOMPARE(slotLabel(settings, QStringLiteral("2"), QStringLiteral("P")), QStringLiteral("P 2 (-)"));
        QCOMPARE(slotLabel(std::nullopt, QStringLiteral("5"), QStringLiteral("P")), QStringLiteral("P 5 (-)"));
    }

    void rolesReadAsTextsWithTheirDefaults_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("body");
        // The empty text stands for having no settings at all, which differs from an empty object
        // and could not be parsed as JSON.
        QTest::newRow("no copy: slot 1 five times")
            << "" << R"({"receiptsPrinter":"1","paymentPrinter":"1","ordersPrinter":"1","barPrinter":"1","reportsPrinter":"1"})";
        // With only ordersPrinter set to 3, barPrinter becomes 3 as well, while the other absent
        // roles fall back to 1.
        QTest::newRow("bar follows the orders printer")
            << R"({"ordersPrinter":"3"})"
            << R"({"receiptsPrinter":"1","paymentPrinter":"1","ordersPrinter":"3","barPrinter":"3","reportsPrinter":"1"})";
        // A stored bar printer wins over the orders printer: it stays "2" although the orders role
        // falls back to "1". The number 4 goes out as the text "4".
        QTest::newRow("a stored number goes back as text, an odd value unchanged")
            << R"({"reportsPrinter":4,"paymentPrinter":"7","barPrinter":"2"})"
            << R"({"receiptsPrinter":"1","paymentPrinter":"7","ordersPrinter":"1","barPrinter":"2","reportsPrinter":"4"})";
    }
    void rolesReadAsTextsWithTheirDefaults()
    {
        QFETCH(QString, settings);
        QFETCH(QString, body);
        const std::optional<Json> copy
            = settings.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(settings.toStdString()));
        // Goes through both directions, from settings to roles and back to a body. Comparing the
        // dumped text also pins the key order and that every role is written as a text.
        QCOMPARE(QString::fromStdString(rolesBody(rolesFromSettings(copy)).dump()), body);
    }
};

QTEST_GUILESS_MAIN(TstPrinterSettingsRules)
#include "tst_printer_settings_rules.moc"
