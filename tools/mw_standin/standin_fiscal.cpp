/*
 * Checks an invoice request, splits its lines into tax amounts and lays out the text of the
 * receipt. checkInvoice does not stop at the first problem: it gathers codes by property in the
 * caller's error list and returns the parts that held, so its result may be incomplete when errors
 * were added. taxLines works on the checked lines, and journalText prints the checked invoice
 * together with those taxes and the numbers the caller supplies. The name lists serve both for
 * checking and for numbering, since a name's position is its number. Nothing is kept between calls
 * except constant tables.
 */
#include "standin_fiscal.h"

#include "standin_numbers.h"

#include <QHash>
#include <QSet>

#include <cmath>

using namespace standin_json;

namespace standin_fiscal {

namespace {

// Each list in the order of the fiscal numbers.
const QStringList kInvoiceTypes = {"Normal", "Proforma", "Copy", "Training", "Advance"};
// Sale is 0 and Refund is 1 by position, so reordering or inserting names changes what
// transactionTypeNumber returns.
const QStringList kTransactionTypes = {"Sale", "Refund"};
// Positions count here too, from Other as 0 to MobileMoney as 6; a new type belongs at the end,
// and paymentName needs a text for it.
const QStringList kPaymentTypes = {"Other", "Cash", "Card", "Check", "WireTransfer", "Voucher",
                                   "MobileMoney"};
// Codes of a buyer identification "<code>:<value>".
const QSet<QString> kBuyerIdCodes = {"10", "11", "12", "13", "14", "15", "16", "20", "21", "22",
                                     "23", "30", "31", "32", "33", "34", "35", "36", "40"};

// Characters in a receipt line. The item columns (14 + 12 + 14) and the tax columns (8 + 14 + 8 +
// 10) in journalText add up to this by hand, so they have to change along with it.
constexpr int kWidth = 40;

// Builds the property path that an error is reported under, such as "items[0].name"; the index
// counts from 0.
QString indexed(const char *list, qsizetype i, const char *field)
{
    return QStringLiteral("%1[%2].%3").arg(QLatin1String(list)).arg(i).arg(QLatin1String(field));
}

// A required number: the value, or nothing with the error added.
std::optional<double> number(const Json &object, std::string_view key, const QString &property,
                             StandinFieldErrors &errors)
{
    const Json *value = valueAt(object, key);
    if (!value) {
        errors.add(property, QStringLiteral("2800"));
        return std::nullopt;
    }
    // Integers and fractions both pass, but a number written as text does not. Ranges are left to
    // the callers.
    if (!value->is_number()) {
        errors.add(property, QStringLiteral("2806"));
        return std::nullopt;
    }
    return value->get<double>();
}

// An optional text: nothing when absent, the error 2806 when it is not a text.
std::optional<QString> optionalText(const Json &object, std::string_view key,
                                    const QString &property, StandinFieldErrors &errors)
{
    // The result is empty both for a missing value and for one of the wrong type. Callers that
    // require the field ask valueAt again, so that a wrong type is not reported as missing too.
    const Json *value = valueAt(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        errors.add(property, QStringLiteral("2806"));
        return std::nullopt;
    }
    return QString::fromStdString(value->get<std::string>());
}

// The field is optional, but once present it must be a known code, a colon and a value: "10:1234"
// passes, while "10:" and "99:1234" get 2806. The length check does not return, so a long and
// malformed text gets both errors.
void checkBuyerId(const Json &invoice, StandinFieldErrors &errors)
{
    const auto buyerId = optionalText(invoice, "buyerId", QStringLiteral("buyerId"), errors);
    if (!buyerId)
        return;
    if (buyerId->isEmpty()) {
        errors.add(QStringLiteral("buyerId"), QStringLiteral("2805"));
        return;
    }
    if (buyerId->size() > 20)
        errors.add(QStringLiteral("buyerId"), QStringLiteral("2803"));
    const qsizetype colon = buyerId->indexOf(QLatin1Char(':'));
    if (colon < 0 || !kBuyerIdCodes.contains(buyerId->left(colon))
        || colon + 1 >= buyerId->size())
        errors.add(QStringLiteral("buyerId"), QStringLiteral("2806"));
}

// required holds for refunds and copies. On other invoices both fields may be missing, but a value
// that is present is still checked.
void checkReferent(const Json &invoice, bool required, StandinFieldErrors &errors)
{
    const QString numberKey = QStringLiteral("referentDocumentNumber");
    const QString timeKey = QStringLiteral("referentDocumentDT");
    const auto number = optionalText(invoice, "referentDocumentNumber", numberKey, errors);
    if (number && number->size() > 50)
        errors.add(numberKey, QStringLiteral("2803"));
    // Older receipts have other number forms, so the text is not held to a pattern.
    if ((required && !number && !valueAt(invoice, "referentDocumentNumber"))
        || (number && number->trimmed().isEmpty()))
        errors.add(numberKey, QStringLiteral("2800"));

    const Json *time = valueAt(invoice, "referentDocumentDT");
    if (!time) {
        if (required)
            errors.add(timeKey, QStringLiteral("2800"));
    } else if (time->is_string()) {
        if (!QDateTime::fromString(QString::fromStdString(time->get<std::string>()), Qt::ISODateWithMs)
                 .isValid())
            errors.add(timeKey, QStringLiteral("2806"));
    } else if (!time->is_number_integer()) {
        // Any integer is accepted as a time, without a range check; a text must parse as ISO date
        // and time.
        errors.add(timeKey, QStringLiteral("2806"));
    }
}

void checkOptions(const Json &invoice, StandinFieldErrors &errors)
{
    const Json *options = valueAt(invoice, "options");
    if (!options)
        return;
    if (!options->is_object()) {
        errors.add(QStringLiteral("options"), QStringLiteral("2806"));
        return;
    }
    // The property names are the ones the client has texts for.
    const std::pair<const char *, const char *> flags[] = {
        {"omitTextualRepresentation", "options.omitTextualRepresentation"},
        {"omitQRCodeGen", "options.omitQrCodeGen"}};
    for (const auto &[key, property] : flags) {
        const Json *flag = valueAt(*options, key);
        // The flags are the integers 0 and 1. JSON true and false are not integers, so they are
        // refused as well.
        if (flag && !(flag->is_number_integer() && (*flag == 0 || *flag == 1)))
            errors.add(QLatin1String(property), QStringLiteral("2805"));
    }
}

// Reports as many problems of one item as it can and returns a line only when ok survived. The
// labels are checked against the given rates, so taxLines finds a rate for each label when it gets
// the same rates.
std::optional<Line> checkLine(const Json &item, qsizetype i, const QList<StandinTaxRate> &rates,
                              StandinFieldErrors &errors)
{
    if (!item.is_object()) {
        errors.add(QStringLiteral("items[%1]").arg(i), QStringLiteral("2806"));
        return std::nullopt;
    }
    bool ok = true;
    Line line;

    const QString nameKey = indexed("items", i, "name");
    const auto name = optionalText(item, "name", nameKey, errors);
    if (!name) {
        // Only absence is reported here, since optionalText has already added the error for a
        // wrong type.
        if (!valueAt(item, "name"))
            errors.add(nameKey, QStringLiteral("2800"));
        ok = false;
    } else if (name->trimmed().isEmpty()) {
        errors.add(nameKey, QStringLiteral("2805"));
        ok = false;
    } else if (name->size() > 2048) {
        errors.add(nameKey, QStringLiteral("2803"));
        ok = false;
    } else {
        line.name = *name;
    }

    const QString quantityKey = indexed("items", i, "quantity");
    const auto quantity = number(item, "quantity", quantityKey, errors);
    if (quantity && *quantity <= 0)
        errors.add(quantityKey, QStringLiteral("2805"));
    const QString priceKey = indexed("items", i, "unitPrice");
    const auto unitPrice = number(item, "unitPrice", priceKey, errors);
    if (unitPrice && *unitPrice < 0)
        errors.add(priceKey, QStringLiteral("2805"));
    const QString totalKey = indexed("items", i, "totalAmount");
    const auto total = number(item, "totalAmount", totalKey, errors);
    // The order matters: each optional is tested before it is read. Because ok also carries the
    // result of the name check, the total is compared only for a line that is right so far.
    ok = ok && quantity && *quantity > 0 && unitPrice && *unitPrice >= 0 && total;
    if (ok) {
        // Discounts reach us folded into a unit price brought to 2 decimals, so the line
        // total may differ from quantity × unit price by half a para per unit.
        const double allowed = 0.01 + 0.005 * *quantity;
        // For 3 units at 33.33 the product is 99.99 and the allowance 0.01 + 0.015 = 0.025. A
        // total of 100.00 is off by 0.01 and passes; 100.02 is off by 0.03 and gets 2805.
        if (std::abs(*total - *quantity * *unitPrice) > allowed) {
            errors.add(totalKey, QStringLiteral("2805"));
            ok = false;
        }
    }

    const QString labelsKey = indexed("items", i, "labels");
    const Json *labels = valueAt(item, "labels");
    if (!labels || (labels->is_array() && labels->empty())) {
        errors.add(labelsKey, QStringLiteral("2310"));
        ok = false;
    } else if (!labels->is_array()) {
        errors.add(labelsKey, QStringLiteral("2806"));
        ok = false;
    } else {
        bool labelsOk = true;
        for (const Json &label : *labels) {
            if (!label.is_string()) {
                errors.add(labelsKey, QStringLiteral("2806"));
                labelsOk = false;
                break;
            }
            const QString text = QString::fromStdString(label.get<std::string>());
            const bool known = std::any_of(rates.begin(), rates.end(),
                                           [&](const StandinTaxRate &r) { return r.label == text; });
            // A repeated label is refused like an unknown one, because taxLines would add its rate
            // twice. The loop stops at the first bad label, so an item gets at most one label
            // error.
            if (!known || line.labels.contains(text)) {
                errors.add(labelsKey, QStringLiteral("2310"));
                labelsOk = false;
                break;
            }
            line.labels.append(text);
        }
        ok = ok && labelsOk;
    }

    const QString gtinKey = indexed("items", i, "gtin");
    const auto gtin = optionalText(item, "gtin", gtinKey, errors);
    // Only the length is checked. A bad gtin adds its error but leaves ok alone, so the line still
    // counts in the totals.
    if (gtin && (gtin->size() < 8 || gtin->size() > 14))
        errors.add(gtinKey, QStringLiteral("2805"));

    if (!ok)
        return std::nullopt;
    line.quantity = *quantity;
    line.unitPrice = *unitPrice;
    line.totalAmount = *total;
    return line;
}

// An amount of 0 is valid, which a proforma relies on. Both fields are checked before returning,
// so one payment can report two errors.
std::optional<PaymentLine> checkPayment(const Json &payment, qsizetype i, StandinFieldErrors &errors)
{
    if (!payment.is_object()) {
        errors.add(QStringLiteral("payment[%1]").arg(i), QStringLiteral("2806"));
        return std::nullopt;
    }
    const QString amountKey = indexed("payment", i, "amount");
    const auto amount = number(payment, "amount", amountKey, errors);
    if (amount && *amount < 0)
        errors.add(amountKey, QStringLiteral("2805"));
    const QString typeKey = indexed("payment", i, "paymentType");
    const auto type = optionalText(payment, "paymentType", typeKey, errors);
    if (!type && !valueAt(payment, "paymentType"))
        errors.add(typeKey, QStringLiteral("2800"));
    else if (type && !kPaymentTypes.contains(*type))
        errors.add(typeKey, QStringLiteral("2805"));
    // The tests run left to right, so neither optional is read while empty.
    if (!amount || *amount < 0 || !type || !kPaymentTypes.contains(*type))
        return std::nullopt;
    return PaymentLine{*type, *amount};
}

// Checks a required list and hands each element to check; false when the list is unusable.
template<typename T, typename Check>
bool checkList(const Json &invoice, std::string_view key, Check check, QList<T> &out,
               StandinFieldErrors &errors)
{
    // A string_view need not end in a null character, so its length is passed along.
    const QString property = QString::fromUtf8(key.data(), qsizetype(key.size()));
    const Json *list = valueAt(invoice, key);
    if (!list || (list->is_array() && list->empty())) {
        errors.add(property, QStringLiteral("2800"));
        return false;
    }
    if (!list->is_array()) {
        errors.add(property, QStringLiteral("2806"));
        return false;
    }
    bool allOk = true;
    for (qsizetype i = 0; i < qsizetype(list->size()); ++i) {
        // Elements that fail are left out while the good ones are kept, so after a false result
        // the list may be incomplete and its sum must not be relied on.
        if (auto value = check((*list)[size_t(i)], i))
            out.append(*value);
        else
            allOk = false;
    }
    return allOk;
}

// Puts the two texts at the edges of a line with at least one space between them: 4 and 9
// characters get 27 spaces. If they do not fit, the right text moves to a second line, so one
// entry can hold a line break. A text wider than the line is not cut.
QString padPair(const QString &left, const QString &right)
{
    if (left.size() + 1 + right.size() <= kWidth)
        return left + QString(kWidth - left.size() - right.size(), QLatin1Char(' ')) + right;
    return left + QLatin1Char('\n') + right.rightJustified(kWidth);
}

// Centres the title between fill characters. A title of 23 characters is 25 with its spaces, which
// leaves 7 on the left and 8 on the right; an odd remainder goes right. The max stops a long title
// from asking for a negative count.
QString banner(const QString &title, QChar fill)
{
    const QString inner = QLatin1Char(' ') + title + QLatin1Char(' ');
    const qsizetype left = std::max<qsizetype>(0, (kWidth - inner.size()) / 2);
    const qsizetype right = std::max<qsizetype>(0, kWidth - inner.size() - left);
    return QString(left, fill) + inner + QString(right, fill);
}

QString typeTitle(const QString &invoiceType, const QString &transactionType)
{
    static const QHash<QString, QString> invoice = {{"Normal", "ПРОМЕТ"},  {"Proforma", "ПРЕДРАЧУН"},
                                                    {"Copy", "КОПИЈА"},    {"Training", "ОБУКА"},
                                                    {"Advance", "АВАНС"}};
    static const QHash<QString, QString> transaction = {{"Sale", "ПРОДАЈА"},
                                                        {"Refund", "РЕФУНДАЦИЈА"}};
    // A name missing from a table gives an empty text, so a new type needs its entry here.
    return invoice.value(invoiceType) + QLatin1Char(' ') + transaction.value(transactionType);
}

QString paymentName(const QString &type)
{
    static const QHash<QString, QString> names = {
        {"Cash", "Готовина"},         {"Card", "Платна картица"},
        {"Check", "Чек"},             {"WireTransfer", "Пренос на рачун"},
        {"Voucher", "Ваучер"},        {"MobileMoney", "Инстант плаћање"},
        {"Other", "Друго безготовинско плаћање"}};
    // A type without an entry prints under its own name.
    return names.value(type, type);
}

QString dateText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy. HH:mm:ss"));
}

// Reads leniently, unlike optionalText: a missing value or one that is not a text becomes empty
// without an error, and journalText uses that to leave out optional lines.
QString jsonText(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                       : QString();
}

} // namespace

