/*
 * Checks the invoice rules at two levels: the structured list of failed properties and codes from
 * validateInvoiceRequest, and the readable text that validateInvoice and errorResponseToString
 * give. The rule tests start from a bill that passes, change it, and compare the resulting list
 * after summary() has flattened it to one string. The text tests read the translated lines, partly
 * from validated bills and partly from replies parsed out of JSON. All tests share the single
 * Localization instance, so the locale is put back after each one and a test that switches it
 * cannot affect the next.
 */
#include "core/localization/localization.h"
#include "core/rules/invoice_validation.h"

#include <QTest>

#include <functional>

using Edit = std::function<void(Invoice &)>;
// Lets a test table hold functions: addColumn<Edit> and QFETCH pass values through Qt's meta-type
// system. The macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

namespace {

// The defaults give a line that passes the rules, so a row states only what it wants to differ.
Item line(const QString &name = QStringLiteral("Хлеб /ком"), double quantity = 1,
          double unitPrice = 10, QStringList labels = {QStringLiteral("Ђ")})
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.labels = std::move(labels);
    // Computed once, here. A row that later changes quantity or unitPrice leaves totalAmount at
    // its old value: with the defaults it stays 1 * 10 = 10.
    item.totalAmount = quantity * unitPrice;
    return item;
}

// A new bill with one line and one payment of 0: what the cashier rings up first.
Invoice validSale()
{
    // The edits below write through invoice.options-> and into payment[0] and items[0] without
    // checking, so the bill must leave here with options set, one payment and one line. The
    // payment of 0 against a line of 10 is accepted for a sale.
    Invoice invoice = Invoice::newBill();
    invoice.cashier = QStringLiteral("Јована");
    invoice.payment = {Payment{0, PaymentType::Cash}};
    invoice.items = {line()};
    return invoice;
}

