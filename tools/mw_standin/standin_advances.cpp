/*
 * Turns a request for an advance into the lines, totals and journal keys it is signed with, and
 * finds the chain of advances that a final receipt closes. Money moves as lists of label and
 * amount: taken from the request or spread from what was paid, checked against what the order
 * still owes, then written out as one line per label. The running totals in the journal keys are
 * read back when a later advance names this one, so an advance needs its predecessor's entry and
 * not the whole chain. The state is read and not changed here; whoever signs has to record the
 * links between advances.
 */
#include "standin_advances.h"

#include "standin_numbers.h"
#include "standin_operations.h"

#include <QSet>

#include <algorithm>

using namespace standin_json;
using standin_fiscal::CheckedInvoice;
using standin_fiscal::Line;

namespace standin_advances {

namespace {

const QString kAdvanceLineName = QStringLiteral("Аванс");

// Pairs a tax label with money and serves alike as weight, payment and remainder. The index lets
// an error point at the request's own entry; shares that were computed or read from the journal
// keep -1.
struct Share
{
    QString label;
    double amount = 0;
    qsizetype index = -1; // in the request's list, when it came from there
};

double round2(double value)
{
    return standinRound(value, 2);
}

// Compared as the processor does: in whole paras.
bool above(double value, double limit)
{
    return round2(value) > round2(limit);
}

// A label missing from the list counts as 0, so in advanceReceipt a positive part under a label
// the order does not owe is above its limit and refused.
double amountOf(const QList<Share> &parts, const QString &label)
{
    double sum = 0;
    for (const Share &part : parts)
        if (part.label == label)
            sum += part.amount;
    return sum;
}

// Keeps one share per label: 10 under a label that already holds 5 makes 15, and a new label goes
// to the end. Rounding after the addition stops binary fractions from piling up over a chain of
// advances.
void addTo(QList<Share> &parts, const QString &label, double amount)
{
    for (Share &part : parts) {
        if (part.label == label) {
            part.amount = round2(part.amount + amount);
            return;
        }
    }
    parts.append(Share{label, round2(amount)});
}

// A missing list, or one that is no array, reads as empty and not as an error; records that are no
// objects are passed over.
QList<Share> partsOf(const Json *list)
{
    QList<Share> out;
    if (!list || !list->is_array())
        return out;
    for (const Json &record : *list)
        if (record.is_object())
            out.append(Share{textAt(record, "label"), numberAt(record, "amount")});
    return out;
}

Json partsJson(const QList<Share> &parts)
{
    Json out = Json::array();
    for (const Share &part : parts)
        out.push_back(Json{{"label", part.label.toStdString()}, {"amount", round2(part.amount)}});
    return out;
}

// What the order's lines come to under each label, in the processor's order of labels. A
// line with several labels counts whole under each, as the limits of an advance's split do.
QList<Share> orderByLabel(const CheckedInvoice &order, const QList<StandinTaxRate> &rates)
{
    // One line of 100 under two labels gives 100 for both, so the shares can add up to more than
    // the order's total.
    QList<Share> out;
    for (const StandinTaxRate &rate : rates) {
        double sum = 0;
        // Kept apart from the sum, so that a label whose lines come to 0 is still listed.
        bool carried = false;
        for (const Line &line : order.lines) {
            if (line.labels.contains(rate.label)) {
                sum += line.totalAmount;
                carried = true;
            }
        }
        if (carried)
            out.append(Share{rate.label, round2(sum)});
    }
    return out;
}

// An amount spread over the labels in proportion to their weights; the last label takes
// what rounding leaves, so that the shares add up to the amount.
QList<Share> spread(double amount, const QList<Share> &weights)
{
    amount = round2(amount);
    double total = 0;
    // The last label with a positive weight, which need not be the last in the list: it has to be
    // one that gets a share, or the rounding remainder would be lost.
    qsizetype last = -1;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        if (weights[i].amount > 0) {
            total += weights[i].amount;
            last = i;
        }
    }
    QList<Share> out;
    if (total <= 0 || amount <= 0)
        return out;
    double given = 0;
    for (qsizetype i = 0; i <= last; ++i) {
        if (weights[i].amount <= 0)
            continue;
        // Spreading 100 over three equal weights gives 33.33, 33.33 and then 100 - 66.66 = 33.34.
        const double share = i == last ? round2(amount - given) : round2(amount * weights[i].amount / total);
        given += share;
        out.append(Share{weights[i].label, share});
    }
    return out;
}

// The request's "advancePayment" list, checked; nothing when it has none.
std::optional<QList<Share>> requestedParts(const Json &body, const QList<StandinTaxRate> &rates,
                                          StandinFieldErrors &errors)
{
    const Json *list = valueAt(body, "advancePayment");
    // An empty array is the same as no list and leads to the automatic split. A value that is no
    // array comes back as an empty list with an error added.
    if (!list || (list->is_array() && list->empty()))
        return std::nullopt;
    QList<Share> parts;
    if (!list->is_array()) {
        errors.add(QStringLiteral("advancePayment"), QStringLiteral("2806"));
        return parts;
    }
    QSet<QString> seen;
    for (qsizetype i = 0; i < qsizetype(list->size()); ++i) {
        const Json &record = (*list)[std::size_t(i)];
        const QString property = QStringLiteral("advancePayment[%1]").arg(i);
        if (!record.is_object()) {
            errors.add(property, QStringLiteral("2806"));
            continue;
        }
        bool ok = true;
        const Json *label = valueAt(record, "label");
        const QString labelText = label ? textOf(*label) : QString();
        if (!label || !label->is_string()) {
            errors.add(property + QStringLiteral(".label"), label ? QStringLiteral("2806") : QStringLiteral("2800"));
            ok = false;
        } else if (seen.contains(labelText)
                   || std::none_of(rates.begin(), rates.end(),
                                   [&](const StandinTaxRate &r) { return r.label == labelText; })) {
            // A label may appear once and must be among the tax rates; both failures share one
            // code.
            errors.add(property + QStringLiteral(".label"), QStringLiteral("2310"));
            ok = false;
        }
        seen.insert(labelText);
        const Json *amount = valueAt(record, "amount");
        if (!amount || !amount->is_number()) {
            errors.add(property + QStringLiteral(".amount"), amount ? QStringLiteral("2806") : QStringLiteral("2800"));
            ok = false;
        } else if (amount->get<double>() < 0) {
            // A negative amount is refused while 0 passes; advanceReceipt leaves zero parts out of
            // the signed lines.
            errors.add(property + QStringLiteral(".amount"), QStringLiteral("2805"));
            ok = false;
        }
        if (ok)
            parts.append(Share{labelText, amount->get<double>(), i});
    }
    return parts;
}

// Shares made by spread have no entry in the request, so their error goes to the payment they came
// from.
QString partProperty(const Share &part)
{
    return part.index >= 0 ? QStringLiteral("advancePayment[%1].amount").arg(part.index)
                           : QStringLiteral("payment");
}

} // namespace