// Runs every check whatever the earlier ones found, then compares the sums. paidInAdvance is money
// already received for the same order and counts towards a sale's full payment. Callers must look
// at errors before using the result.
CheckedInvoice checkInvoice(const Json &invoice, const QList<StandinTaxRate> &rates,
                            StandinFieldErrors &errors, double paidInAdvance)
{
    CheckedInvoice out;

    const Json *invoiceType = valueAt(invoice, "invoiceType");
    if (!invoiceType) {
        errors.add(QStringLiteral("invoiceType"), QStringLiteral("2800"));
    } else {
        const QString name = invoiceType->is_string()
                                 ? QString::fromStdString(invoiceType->get<std::string>())
                                 : QString();
        // The case is ignored and the listed spelling is stored, so "normal" becomes "Normal" and
        // the exact comparisons elsewhere work. The transaction type below gets no such leniency:
        // "sale" is refused. A value that is not a text leaves name empty, matches nothing and
        // gets 2805.
        for (const QString &known : kInvoiceTypes) {
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                out.invoiceType = known;
        }
        if (out.invoiceType.isEmpty())
            errors.add(QStringLiteral("invoiceType"), QStringLiteral("2805"));
    }
    const Json *transactionType = valueAt(invoice, "transactionType");
    if (!transactionType) {
        errors.add(QStringLiteral("transactionType"), QStringLiteral("2800"));
    } else if (transactionType->is_string()
               && kTransactionTypes.contains(
                   QString::fromStdString(transactionType->get<std::string>()))) {
        out.transactionType = QString::fromStdString(transactionType->get<std::string>());
    } else {
        errors.add(QStringLiteral("transactionType"), QStringLiteral("2805"));
    }

    const auto cashier = optionalText(invoice, "cashier", QStringLiteral("cashier"), errors);
    if (cashier && cashier->size() > 50)
        errors.add(QStringLiteral("cashier"), QStringLiteral("2803"));
    checkBuyerId(invoice, errors);

    const bool linesOk = checkList<Line>(
        invoice, "items",
        [&](const Json &item, qsizetype i) { return checkLine(item, i, rates, errors); },
        out.lines, errors);
    const bool paymentsOk = checkList<PaymentLine>(
        invoice, "payment",
        [&](const Json &payment, qsizetype i) { return checkPayment(payment, i, errors); },
        out.payments, errors);

    // Uses the checked name, so an invalid transaction type is not treated as a refund.
    const bool refund = out.transactionType == QLatin1String("Refund");
    checkReferent(invoice, refund || out.invoiceType == QLatin1String("Copy"), errors);
    checkOptions(invoice, errors);

    double total = 0;
    for (const Line &line : out.lines)
        total += line.totalAmount;
    double paid = 0;
    for (const PaymentLine &payment : out.payments)
        paid += payment.amount;
    // Sums of doubles carry small residues, 0.1 + 0.2 being slightly above 0.3. Rounding both
    // removes them before the comparisons below.
    out.total = standinRound(total, 2);
    out.paid = standinRound(paid, 2);

    // If an item or a payment was refused, its amount is missing from the sums, and comparing them
    // would add a misleading payment error.
    if (linesOk && paymentsOk && !out.transactionType.isEmpty()) {
        // A proforma goes with a payment of 0 and an advance pays part of the order, so
        // only a sale receipt must be paid in full.
        const bool paidInFull = out.invoiceType == QLatin1String("Normal")
                                || out.invoiceType == QLatin1String("Training");
        // With a total of 100 and 60 paid in advance, a payment of 40 is enough and 39.99 is not.
        // Paying more is allowed, since journalText prints the change.
        if (!refund && paidInFull && standinRound(out.paid + paidInAdvance, 2) < out.total)
            errors.add(QStringLiteral("payment"), QStringLiteral("2805"));
        // A refund may return less than its total but not more.
        if (refund && out.paid > out.total)
            errors.add(QStringLiteral("payment"), QStringLiteral("3100"));
    }
    return out;
}