// Fills in both halves of the reference, number and date. Copies and refunds need the two
// together; the number has the form of eight characters, eight characters and a counter of digits.
void reference(Invoice &invoice)
{
    invoice.referentDocumentNumber = QStringLiteral("AB12CD34-AB12CD34-1057");
    invoice.referentDocumentDT = Timestamp(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
}

// Makes a complete, passing refund out of a valid sale. Rows then remove or spoil one field, so
// that the expected string holds only the error of that field.
void refund(Invoice &invoice)
{
    invoice.transactionType = TransactionType::Refund;
    invoice.buyerId = QStringLiteral("10:123456789");
    reference(invoice);
}

// "property:code,code;property:code", entries in order.
QString summary(const ErrorResponse &response)
{
    // A missing modelState and an empty one both end up as an empty string here. Tests that care
    // about the difference must look at modelState itself.
    QStringList entries;
    for (const ModelState &entry : response.modelState.value_or(QList<ModelState>()))
        entries.append(entry.property.value_or("<none>") + u':' + entry.errors.join(u','));
    return entries.join(u';');
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data is
// not a test: it fills the table for the slot of the same name without the suffix, which then runs
// once per row.
class TestInvoiceValidation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void firstFailingRuleOfEachKind_data();
    void firstFailingRuleOfEachKind();
    void validBillsOfEveryType_data();
    void validBillsOfEveryType();
    void validationLeavesBillAlone();
    void receiptNumberForm_data();
    void receiptNumberForm();
    void sumsAreRoundedOnceAfterAdding();

    void textHasOneLinePerCode();
    void textInEnglishNamesCodeAndProperty();
    void textOfMiddlewareReply();
    void textIsNoneWithoutCodes();
};

// Fixes the language before the first test, because textHasOneLinePerCode expects the wording of
// the fallback locale.
void TestInvoiceValidation::initTestCase()
{
    Localization::instance()->setLocale(Localization::kFallbackLocale);
}

// Runs after each test and each row, also when a failed QCOMPARE has left the test function early.
// Resetting the locale at the end of the tests that use en-US would be skipped in that case.
void TestInvoiceValidation::cleanup()
{
    Localization::instance()->setLocale(Localization::kFallbackLocale);
}

// The expected column uses the format of summary(); an empty string means the edited bill passes.
// The rows follow the order of the rules.
void TestInvoiceValidation::firstFailingRuleOfEachKind_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");

    // The edits run after this function has returned, so the lambdas must capture these strings by
    // value; a capture by reference would dangle.
    const QString s50(50, u'x'), s51(51, u'x');
    // Rules 1 to 8: buyer, cashier, invoice number.
    QTest::newRow("cashier of 50 passes") << Edit([=](Invoice &i) { i.cashier = s50; }) << "";
    QTest::newRow("cashier of 51") << Edit([=](Invoice &i) { i.cashier = s51; }) << "cashier:2803";
    QTest::newRow("cashier of 51 Cyrillic letters")
        << Edit([](Invoice &i) { i.cashier = QString(51, u'Ж'); }) << "cashier:2803";
    // An empty id is not the same as no id: the untouched bill passes without one, while "" is
    // reported as 2805.
    QTest::newRow("buyer id empty") << Edit([](Invoice &i) { i.buyerId = ""; }) << "buyerId:2805";
    // The prefix counts towards the length: "10:" and 18 digits make 21. The next row has 17
    // digits, makes 20 and passes.
    QTest::newRow("buyer id of 21")
        << Edit([](Invoice &i) { i.buyerId = "10:123456789012345678"; }) << "buyerId:2803";
    QTest::newRow("buyer id of 20 passes")
        << Edit([](Invoice &i) { i.buyerId = "10:12345678901234567"; }) << "";
    // Only the cost centre is reported. An empty one does not ask for a buyer, unlike the value
    // "123" further down.
    QTest::newRow("cost centre empty")
        << Edit([](Invoice &i) { i.buyerCostCenterId = ""; }) << "buyerCostCenterId:2805";
    QTest::newRow("cost centre of 51")
        << Edit([=](Invoice &i) {
               // The buyer is set so that the missing-buyer error stays out of the result. Excess
               // length gives 2801 for this field, where cashier and buyer id give 2803.
               i.buyerId = "10:123456789";
               i.buyerCostCenterId = s51;
           })
        << "buyerCostCenterId:2801";
    // The error is filed under buyerId, the property that is missing, not under the cost centre
    // that calls for it.
    QTest::newRow("cost centre without buyer")
        << Edit([](Invoice &i) { i.buyerCostCenterId = "123"; }) << "buyerId:2800";
    // Two rules fail on the same property. Their codes gather in one entry in rule order, first
    // the empty value (2805), then the buyer that the cost centre requires (2800).
    QTest::newRow("cost centre with empty buyer: one entry, two codes")
        << Edit([](Invoice &i) {
               i.buyerId = "";
               i.buyerCostCenterId = "123";
           })
        << "buyerId:2805,2800";
    QTest::newRow("invoice number empty")
        << Edit([](Invoice &i) { i.invoiceNumber = ""; }) << "invoiceNumber:2805";
    QTest::newRow("invoice number of 61")
        << Edit([](Invoice &i) { i.invoiceNumber = QString(61, u'1'); }) << "invoiceNumber:2803";
    // Rules 9 and 10.
    QTest::newRow("no payment") << Edit([](Invoice &i) { i.payment.clear(); }) << "payment:2800";
    QTest::newRow("no line") << Edit([](Invoice &i) { i.items.clear(); }) << "items:2800";
    // Rules 11 to 15: the referenced receipt.
    QTest::newRow("referent number of 51")
        << Edit([=](Invoice &i) { i.referentDocumentNumber = s51; })
        << "referentDocumentNumber:2803";
    // The 51 characters of the row above break the form too, yet give only 2803; 2806 appears when
    // the length is acceptable and the form is not. On a sale, a number without a date is no
    // error.
    QTest::newRow("referent number, second part of 7")
        << Edit([](Invoice &i) { i.referentDocumentNumber = "AB12CD34-AB12CD3-1057"; })
        << "referentDocumentNumber:2806";
    // The counter may not hold a dash: "10-57" makes a fourth part.
    QTest::newRow("referent number of four parts")
        << Edit([](Invoice &i) { i.referentDocumentNumber = "AB12CD34-AB12CD34-10-57"; })
        << "referentDocumentNumber:2806";
    QTest::newRow("referent number, letter in counter")
        << Edit([](Invoice &i) { i.referentDocumentNumber = "AB12CD34-AB12CD34-105a"; })
        << "referentDocumentNumber:2806";
    // An empty number counts as missing (2800) even on a sale, where leaving it out altogether is
    // fine. An empty buyer id gives 2805 instead.
    QTest::newRow("referent number empty")
        << Edit([](Invoice &i) { i.referentDocumentNumber = ""; }) << "referentDocumentNumber:2800";
    QTest::newRow("refund without referent number")
        << Edit([](Invoice &i) {
               refund(i);
               i.referentDocumentNumber.reset();
           })
        << "referentDocumentNumber:2800";
    // Being empty and being required on a refund both lead to 2800, but the code must appear once.
    QTest::newRow("refund with empty referent number: one code")
        << Edit([](Invoice &i) {
               refund(i);
               i.referentDocumentNumber = "";
           })
        << "referentDocumentNumber:2800";
    QTest::newRow("refund without referent date")
        << Edit([](Invoice &i) {
               refund(i);
               i.referentDocumentDT.reset();
           })
        << "referentDocumentDT:2800";
    // The bill is still a sale here, so it is the type Copy alone that demands number and date.
    QTest::newRow("copy without reference")
        << Edit([](Invoice &i) { i.invoiceType = InvoiceType::Copy; })
        << "referentDocumentNumber:2800;referentDocumentDT:2800";
    // Rule 16: a refund pays back no more than its lines.
    QTest::newRow("refund paying 100.00 of 100.00 passes")
        << Edit([](Invoice &i) {
               refund(i);
               i.items = {line("a", 1, 60), line("b", 1, 40)};
               // 60 + 40.004 = 100.004, which rounds to 100.00 and so does not exceed the lines.
               // With 40.01 in the next row the sum is 100.01 and the refund fails.
               i.payment = {Payment{60, PaymentType::Cash}, Payment{40.004, PaymentType::Card}};
           })
        << "";
    QTest::newRow("refund paying 100.01 of 100.00")
        << Edit([](Invoice &i) {
               refund(i);
               i.items = {line("a", 1, 60), line("b", 1, 40)};
               i.payment = {Payment{60, PaymentType::Cash}, Payment{40.01, PaymentType::Card}};
           })
        << "payment:3100";
    // The limit holds for refunds only: 500 is paid here for a line of 10.
    QTest::newRow("sale paying more than its lines passes")
        << Edit([](Invoice &i) { i.payment = {Payment{500, PaymentType::Cash}}; }) << "";
    // Rules 17 and 18.
    QTest::newRow("no options pass") << Edit([](Invoice &i) { i.options.reset(); }) << "";
    QTest::newRow("options without values pass")
        << Edit([](Invoice &i) { i.options = Options{}; }) << "";
    QTest::newRow("omit text 2")
        << Edit([](Invoice &i) { i.options->omitTextualRepresentation = 2; })
        << "options.omitTextualRepresentation:2805";
    // The reported path is spelled omitQrCodeGen, while the C++ member is omitQRCodeGen. The
    // expected strings follow the reported path.
    QTest::newRow("omit QR code -1")
        << Edit([](Invoice &i) { i.options->omitQRCodeGen = -1; }) << "options.omitQrCodeGen:2805";
    // Rule 19: each payment under its own index.
    QTest::newRow("negative second payment")
        << Edit([](Invoice &i) {
               // Indexes start at 0, so the second payment is payment[1].
               i.payment = {Payment{5, PaymentType::Cash}, Payment{-1, PaymentType::Card}};
           })
        << "payment[1].amount:2805";
    // NaN makes every ordered comparison false, so a plain test for "amount < 0" would let it
    // through. The rule has to reject it as well.
    QTest::newRow("payment that is no number")
        << Edit([](Invoice &i) { i.payment[0].amount = qQNaN(); }) << "payment[0].amount:2805";
    // Rules 20 to 26: every line under index 0.
    QTest::newRow("gtin of 5 on two lines")
        << Edit([](Invoice &i) {
               // Two bad lines add two codes to the same items[0] entry; the index does not tell
               // which line failed.
               i.items = {line(), line("Млеко", 2, 120)};
               i.items[0].gtin = "12345";
               i.items[1].gtin = "54321";
           })
        << "items[0].gtin:2805,2805";
    QTest::newRow("gtin of 15 on the third line")
        << Edit([](Invoice &i) {
               // The bad code is on items[2], yet the report names items[0].
               i.items = {line(), line(), line()};
               i.items[2].gtin = QString(15, u'8');
           })
        << "items[0].gtin:2805";
    QTest::newRow("gtin of 8 and 14 pass")
        << Edit([](Invoice &i) {
               i.items = {line(), line()};
               i.items[0].gtin = "86012345";
               i.items[1].gtin = "86000000000017";
           })
        << "";
    QTest::newRow("name of 2049")
        << Edit([](Invoice &i) { i.items[0].name = QString(2049, u'а'); }) << "items[0].name:2803";
    // The smallest accepted quantity is pinned between this row and the next: 0.0005 fails and
    // 0.001 passes.
    QTest::newRow("quantity 0.0005")
        << Edit([](Invoice &i) { i.items[0].quantity = 0.0005; }) << "items[0].quantity:2805";
    QTest::newRow("quantity 0.001 passes")
        << Edit([](Invoice &i) { i.items[0].quantity = 0.001; }) << "";
    QTest::newRow("quantity at the top passes")
        << Edit([](Invoice &i) { i.items[0].quantity = 99999999999.999; }) << "";
    // One thousandth more than the passing value in the row above, which brackets the upper limit.
    QTest::newRow("quantity above the top")
        << Edit([](Invoice &i) { i.items[0].quantity = 100000000000.0; })
        << "items[0].quantity:2805";
    QTest::newRow("negative quantity")
        << Edit([](Invoice &i) { i.items[0].quantity = -1; }) << "items[0].quantity:2805";
    QTest::newRow("unit price below 0")
        << Edit([](Invoice &i) { i.items[0].unitPrice = -0.01; }) << "items[0].unitPrice:2805";
    QTest::newRow("unit price above the top")
        << Edit([](Invoice &i) { i.items[0].unitPrice = 1e12; }) << "items[0].unitPrice:2805";
    // A free item is allowed, but a quantity of 0 is not, as the row with every line rule shows.
    QTest::newRow("unit price 0 passes")
        << Edit([](Invoice &i) { i.items[0].unitPrice = 0; }) << "";
    QTest::newRow("name empty")
        << Edit([](Invoice &i) { i.items[0].name = ""; }) << "items[0].name:2805";
    QTest::newRow("no tax label")
        << Edit([](Invoice &i) { i.items[0].labels.clear(); }) << "items[0].labels:2310";
    // A repeated label gives the same code as no label at all, 2310; two different labels pass.
    QTest::newRow("label twice")
        << Edit([](Invoice &i) { i.items[0].labels = {"A", "A"}; }) << "items[0].labels:2310";
    QTest::newRow("two labels pass")
        << Edit([](Invoice &i) { i.items[0].labels = {"Ђ", "Е"}; }) << "";
    // Order: each property once, at the place of its first error.
    QTest::newRow("every line rule on one line")
        << Edit([](Invoice &i) { i.items = {line("", 0, -1, {})}; i.items[0].gtin = "1"; })
        << "items[0].gtin:2805;items[0].quantity:2805;items[0].unitPrice:2805;"
           "items[0].name:2805;items[0].labels:2310";
    // Pins the order across all groups. The payment sum (3100) comes before the options, and the
    // single payment amounts come after them, so payment and payment[0].amount are separate
    // entries.
    QTest::newRow("everything wrong at once")
        << Edit([=](Invoice &i) {
               i.transactionType = TransactionType::Refund;
               i.cashier = s51;
               i.buyerId = "";
               i.buyerCostCenterId = "1";
               i.invoiceNumber = "";
               i.referentDocumentNumber = "x";
               i.options = Options{2, 2};
               // The sum is -5 + 20 = 15 against a line of 10, so the refund limit fails along
               // with the negative first amount.
               i.payment = {Payment{-5, PaymentType::Cash}, Payment{20, PaymentType::Card}};
               i.items = {line("a", 1, 10, {"A", "A"})};
           })
        << "cashier:2803;buyerId:2805,2800;invoiceNumber:2805;referentDocumentNumber:2806;"
           "referentDocumentDT:2800;payment:3100;options.omitTextualRepresentation:2805;"
           "options.omitQrCodeGen:2805;payment[0].amount:2805;items[0].labels:2310";
}