bool isAdvanceSale(const Json &entry)
{
    const Json &request = standin_operations::requestOf(entry);
    return textAt(request, "invoiceType") == u"Advance" && textAt(request, "transactionType") == u"Sale";
}

AdvanceReceipt advanceReceipt(const StandinState &state, const Json &body, const Json &invoice,
                              const CheckedInvoice &checked, StandinFieldErrors &errors)
{
    const QList<StandinTaxRate> rates = state.taxRates();
    const bool refund = checked.transactionType == u"Refund";
    // Starts as a copy of the request and is overwritten once the checks have passed; the returns
    // on errors hand it back unfinished.
    AdvanceReceipt out{invoice, checked};

    // A later advance names the one before it, which must still be the order's last.
    const Json *earlier = nullptr;
    const QString referent = textAt(invoice, "referentDocumentNumber");
    if (!refund && !referent.isEmpty()) {
        // A referent that is not in the journal or is no advance sale leaves earlier null, and the
        // limits then start from the whole order.
        const Json *entry = state.journalEntry(referent);
        if (entry && isAdvanceSale(*entry)) {
            earlier = entry;
            if (state.advanceClosedBy.contains(referent) || state.advanceContinuedBy.contains(referent))
                errors.add(QStringLiteral("referentDocumentNumber"), QStringLiteral("2805"));
        }
    }
    const QList<Share> order = orderByLabel(checked, rates);
    // For a later advance the limits come from the earlier journal entry and not from the lines in
    // this request.
    const QList<Share> remainingByTax = earlier ? partsOf(valueAt(*earlier, "advanceRemainingByTax")) : order;
    const double remaining = earlier ? numberAt(*earlier, "advanceRemainingAmount") : checked.total;

    const std::optional<QList<Share>> asked = requestedParts(body, rates, errors);
    // Without a list, a sale that pays 120 when 100 is still owed becomes an advance of 100; a
    // refund spreads its whole payment over the order's labels.
    const QList<Share> parts = asked ? *asked
                                    : spread(refund ? checked.paid : std::min(checked.paid, remaining),
                                             refund ? order : remainingByTax);
    double sum = 0;
    for (const Share &part : parts)
        sum += part.amount;
    sum = round2(sum);
    if (!errors.isEmpty())
        return out;
    // Catches a list of zeros, a payment of nothing and an order with nothing left to pay.
    if (sum <= 0) {
        errors.add(asked ? QStringLiteral("advancePayment") : QStringLiteral("payment"), QStringLiteral("2805"));
        return out;
    }
    // The two kinds are bound in opposite directions: a refund may not pay back more than its
    // parts come to, a sale may not claim more in parts than was paid.
    if (refund) {
        if (above(checked.paid, sum))
            errors.add(QStringLiteral("payment"), QStringLiteral("3100"));
    } else {
        for (const Share &part : parts)
            if (above(part.amount, amountOf(remainingByTax, part.label)))
                errors.add(partProperty(part), QStringLiteral("2805"));
        // Needed besides the check per label: with one line of 100 under two labels, parts of 80
        // and 80 pass singly, but 160 is above the 100 owed.
        if (above(sum, remaining))
            errors.add(QStringLiteral("advancePayment"), QStringLiteral("2805"));
        if (above(sum, checked.paid))
            errors.add(QStringLiteral("payment"), QStringLiteral("2805"));
    }
    if (!errors.isEmpty())
        return out;

    // Signed for the advance alone: one line per label it pays.
    QList<Share> paidNow;
    Json items = Json::array();
    // The order's lines give way to the advance's own, so that items, total and tax describe the
    // same money. The payments in checked stay as the request gave them.
    out.checked.lines.clear();
    for (const Share &part : parts) {
        if (part.amount <= 0)
            continue;
        addTo(paidNow, part.label, part.amount);
        out.checked.lines.append(Line{kAdvanceLineName, 1, round2(part.amount), round2(part.amount), {part.label}});
        items.push_back(Json{{"name", kAdvanceLineName.toStdString()},
                             {"quantity", 1},
                             {"unitPrice", round2(part.amount)},
                             {"totalAmount", round2(part.amount)},
                             {"labels", Json::array({part.label.toStdString()})}});
    }
    out.checked.total = sum;
    out.invoice["items"] = items;
    // Has to follow the loop, as this is the tax of the advance's lines and not of the whole
    // order.
    double tax = 0;
    for (const standin_fiscal::TaxLine &line : standin_fiscal::taxLines(out.checked.lines, rates))
        tax += line.tax;

    Json &keys = out.entryKeys;
    keys["advancePayment"] = partsJson(paidNow);
    // Read from the untouched request, since out.invoice holds the advance's lines by now.
    keys["originalItems"] = invoice.value("items", Json(nullptr));
    // A refund gets no running totals, and continues and orderRemaining stay unset.
    if (refund)
        return out;

    QList<Share> paidByTax = earlier ? partsOf(valueAt(*earlier, "advancePaidByTax")) : QList<Share>{};
    for (const Share &part : std::as_const(paidNow))
        addTo(paidByTax, part.label, part.amount);
    QList<Share> remainingAfter = remainingByTax;
    for (Share &part : remainingAfter)
        part.amount = std::max(0.0, round2(part.amount - amountOf(paidNow, part.label)));
    // With 300 ordered, a first advance of 100 leaves 100 paid and 200 remaining in its entry; a
    // second one of 50 reads those and writes 150 and 150.
    const double paidBefore = earlier ? numberAt(*earlier, "advancePaidTotalAmount") : 0;
    const double taxBefore = earlier ? numberAt(*earlier, "advanceTaxTotalAmount") : 0;
    keys["advancePaidTotalAmount"] = round2(paidBefore + sum);
    keys["advanceTaxTotalAmount"] = round2(taxBefore + tax);
    keys["advancePaidByTax"] = partsJson(paidByTax);
    keys["advanceRemainingAmount"] = std::max(0.0, round2(remaining - sum));
    keys["advanceRemainingByTax"] = partsJson(remainingAfter);
    out.continues = earlier ? referent : QString();
    out.orderRemaining = keys["advanceRemainingAmount"].get<double>();
    return out;
}