// Works back from totals that include tax. A line of 130 with labels of 20 % and 10 % has a
// combined rate of 30, so its base is 100 and the labels get 120 and 110. Both contain the same
// base, so the amounts of such a line add up to more than its total.
QList<TaxLine> taxLines(const QList<Line> &lines, const QList<StandinTaxRate> &rates)
{
    QHash<QString, double> amounts;
    for (const Line &line : lines) {
        double combined = 0;
        QList<StandinTaxRate> lineRates;
        for (const QString &label : line.labels) {
            for (const StandinTaxRate &rate : rates) {
                if (rate.label == label) {
                    lineRates.append(rate);
                    combined += rate.rate;
                }
            }
        }
        // The share of the line whose base, at its own rate, is the line's one base.
        for (const StandinTaxRate &rate : lineRates)
            amounts[rate.label] += line.totalAmount * (100 + rate.rate) / (100 + combined);
    }
    QList<TaxLine> out;
    // Walking the rates gives the rows a fixed order, which the hash would not. Labels that no
    // line uses are skipped.
    for (const StandinTaxRate &rate : rates) {
        if (!amounts.contains(rate.label))
            continue;
        TaxLine tax{rate, standinRound(amounts.value(rate.label), 2), 0, 0};
        // The base comes from the rounded amount and the tax is the difference, so the two printed
        // figures add up: 100 at 20 % gives 83.33 and 16.67.
        tax.base = standinRound(tax.amount * 100 / (100 + rate.rate), 2);
        tax.tax = standinRound(tax.amount - tax.base, 2);
        out.append(tax);
    }
    return out;
}

