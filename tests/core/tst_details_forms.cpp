// The rules of the invoice details and final-receipt forms, from tables: what a
// confirmation writes or which message it gives, the coded buyer IDs, and the typed
// receipt numbers that may be looked up.
#include "core/rules/final_invoice_form.h"
#include "core/rules/invoice_details_form.h"
#include "core/middleware/receipt_lookup.h"

#include <QTest>

namespace form = invoice_details_form;

// Checks the form rules as plain functions: typed texts and a context go in, and a decision comes
// out with either a message key or the values to write. The invoice details and final-receipt
// forms each have a decide function, tested with tables of accepted and refused input. Around them
// are tests of the helpers that split stored values back into form fields, find taxed lines and
// judge typed receipt numbers. The tests share no state, so they can run in any order.
class TstDetailsForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row spoils one field and leaves the others valid or empty, so the expected message
    // names the check that refused it. The error column holds message keys, not the texts shown to
    // a user.
    void detailsChecksInOrder_data()
    {
        QTest::addColumn<QString>("refDocDate");
        QTest::addColumn<QString>("issueDate");
        QTest::addColumn<QString>("buyerId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("purposeFiscal");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("error"); // empty: accepted

        const QString ok = QStringLiteral("01.02.2024 10:11:12");
        QTest::newRow("plain date") << ok << "" << "101" << "" << true << "" << "" << "" << "";
        QTest::newRow("point after the year")
            << "01.02.2024. 10:11:12" << "" << "101" << "" << true << "" << "" << "" << "";
        QTest::newRow("ISO referent date") << "2024-02-01" << "" << "" << "" << true << "" << ""
                                           << "" << "errorDateTimeFormat";
        QTest::newRow("date without time") << "01.02.2024" << "" << "" << "" << true << "" << ""
                                           << "" << "errorDateTimeFormat";
        QTest::newRow("issue date checked too") << ok << "sutra" << "" << "" << true << "" << ""
                                                << "" << "errorDateTimeFormat";
        // Both the date and the buyer ID are wrong here. The date message wins, which fixes the
        // order of these two checks.
        QTest::newRow("date before buyer ID") << "x" << "" << "Ђ1" << "" << true << "" << ""
                                              << "" << "errorDateTimeFormat";
        QTest::newRow("cyrillic buyer ID") << ok << "" << "Ђорђе" << "" << true << "" << "" << ""
                                           << "errorBuyerIdFormat";
        QTest::newRow("tab in buyer ID") << ok << "" << "12\t3" << "" << true << "" << "" << ""
                                         << "errorBuyerIdFormat";
        // A space and signs up to the tilde are accepted; the rows above show that a tab and
        // letters outside ASCII are not.
        QTest::newRow("printable ASCII buyer ID")
            << ok << "" << "A-1 ~!" << "" << true << "" << "" << "" << "";
        // Length and content have separate messages: "12" is too short, while "1a2" has the right
        // length and fails on its letter. An empty code passes both checks.
        QTest::newRow("code of two") << ok << "" << "" << "12" << true << "" << "" << ""
                                     << "ipsPaymentCodeInvalidLength";
        QTest::newRow("code not digits") << ok << "" << "" << "1a2" << true << "" << "" << ""
                                         << "ipsPaymentCodeInvalid";
        QTest::newRow("empty code") << ok << "" << "" << "" << true << "" << "" << "" << "";
        // With purposeFiscal false the user's own purpose is used, so it may not be empty. The
        // rows with purposeFiscal true leave it empty and pass.
        QTest::newRow("own purpose empty") << ok << "" << "" << "289" << false << "" << "" << ""
                                           << "ipsPaymentPurposeInvalid";
        QTest::newRow("purpose with bar") << ok << "" << "" << "289" << false << "a|b" << ""
                                          << "" << "ipsPaymentPurposeInvalid";
        QTest::newRow("purpose too long") << ok << "" << "" << "289" << false
                                          << QString(36, u'a') << "" << ""
                                          << "ipsPaymentPurposeTooLong";
        // Letters with diacritics, low and high quotes, the hash, the at sign and brackets are
        // allowed, unlike the bar in the row above.
        QTest::newRow("purpose of allowed signs")
            << ok << "" << "" << "289" << false << "Plaćanje „računa” #12 @Ž (x)" << "" << "" << "";
        QTest::newRow("model of one") << ok << "" << "" << "" << true << "" << "9" << ""
                                      << "ipsReferenceModelInvalidLength";
        QTest::newRow("reference too long") << ok << "" << "" << "" << true << "" << "11"
                                            << QString(21, u'1') << "ipsReferenceNumberTooLong";
        // The underscore is what is refused. A hyphen is allowed, as "20-123" and "21-123" in the
        // rows below show.
        QTest::newRow("reference with sign") << ok << "" << "" << "" << true << "" << "11"
                                             << "12_3" << "ipsReferenceNumberInvalid";
        // 123 x 100 mod 97 = 78, so the control number is 98 - 78 = 20.
        QTest::newRow("model 97 valid") << ok << "" << "" << "" << true << "" << "97" << "20-123"
                                        << "";
        // The digits 123 need the control number 20, so 21 in front of them is refused.
        QTest::newRow("model 97 invalid") << ok << "" << "" << "" << true << "" << "97"
                                          << "21-123" << "ipsReferenceNumberMod97Invalid";
        // The same reference as in the row above passes under model 11, so the control number is
        // checked for model 97 only among these two.
        QTest::newRow("model 11 not checked")
            << ok << "" << "" << "" << true << "" << "11" << "21-123" << "";
    }
    void detailsChecksInOrder()
    {
        QFETCH(QString, refDocDate);
        QFETCH(QString, issueDate);
        QFETCH(QString, buyerId);
        QFETCH(QString, code);
        QFETCH(bool, purposeFiscal);
        QFETCH(QString, purpose);
        QFETCH(QString, model);
        QFETCH(QString, reference);
        QFETCH(QString, error);
        form::Fields fields;
        fields.refDocDate = refDocDate;
        fields.issueDate = issueDate;
        fields.buyerIdType = 10;
        fields.buyerId = buyerId;
        fields.ips = {code, purposeFiscal, purpose, model, reference};
        form::Context context;
        // This has to be true for the last check to work: without it no IPS preference is written
        // even when the form is accepted, and every accepted row would fail.
        context.ipsApplies = true;
        const form::Decision decision = form::decide(fields, context);
        QCOMPARE(decision.error.value_or(QString()), error);
        // A refusal writes nothing, not the preference either.
        QCOMPARE(decision.ipsPreference.has_value(), error.isEmpty());
    }

    // Follows one accepted form through to the stored header. Spaces and the line break around
    // texts are cut off, and the buyer ID is joined with its type, so 12 and " 1002:5501 " become
    // "12:1002:5501". The second part then reuses the same fields with a changed number and
    // context.
    void detailsWriteTheHeader()
    {
        form::Fields fields;
        fields.refDocNr = QStringLiteral(" XY12QW34-XY12QW34-7 ");
        fields.refDocDate = QStringLiteral("01.02.2024. 10:11:12");
        fields.buyerIdType = 12;
        fields.buyerId = QStringLiteral(" 1002:5501 ");
        fields.costCenterType = std::nullopt;
        fields.costCenter = QStringLiteral("   ");
        fields.note = QStringLiteral(" hvala \n");
        fields.ips = {QStringLiteral("289"), true, QStringLiteral("ignored"), QString(),
                      QStringLiteral("12-34")};
        form::Context context;
        context.ipsApplies = true;
        context.refNrPrefix = QStringLiteral("XY12QW34-XY12QW34-");
        // The account number is text in the settings but a 64-bit integer in the invoice data; its
        // 18 digits fit that type.
        context.ipsSettings = Json{{"accountNumber", "160000000000123456"},
                                   {"businessName", "Radnja"}, {"paymentCode", "221"}};
        const form::Decision decision = form::decide(fields, context);
        QVERIFY(!decision.error);
        const InvoiceDetailsData &d = decision.details;
        QCOMPARE(d.referentDocumentNumber, std::optional(QStringLiteral("XY12QW34-XY12QW34-7")));
        QCOMPARE(d.referentDocumentDT->dateTime(),
                 QDateTime(QDate(2024, 2, 1), QTime(10, 11, 12)));
        QCOMPARE(d.buyerId, std::optional(QStringLiteral("12:1002:5501")));
        QVERIFY(!d.buyerCostCenterId); // spaces only: no cost centre at all
        QVERIFY(!d.dateAndTimeOfIssue);
        QCOMPARE(d.note, QStringLiteral("hvala"));
        QVERIFY(d.nbsIpsQrCodeData);
        // An empty model is written as "00" and the hyphen is dropped, so "12-34" becomes "00" +
        // "1234".
        QCOMPARE(d.nbsIpsQrCodeData->referenceNumber, std::optional(QStringLiteral("001234")));
        QCOMPARE(d.nbsIpsQrCodeData->accountNumber, std::optional<qint64>(160000000000123456));
        QCOMPARE(d.nbsIpsQrCodeData->businessName, std::optional(QStringLiteral("Radnja")));
        // The settings hold no city, so the field stays absent instead of becoming an empty text.
        QVERIFY(!d.nbsIpsQrCodeData->city);
        QVERIFY(!d.nbsIpsQrCodeData->paymentPurpose); // the fiscal purpose
        // The preference keeps the reference as it was typed, with its hyphen and without "00", so
        // the form can show it again. The purpose "ignored" is stored empty because the fiscal
        // purpose is chosen. The texts are compared whole, so the order of the keys matters too.
        QCOMPARE(rec::dump(*decision.ipsPreference),
                 std::string(R"({"paymentCode":"289","paymentPurposeFiscal":true,)"
                             R"("paymentPurpose":"","referenceModel":"","referenceNumber":"12-34"})"));

        // The number left at the prefix is no number; no IPS off a proforma.
        fields.refDocNr = context.refNrPrefix;
        context.ipsApplies = false;
        const form::Decision plain = form::decide(fields, context);
        QVERIFY(!plain.details.referentDocumentNumber);
        QVERIFY(!plain.details.nbsIpsQrCodeData);
        QVERIFY(!plain.ipsPreference);
    }

    // The text before the first colon is a code only if it is known for the kind being read.
    // "12:1002:5501" therefore gives 12 and "1002:5501", with the second colon kept in the value.
    // Otherwise the whole text is the value and there is no code: "99:100" stays as it is, and so
    // does "12:X" when read as a cost centre.
    void buyerCodes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("costCenter");
        QTest::addColumn<int>("code"); // 0: none
        QTest::addColumn<QString>("value");
        QTest::newRow("value with colons") << "12:1002:5501" << false << 12 << "1002:5501";
        QTest::newRow("not a buyer code") << "99:100" << false << 0 << "99:100";
        QTest::newRow("cost-centre code") << "20:AB12" << true << 20 << "AB12";
        QTest::newRow("buyer-only code as cost centre") << "12:X" << true << 0 << "12:X";
        QTest::newRow("no code") << "4711" << false << 0 << "4711";
    }
    void buyerCodes()
    {
        QFETCH(QString, stored);
        QFETCH(bool, costCenter);
        QFETCH(int, code);
        QFETCH(QString, value);
        const form::CodedValue read = buyer_codes::read(
            stored, costCenter ? buyer_codes::Kind::CostCenter : buyer_codes::Kind::BuyerId);
        // Zero stands in for a missing code, which works because no row expects 0 as a real code.
        QCOMPARE(read.code.value_or(0), code);
        QCOMPARE(read.value, value);
        // Written back unchanged.
        QCOMPARE(buyer_codes::write(read.code, read.value), std::optional(stored));
        // A picked number takes any integer code.
        QCOMPARE(form::readPicked(QStringLiteral("99:5")).code, std::optional(99));
    }

    // A stored reference holds the model and the number in one text, and opening the form splits
    // them: "97123" becomes model "97" and reference "123". A stored purpose means that the fiscal
    // one was not chosen.
    void ipsOpensFromTheBill()
    {
        NbsIpsQrCodeData data;
        data.referenceNumber = QStringLiteral("97123");
        data.paymentPurpose = QStringLiteral("Uplata");
        form::IpsFields opened = form::ipsFieldsFrom(data, Json{{"paymentCode", "221"}});
        QCOMPARE(opened.model, QStringLiteral("97"));
        QCOMPARE(opened.reference, QStringLiteral("123"));
        QVERIFY(!opened.purposeFiscal);
        QCOMPARE(opened.paymentCode, QStringLiteral("221")); // the settings' default
        // Two characters would leave no number behind a model, so the whole text is taken as the
        // reference and the model stays empty.
        data.referenceNumber = QStringLiteral("12");
        opened = form::ipsFieldsFrom(data, form::ipsSettings(QStringLiteral("[1]")));
        QCOMPARE(opened.model, QString());
        QCOMPARE(opened.reference, QStringLiteral("12"));
        QCOMPARE(opened.paymentCode, QString()); // settings that are no object count as empty
    }

    // A line counts as taxed when one of its labels has a rate above zero in the current tax
    // rates. The label with rate 0 is known but does not count, and one taxed line among others is
    // enough.
    void taxedLinesNeedAKnownTaxedRate()
    {
        Status status;
        TaxRateGroup group;
        TaxCategory category;
        category.taxRates = {TaxRate{20, QStringLiteral("Ђ")}, TaxRate{0, QStringLiteral("Г")}};
        group.taxCategories = {category};
        status.currentTaxRates = group;
        Item zero;
        zero.labels = {QStringLiteral("Г")};
        Item taxed;
        taxed.labels = {QStringLiteral("Ђ")};
        QVERIFY(!form::hasArticlesWithTax({zero}, status));
        QVERIFY(form::hasArticlesWithTax({zero, taxed}, status));
        // Without a status no rate is known, so even the line that counted as taxed above gives
        // false.
        QVERIFY(!form::hasArticlesWithTax({taxed}, std::nullopt));
    }

    // The advance map is made only when both the paid amount and the tax are filled in. The number
    // and the date are optional and do not affect it. A refused date stops everything, including
    // the number and the amounts that were valid in themselves.
    void finalInvoiceSetData_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("hasMap");
        QTest::addColumn<QString>("storedNumber"); // empty: left as it was
        QTest::addColumn<bool>("storesDate");
        QTest::newRow("all four") << "UID12345-UID12345-17" << "01.02.2024. 10:11:12"
                                  << "1.234,50" << "205,75" << "" << true
                                  << "UID12345-UID12345-17" << true;
        QTest::newRow("bare prefix kept out") << "UID12345-UID12345-" << "" << "10,00" << "1,00"
                                              << "" << true << "" << false;
        // A tax of spaces only counts as empty, so there is no map although 10,00 was paid. The
        // number is still stored, with its outer spaces cut off.
        QTest::newRow("tax empty: no advance") << " X-Y-1 " << "" << "10,00" << " " << "" << false
                                               << "X-Y-1" << false;
        // "inf" and "nan" are filled in, so the map exists, but neither may get into it as an
        // amount.
        QTest::newRow("paid not finite") << "X-Y-3" << "" << "inf" << "nan" << "" << true << "X-Y-3" << false;
        QTest::newRow("bad date stores nothing") << "X-Y-2" << "01.02.2024" << "10,00" << "1,00"
                                                 << "errorDateTimeFormat" << false << "" << false;
    }
    void finalInvoiceSetData()
    {
        QFETCH(QString, number);
        QFETCH(QString, dateTime);
        QFETCH(QString, paid);
        QFETCH(QString, tax);
        QFETCH(QString, error);
        QFETCH(bool, hasMap);
        QFETCH(QString, storedNumber);
        QFETCH(bool, storesDate);
        // The prefix built from UID12345 is what the "bare prefix kept out" row types: a number
        // that equals it counts as not filled in.
        const final_invoice_form::Decision d = final_invoice_form::decide(
            {number, dateTime, paid, tax},
            final_invoice_form::barePrefix(QStringLiteral("UID12345")));
        QCOMPARE(d.error.value_or(QString()), error);
        QCOMPARE(d.advancePaidMap.has_value(), hasMap);
        QCOMPARE(d.number.value_or(QString()), storedNumber);
        QCOMPARE(d.dateTime.has_value(), storesDate);
        // Amounts are read with a point between thousands and a comma before decimals, so
        // "1.234,50" is 1234.5. The map may be opened here because QCOMPARE leaves the function on
        // a mismatch, and this row expects a map.
        if (QTest::currentDataTag() == QByteArray("all four")) {
            QCOMPARE(d.advancePaidMap->value(QStringLiteral("advancePaid")), std::optional(1234.5));
            QCOMPARE(d.advancePaidMap->value(QStringLiteral("advanceTax")), std::optional(205.75));
        }
        if (QTest::currentDataTag() == QByteArray("paid not finite")) {
            // An absent key reads the same as a key with an empty value, so this check accepts
            // both; what it rules out is a number.
            QCOMPARE(d.advancePaidMap->value(QStringLiteral("advancePaid")), std::optional<double>());
            QCOMPARE(d.advancePaidMap->value(QStringLiteral("advanceTax")), std::optional<double>());
        }
    }

    // A receipt number has exactly three non-empty parts joined by hyphens, and each part holds
    // only letters and digits. Letters may be Cyrillic, as in the middle part of the second row.
    void typedReceiptNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("three parts") << "AB12CD34-AB12CD34-1057" << true;
        QTest::newRow("older cyrillic middle") << "AB12CD34-ЂЖ12ЦД34-5" << true;
        QTest::newRow("two parts") << "AB12CD34-1057" << false;
        // Counting parts would not be enough here: split at the hyphens, the text gives "a", "b"
        // and "c/../x". The signs in the last part are what gets it refused, and the same goes for
        // the question mark in the next row.
        QTest::newRow("path") << "a-b-c/../x" << false;
        QTest::newRow("query") << "a-b-c?x=1" << false;
        // The doubled hyphen gives three parts, but the middle one is empty.
        QTest::newRow("empty part") << "AB12CD34--1057" << false;
        QTest::newRow("four parts") << "a-b-c-d" << false;
    }
    void typedReceiptNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(receipt_lookup::isReceiptNumber(typed), accepted);
    }
};

QTEST_GUILESS_MAIN(TstDetailsForms)
#include "tst_details_forms.moc"