// Each row gets a fresh bill, so edits do not add up.
void TestInvoiceValidation::firstFailingRuleOfEachKind()
{
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    Invoice invoice = validSale();
    edit(invoice);
    const ErrorResponse result = validateInvoiceRequest(invoice);
    QCOMPARE(summary(result), expected);
    QVERIFY(result.modelState); // a list, also when empty
    QCOMPARE(result.message, QString());
    // The text form must agree with the list: there is text exactly when at least one code was
    // expected.
    QCOMPARE(validateInvoice(invoice).has_value(), !expected.isEmpty());
}

// Builds the rows as the product of five invoice types and two transaction types, ten in all,
// named by their short strings.
void TestInvoiceValidation::validBillsOfEveryType_data()
{
    QTest::addColumn<InvoiceType>("invoiceType");
    QTest::addColumn<TransactionType>("transactionType");
    for (const InvoiceType type : {InvoiceType::Normal, InvoiceType::Proforma, InvoiceType::Copy,
                                   InvoiceType::Training, InvoiceType::Advance}) {
        for (const TransactionType transaction : {TransactionType::Sale, TransactionType::Refund}) {
            QTest::addRow("%s %s", qPrintable(toShortString(type)),
                          qPrintable(toShortString(transaction)))
                << type << transaction;
        }
    }
}