// Two Cyrillic letters, invoice type then transaction: a normal sale is "ПП", its refund "ПР" and
// a proforma sale "РП". Anything but Refund counts as a sale.
QString counterExtension(const QString &invoiceType, const QString &transactionType)
{
    // Промет, пРедрачун, Копија, Обука, Аванс; Продаја, Рефундација.
    static const QHash<QString, QString> invoice = {{"Normal", "П"}, {"Proforma", "Р"},
                                                    {"Copy", "К"},   {"Training", "О"},
                                                    {"Advance", "А"}};
    return invoice.value(invoiceType)
           + (transactionType == QLatin1String("Refund") ? QStringLiteral("Р")
                                                         : QStringLiteral("П"));
}

namespace {

// Case-sensitive, and -1 for a name that is not in the list, so names should have passed
// checkInvoice first.
int positionIn(const QStringList &names, const QString &name)
{
    return int(names.indexOf(name));
}

} // namespace

int invoiceTypeNumber(const QString &name)
{
    return positionIn(kInvoiceTypes, name);
}

int transactionTypeNumber(const QString &name)
{
    return positionIn(kTransactionTypes, name);
}

int paymentTypeNumber(const QString &name)
{
    return positionIn(kPaymentTypes, name);
}

// Decides the banners of the receipt. Summary::addReceipt compares the same two names on its own,
// so a change here needs one there.
bool isFiscalReceipt(const QString &invoiceType)
{
    return invoiceType == QLatin1String("Normal") || invoiceType == QLatin1String("Advance");
}