std::variant<Closing, StandinReply> closingOf(const StandinState &state, const QString &lastNumber)
{
    const auto refuse = [](const QString &message, const QString &code) {
        StandinFieldErrors errors;
        errors.add(QStringLiteral("advanceLastInvoiceNumber"), code);
        return fieldErrorReply(message, errors);
    };
    if (lastNumber.isEmpty())
        return refuse(QStringLiteral("No advance receipt to close"), QStringLiteral("2800"));
    const Json *entry = state.journalEntry(lastNumber);
    if (!entry || !isAdvanceSale(*entry))
        return refuse(QStringLiteral("No advance receipt %1 to close").arg(lastNumber), QStringLiteral("2805"));
    if (const QString closer = state.advanceClosedBy.value(lastNumber); !closer.isEmpty())
        return refuse(QStringLiteral("The advance receipt %1 is closed by the final receipt %2").arg(lastNumber, closer),
                      QStringLiteral("2805"));
    if (const QString next = state.advanceContinuedBy.value(lastNumber); !next.isEmpty())
        return refuse(QStringLiteral("The advance receipt %1 is followed by %2; a final receipt names the last advance")
                          .arg(lastNumber, next),
                      QStringLiteral("2805"));

    using standin_operations::requestOf;
    using standin_operations::resultOf;
    Closing closing;
    // Back along the order's advances: each names the one before it, which it continued.
    for (QString number = lastNumber; !number.isEmpty() && !closing.advances.contains(number);) {
        // The test in the loop's head that the number is not listed yet ends the walk should the
        // links ever form a circle.
        closing.advances.append(number);
        const QString before = textAt(requestOf(*state.journalEntry(number)), "referentDocumentNumber");
        // A referent is followed when the state confirms that this very advance continued it;
        // otherwise the walk ends. If a third advance names the second and that one the first, the
        // list is third, second, first.
        number = state.advanceContinuedBy.value(before) == number ? before : QString();
    }
    // The last entry already holds the sum over the chain, so nothing is added up here. An entry
    // without that key falls back to the receipt's own total.
    closing.paid = numberAt(*entry, "advancePaidTotalAmount", numberAt(resultOf(*entry), "totalAmount"));
    closing.tax = numberAt(*entry, "advanceTaxTotalAmount");
    closing.lastDateTime = resultOf(*entry).value("sdcDateTime", Json(nullptr));
    closing.buyerId = requestOf(*entry).value("buyerId", Json(nullptr));
    return closing;
}

} // namespace standin_advances