void TestInvoiceValidation::validBillsOfEveryType()
{
    QFETCH(InvoiceType, invoiceType);
    QFETCH(TransactionType, transactionType);
    Invoice invoice = validSale();
    invoice.invoiceType = invoiceType;
    invoice.transactionType = transactionType;
    invoice.items = {line("Хлеб /ком", 2, 65.5), line("Млеко /л", 1.25, 129.99, {"Е"})};
    invoice.items[1].gtin = QStringLiteral("8600000000017");
    // The lines come to 131 + 162.4875 = 293.4875 before rounding. Taking the payments from the
    // computed total makes them match it, which keeps the refund rows within their limit.
    const double total = invoiceLinesSum(invoice);
    invoice.payment = {Payment{total - 100, PaymentType::Card}, Payment{100, PaymentType::Cash}};
    // Copies and refunds fail without a reference; the other sales are validated without one.
    if (transactionType == TransactionType::Refund || invoiceType == InvoiceType::Copy)
        reference(invoice);
    if (transactionType == TransactionType::Refund)
        invoice.buyerId = QStringLiteral("11:0101990710123");
    QCOMPARE(summary(validateInvoiceRequest(invoice)), QString());
    QCOMPARE(validateInvoice(invoice), std::nullopt);
}

// Uses a bill with errors, so the failing paths run too, and compares the JSON from before and
// after. A change to a field that invoiceToJson does not write would go unnoticed.
void TestInvoiceValidation::validationLeavesBillAlone()
{
    Invoice invoice = validSale();
    invoice.buyerId = "";
    invoice.items[0].labels = {"A", "A"};
    const QByteArray before = invoiceToJson(invoice);
    validateInvoiceRequest(invoice);
    QCOMPARE(invoiceToJson(invoice), before);
}