// Assembles the receipt from top to bottom and joins it with line breaks, with none at the end. It
// does no checking of its own and expects an invoice that passed checkInvoice, with taxes made
// from the same lines.
QString journalText(const ReceiptText &r)
{
    const bool fiscal = isFiscalReceipt(r.checked.invoiceType);
    const bool refund = r.checked.transactionType == QLatin1String("Refund");
    const QString rule(kWidth, QLatin1Char('='));
    const QString thinRule(kWidth, QLatin1Char('-'));
    QStringList out;

    out << banner(fiscal ? QStringLiteral("ФИСКАЛНИ РАЧУН") : QStringLiteral("ОВО НИЈЕ ФИСКАЛНИ РАЧУН"),
                  QLatin1Char('='));
    out << padPair(QStringLiteral("ПИБ:"), jsonText(r.fiscal, "tin"));
    out << padPair(QStringLiteral("Предузеће:"), jsonText(r.fiscal, "businessName"));
    out << padPair(QStringLiteral("Место продаје:"), jsonText(r.fiscal, "locationName"));
    out << padPair(QStringLiteral("Адреса:"), jsonText(r.fiscal, "address"));
    out << padPair(QStringLiteral("Општина:"), jsonText(r.fiscal, "district"));
    // The cashier, the buyer and the reference are left out when empty, whereas the seller's lines
    // above print even without a value.
    if (const QString cashier = jsonText(r.invoice, "cashier"); !cashier.isEmpty())
        out << padPair(QStringLiteral("Касир:"), cashier);
    if (const QString buyer = jsonText(r.invoice, "buyerId"); !buyer.isEmpty())
        out << padPair(QStringLiteral("ИД купца:"), buyer);
    out << padPair(QStringLiteral("ЕСИР број:"), jsonText(r.device, "posId"));
    if (const QString ref = jsonText(r.invoice, "referentDocumentNumber"); !ref.isEmpty())
        out << padPair(QStringLiteral("Реф. број:"), ref);
    out << banner(typeTitle(r.checked.invoiceType, r.checked.transactionType), QLatin1Char('-'));

    out << QStringLiteral("Артикли") << rule;
    // The first heading has 5 letters, so padding the price to 9 ends it at 14, above the right
    // edge of the unit prices.
    out << QStringLiteral("Назив") + QStringLiteral("Цена").rightJustified(9)
               + QStringLiteral("Кол.").rightJustified(12) + QStringLiteral("Укупно").rightJustified(14);
    // An item takes two rows, the name with its labels and then the figures, so a long name cannot
    // push the columns out of place.
    for (const Line &line : r.checked.lines) {
        out << line.name + QStringLiteral(" (") + line.labels.join(QStringLiteral(", "))
                   + QLatin1Char(')');
        out << moneyText(line.unitPrice).rightJustified(14)
                   + quantityText(line.quantity).rightJustified(12)
                   + moneyText(line.totalAmount).rightJustified(14);
    }
    out << thinRule;
    out << padPair(refund ? QStringLiteral("Укупна рефундација:") : QStringLiteral("Укупан износ:"),
                   moneyText(r.checked.total));
    // Printed only when an advance was paid: a total of 100 with 30 in advance shows 70 left to
    // pay.
    if (r.advancePaid > 0) {
        out << padPair(QStringLiteral("Плаћено авансом:"), moneyText(r.advancePaid));
        out << padPair(QStringLiteral("ПДВ на аванс:"), moneyText(r.advanceTax));
        out << padPair(QStringLiteral("Преостало за плаћање:"), moneyText(r.checked.total - r.advancePaid));
    }
    for (const PaymentLine &payment : r.checked.payments)
        out << padPair(paymentName(payment.paymentType) + QLatin1Char(':'), moneyText(payment.amount));
    // The advance counts as paid: 50 now and 60 in advance against 100 give a change of 10.
    // Rounding keeps a tiny residue from printing a line with 0,00.
    const double change = standinRound(r.checked.paid + r.advancePaid - r.checked.total, 2);
    if (!refund && change > 0)
        out << padPair(QStringLiteral("Повраћај:"), moneyText(change));
    // Tests whether a value was given, not its size, so a remaining amount of 0 is printed too.
    if (r.orderRemaining)
        out << padPair(QStringLiteral("Преостаје по наруџбини:"), moneyText(*r.orderRemaining));
    out << rule;

    out << QStringLiteral("Ознака").leftJustified(8) + QStringLiteral("Име").leftJustified(14)
               + QStringLiteral("Стопа").rightJustified(8) + QStringLiteral("Порез").rightJustified(10);
    double taxTotal = 0;
    for (const TaxLine &tax : r.taxes) {
        // The true argument cuts a label or category name that is too long, which would otherwise
        // shift the rate and the tax.
        out << tax.rate.label.leftJustified(8, QLatin1Char(' '), true)
                   + tax.rate.categoryName.leftJustified(14, QLatin1Char(' '), true)
                   + (moneyText(tax.rate.rate) + QLatin1Char('%')).rightJustified(8)
                   + moneyText(tax.tax).rightJustified(10);
        // Adds the tax already rounded per label, so the total agrees with the rows above it.
        taxTotal += tax.tax;
    }
    out << thinRule;
    out << padPair(QStringLiteral("Укупан износ пореза:"), moneyText(taxTotal));
    out << rule;
    out << padPair(QStringLiteral("ПФР време:"), dateText(r.sdcDateTime));
    out << padPair(QStringLiteral("ПФР број рачуна:"), r.invoiceNumber);
    out << padPair(QStringLiteral("Бројач рачуна:"), r.invoiceCounter);
    out << rule;
    out << banner(fiscal ? QStringLiteral("КРАЈ ФИСКАЛНОГ РАЧУНА")
                         : QStringLiteral("ОВО НИЈЕ ФИСКАЛНИ РАЧУН"),
                  QLatin1Char('='));
    return out.join(QLatin1Char('\n'));
}

// Formats with dots between thousands and a decimal comma: 1234567.5 becomes "1.234.567,50".
QString moneyText(double value)
{
    QString text = standinFixed(value, 2);
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign is set aside during the grouping, or -123 would turn into "-.123".
    if (negative)
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString whole = text.left(dot);
    // Going from the right keeps the positions still to come valid after an insertion. Stopping
    // above 0 avoids a leading dot in a number such as 123.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') + text.mid(dot + 1);
}

// Prints up to 3 decimals without trailing zeros: 1.5 becomes "1,5" and 10 becomes "10". The fixed
// decimals guarantee a dot, which stops the loop before it reaches the zeros of the whole part.
QString quantityText(double value)
{
    QString text = standinFixed(value, 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace standin_fiscal
