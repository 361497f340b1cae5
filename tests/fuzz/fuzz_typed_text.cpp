// Every text a cashier types or a scanner sends, through the rule that reads it: the keypad's
// display and pending values, the line editor, discounts, payment amounts, scanned and
// weight barcodes, buyer codes, receipt numbers, typed dates and file names. Texts with
// several fields are split at line breaks.
#include "fuzz_support.h"

#include "core/middleware/receipt_lookup.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/models/timestamp.h"
#include "core/rules/bill_header_rules.h"
#include "core/rules/buyer_codes.h"
#include "core/rules/e_invoice_request.h"
#include "core/rules/final_invoice_form.h"
#include "core/rules/invoice_details_form.h"
#include "core/rules/line_edit_rules.h"
#include "core/rules/payment_model.h"
#include "core/rules/sale_rules.h"
#include "core/rules/validators.h"
#include "core/text/file_names.h"
#include "core/text/number_texts.h"
#include "core/text/receipt_numbers.h"

#include <QStringList>

namespace {

// Bytes that are not valid UTF-8 become replacement characters, so the rules get a well-formed
// QString for every input.
QString textOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// An index past the end gives an empty string, so an input with too few line breaks still goes
// through all the calls of its reader.
QString field(const QStringList &fields, int index)
{
    return fields.value(index);
}

void numbers(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    (void)readShownNumber(text);
    (void)getPriceInFormat(text);
    (void)getQuantityInFormat(text);
}

// The keypad's one-line display and the pending quantity, price and discount it sets.
void keypad(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    (void)readDisplayNumber(text);
    // Each setter runs on what the one before returned, so the price and the discount are read
    // with the same text already set as quantity.
    const LegacyInputData pending = LegacyInputData{}.setQuantity(text).setPrice(text).setDiscount(text);
    (void)pending.setDiscount();
}

// The first three lines become the first three texts and the remainder the list: "2\n65\n10\nA\nB"
// gives "2", "65", "10" and {"A", "B"}. The third also goes to the discount buttons' rules.
void lineEditor(const QByteArray &bytes)
{
    const QStringList fields = textOf(bytes).split(u'\n');
    // The starting line is fixed and adds up (2 × 65 = 130), so the outcome varies with the typed
    // texts alone.
    Item line;
    line.name = QStringLiteral("Хлеб");
    line.unitPrice = 65;
    line.quantity = 2;
    line.totalAmount = 130;
    line.labels = {QStringLiteral("Ђ")};
    // Both callbacks say yes, so no input is turned down for a missing right.
    line_edit::Rights rights;
    rights.canRemoveItems = [] { return true; };
    rights.priceChange = [](double, double) { return true; };
    const line_edit::Texts texts{field(fields, 0), field(fields, 1), field(fields, 2),
                                 fields.mid(3)};
    (void)line_edit::validate(line, true, texts, rights);
    (void)line_edit::discountPlus(field(fields, 2));
    (void)line_edit::discountMinus(field(fields, 2));
}

void discount(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    (void)bill_header::discountValue(text);
    (void)bill_header::acceptedDiscount(text);
    (void)bill_header::discountPlus(text);
    (void)bill_header::discountMinus(text);
}

// The first line is typed as the card amount and the second is pressed as a cash denomination. One
// model takes all the calls, so the later ones work on the state the earlier ones left.
void paymentAmount(const QByteArray &bytes)
{
    const QStringList fields = textOf(bytes).split(u'\n');
    PaymentModel::Setup setup;
    setup.billTotal = 150;
    setup.offered = allPaymentTypes();
    for (PaymentType type : setup.offered)
        setup.activeCodes.append(getInt(type));
    // The bill of 150 starts out fully covered by one cash payment.
    setup.payments = {Payment{150, PaymentType::Cash}};
    PaymentModel model(setup);
    model.setText(PaymentType::Card, field(fields, 0));
    (void)model.pressDenomination(field(fields, 1), PaymentType::Cash);
    (void)model.check(PaymentType::Voucher);
    (void)model.payments();
    (void)model.restButtonText();
}

void barcode(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    for (const bool extended : {false, true}) {
        (void)sale_rules::readCode(text, extended);
        // The weight rule runs only for codes that yield weight data, and gets the amount just
        // read from the code.
        if (const auto weight = sale_rules::getDataFromBC(text, extended))
            (void)sale_rules::weightQuantity(weight->amount, QStringLiteral("kg"));
    }
}

void buyerCode(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    for (const buyer_codes::Kind kind : {buyer_codes::Kind::BuyerId, buyer_codes::Kind::CostCenter}) {
        // What was read is written back for both kinds, without comparing the result with the
        // input.
        const buyer_codes::Parsed parsed = buyer_codes::read(text, kind);
        (void)buyer_codes::write(parsed.code, parsed.value);
    }
    (void)buyer_codes::isValidValue(text);
    (void)invoice_details_form::readPicked(text);
}

void receiptNumber(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    (void)receipt_lookup::isReceiptNumber(text);
    (void)e_invoice_request::removePrefixAndSuffix(text, QStringLiteral("EF-"), QStringLiteral("/26"));
    // The prefix comes from a fixed number, and only the first of the four form fields below is
    // fuzzed.
    const QString bare = final_invoice_form::barePrefix(QStringLiteral("K7MQ2X9D"));
    (void)final_invoice_form::decide({text, QString(), QStringLiteral("10,00"), QStringLiteral("1,00")}, bare);
    (void)releaseNumber(text);
}

void typedDate(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    (void)checkDateFormat(text);
    (void)parseShownDate(text);
    (void)Timestamp::parseIso(text);
    // A refused date is a normal outcome. If getFromDate throws, getToDate is skipped for that
    // text.
    try {
        (void)getFromDate(text);
        (void)getToDate(text);
    } catch (const DateFormatError &) {
    }
}

void fileName(const QByteArray &bytes)
{
    (void)safeFileName(textOf(bytes));
}

void accountsAndAddresses(const QByteArray &bytes)
{
    const QString text = textOf(bytes);
    (void)validateMod97(text);
    (void)validateMod97ReferenceNumber(text);
    (void)isValidEmail(text);
    (void)invoice_details_form::isPaymentPurpose(text);
}

// The position is part of the seed format: an entry inserted in the middle would send existing
// seeds to other readers. The letter wraps at the table's size, so with eleven entries 'L' picks
// the first again.
const fuzz::Reader kReaders[] = {
    numbers, // A
    keypad, // B
    lineEditor, // C
    discount, // D
    paymentAmount, // E
    barcode, // F
    buyerCode, // G
    receiptNumber, // H
    typedDate, // I
    fileName, // J
    accountsAndAddresses, // K
};

} // namespace

// For example, "F123" runs barcode on "123", and a lone "F" runs it on an empty text.
ESIR_FUZZ_SELECTOR(kReaders)