void TestInvoiceValidation::receiptNumberForm_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("usual") << "AB12CD34-AB12CD34-1057" << true;
    // The middle part may hold letters outside ASCII; what counts is that there are eight. The
    // counter may be a single digit.
    QTest::newRow("older Cyrillic middle part") << "AB12CD34-АБВГДЂЕЖ-1" << true;
    QTest::newRow("second part of 7") << "AB12CD34-AB12CD3-1057" << false;
    QTest::newRow("first part of 9") << "AB12CD34X-AB12CD34-1057" << false;
    QTest::newRow("empty counter") << "AB12CD34-AB12CD34-" << false;
    QTest::newRow("counter with a blank") << "AB12CD34-AB12CD34-10 57" << false;
    // QChar::isDigit accepts these digits too, so the counter must be tested against 0 to 9 and
    // not with that call.
    QTest::newRow("counter with Arabic digits") << "AB12CD34-AB12CD34-١٢" << false;
    QTest::newRow("two parts") << "AB12CD34-1057" << false;
}

void TestInvoiceValidation::receiptNumberForm()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(isFiscalReceiptNumber(number), valid);
}

void TestInvoiceValidation::sumsAreRoundedOnceAfterAdding()
{
    Invoice invoice = validSale();
    invoice.items = {line("a", 1, 0.1), line("b", 1, 0.2)};
    // QCOMPARE compares doubles with a tolerance, so the binary error of 0.1 + 0.2 does not matter
    // here. The payments below are what shows when rounding happens.
    QCOMPARE(invoiceLinesSum(invoice), 0.3);
    // 0.004 three times: rounding each term first would give 0, once gives 0.01.
    invoice.payment = {Payment{0.004, PaymentType::Cash}, Payment{0.004, PaymentType::Cash},
                       Payment{0.004, PaymentType::Cash}};
    QCOMPARE(invoicePaymentsSum(invoice), 0.01);
    invoice.items.clear();
    // An empty list must give exactly 0, since the tolerance is relative and shrinks to nothing at
    // zero.
    QCOMPARE(invoiceLinesSum(invoice), 0.0);
}

// Buyer id "" with a cost centre gives one entry with two codes, and the text must have a line for
// each, both naming the buyer.
void TestInvoiceValidation::textHasOneLinePerCode()
{
    Invoice invoice = validSale();
    invoice.buyerId = "";
    invoice.buyerCostCenterId = "123";
    const std::optional<QString> text = validateInvoice(invoice);
    QVERIFY(text);
    const QStringList lines = text->split(u'\n');
    QCOMPARE(lines.size(), 2);
    const QString buyer = l10n::tr("buyerId");
    // If the key came back untranslated, the comparisons below could pass without a real property
    // name in the text.
    QVERIFY(buyer != u"buyerId");
    QCOMPARE(lines.at(0), l10n::tr("printErr2805", {{"p", "Invalid field value"}}) + u' ' + buyer);
    QCOMPARE(lines.at(1), l10n::tr("printErr2800", {{"p", "Field is required"}}) + u' ' + buyer);
    // Both sides of the comparison above come from tr, so this checks separately that the value
    // given for p really lands in the text.
    QVERIFY2(lines.at(1).contains("Field is required"), qPrintable(lines.at(1)));
}

void TestInvoiceValidation::textInEnglishNamesCodeAndProperty()
{
    QVERIFY(Localization::instance()->setLocale("en-US"));
    Invoice invoice = validSale();
    invoice.items = {line(), line()};
    invoice.items[0].gtin = "12345";
    invoice.items[1].gtin = "54321";
    // This is payment[1] in the list but "payment 2" in the text, which counts from 1. The lines
    // keep the rule order: options, payments, items.
    invoice.payment.append(Payment{-2, PaymentType::Card});
    invoice.options->omitQRCodeGen = 2;
    QCOMPARE(validateInvoice(invoice),
             QStringLiteral("Invalid field value: QR code option\n"
                            "Invalid field value: Amount of payment 2\n"
                            "Invalid field value: Item barcode (GTIN)\n"
                            "Invalid field value: Item barcode (GTIN)"));
}

// A known code is worded by the program. The second entry, with code 1999 and no property, is
// shown as the message of the reply.
void TestInvoiceValidation::textOfMiddlewareReply()
{
    QVERIFY(Localization::instance()->setLocale("en-US"));
    const ErrorResponse reply = errorResponseFromJson(QByteArray(
        R"({"message":"Fiscal processor says no","modelState":[)"
        R"({"property":"items[0].labels","errors":["2310"]},)"
        R"({"errors":["1999"]}]})"));
    QCOMPARE(errorResponseToString(reply),
             QStringLiteral("Invalid tax labels: Item tax labels\n"
                            "Fiscal processor says no"));
}

// Without codes there is no text at all, even when the reply carries a message. The result is
// nullopt, not an empty string, for an empty errors list, a missing modelState and a valid bill
// alike.
void TestInvoiceValidation::textIsNoneWithoutCodes()
{
    QCOMPARE(errorResponseToString(errorResponseFromJson(QByteArray(
                 R"({"message":"m","modelState":[{"property":"buyerId","errors":[]}]})"))),
             std::nullopt);
    QCOMPARE(errorResponseToString(errorResponseFromJson(QByteArray(R"({"message":"m"})"))),
             std::nullopt);
    QCOMPARE(errorResponseToString(validateInvoiceRequest(validSale())), std::nullopt);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestInvoiceValidation)
#include "tst_invoice_validation.moc"
