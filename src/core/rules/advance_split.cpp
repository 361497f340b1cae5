/*
 * Spreads an advance over tax labels and checks the amounts entered for them. propose() turns
 * shares into two-decimal price texts, and check() reads such texts back into numbers, so both
 * judge the amounts as shown. Both use the per-label records of the earlier advance when there is
 * such a list and fall back on the bill lines otherwise. propose() relies on the field order made
 * by sortedFields().
 */
#include "core/rules/advance_split.h"

#include "core/text/number_texts.h"
#include "core/text/money.h"

#include <algorithm>

namespace advance_split {

namespace {

double readAmount(const QString &text)
{
    // Text that does not parse counts as 0.
    return readShownNumber(text).value_or(0);
}

QString priceText(double value)
{
    return getPriceInFormat(toFixedDecimals(value, 2)).value_or(QStringLiteral("0,00"));
}

std::optional<double> remainingAmountOf(const std::optional<Json> &remaining)
{
    // Nothing here makes propose() fall back on the bill total, while an object without a numeric
    // amount gives 0, meaning nothing is left to cover.
    if (!remaining || !remaining->is_object())
        return std::nullopt;
    const auto it = remaining->find("advanceRemainingAmount");
    if (it == remaining->end() || !it->is_number())
        return 0.0;
    return it->get<double>();
}

// The records of the earlier advance by label; none when there is no such list.
std::optional<QList<AdvancePayment>> remainingByTax(const std::optional<Json> &remaining)
{
    if (!remaining || !remaining->is_object())
        return std::nullopt;
    const auto it = remaining->find("advanceRemainingByTax");
    // An empty array still counts as a list: the caller gets no records and does not turn to the
    // lines, so check() then has a limit of 0 for each label.
    if (it == remaining->end() || !it->is_array())
        return std::nullopt;
    QList<AdvancePayment> out;
    for (const Json &record : *it) {
        try {
            out.append(AdvancePayment::fromJson(record));
        } catch (const std::exception &) {
            // A record that cannot be read takes no part in the split.
        }
    }
    return out;
}

// A share of a part: part / whole × amount, 0 when there is no whole to divide by.
double share(double part, double whole, double amount)
{
    // Dividing by 0 would carry infinity or NaN into the field texts.
    return whole == 0 ? 0 : part / whole * amount;
}

} // namespace

QStringList labelsInOrder(const QList<Item> &lines)
{
    QStringList out;
    for (const Item &line : lines)
        for (const QString &label : line.labels)
            if (!out.contains(label))
                out.append(label);
    return out;
}

QList<Field> sortedFields(const QStringList &labels, const std::optional<Status> &status)
{
    QList<Field> fields;
    for (const QString &label : labels) {
        Field field{label, std::nullopt};
        if (status && status->currentTaxRates) {
            for (const TaxCategory &category : status->currentTaxRates->taxCategories) {
                for (const TaxRate &rate : category.taxRates) {
                    if (rate.label == label) {
                        field.rate = rate;
                        break;
                    }
                }
                // The inner break leaves only one category; this one ends the search, so the first
                // matching rate wins.
                if (field.rate)
                    break;
            }
        }
        fields.append(field);
    }
    std::stable_sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) {
        return a.label < b.label;
    });
    return fields;
}

QString caption(const Field &field)
{
    if (!field.rate)
        return field.label;
    return field.label + QStringLiteral("  ")
           + QString::fromStdString(rec::formatJsonNumber(field.rate->rate)) + u'%';
}

Proposal propose(const Input &input, const QList<Field> &fields)
{
    Proposal proposal;
    const std::optional<double> remaining = remainingAmountOf(input.advanceRemaining);
    proposal.remainingAmount = remaining ? *remaining : input.currentSum;
    // With no payment entered, the whole remaining amount is proposed.
    proposal.advanceAmount = input.currentPaymentSum > 0 ? input.currentPaymentSum
                                                          : proposal.remainingAmount;

    QMap<QString, double> shares;
    if (const std::optional<QList<AdvancePayment>> byTax = remainingByTax(input.advanceRemaining)) {
        // Records of 60 and 40 with 100 remaining and an advance of 50 give 30 and 20. Adding, not
        // assigning, keeps repeated records of one label.
        for (const AdvancePayment &record : *byTax)
            shares[record.label] += share(record.amount, proposal.remainingAmount, proposal.advanceAmount);
    } else {
        for (const Item &line : input.lines) {
            // Also avoids dividing by zero labels below. The line's total stays in currentSum, so
            // its share is missing here and reaches the last field through the correction further
            // down.
            if (line.labels.isEmpty())
                continue;
            // A line of 100 with two labels, on a bill of 200 with an advance of 50, gives 25 in
            // all, 12.5 to each label.
            const double part = share(line.totalAmount, input.currentSum, proposal.advanceAmount)
                                / double(line.labels.size());
            for (const QString &label : line.labels)
                shares[label] += part;
        }
    }

    // A field without a share gets 0,00; a share whose label has no field is dropped.
    for (const Field &field : fields)
        proposal.texts.insert(field.label, priceText(shares.value(field.label, 0)));

    // Sums the rounded texts, not the raw shares, to find what rounding lost. An advance of 100
    // over three equal shares shows 33,33 each, 99,99 together, and the last field becomes 33,34.
    const double sum = sumTexts(proposal.texts);
    if (!fields.isEmpty() && sum < proposal.advanceAmount) {
        // Greatest in sort order, not in amount, so the fields must arrive sorted.
        const QString greatest = fields.last().label;
        proposal.texts.insert(greatest, priceText(readAmount(proposal.texts.value(greatest))
                                                  + proposal.advanceAmount - sum));
    }
    return proposal;
}

double sumTexts(const QMap<QString, QString> &texts)
{
    double sum = 0;
    for (const QString &text : texts)
        if (!text.trimmed().isEmpty())
            sum += readAmount(text);
    return sum;
}

CheckResult check(const Input &input, double remainingAmount, const QStringList &labels,
                  const QMap<QString, QString> &texts)
{
    CheckResult result;
    QList<AdvancePayment> payments;
    double sum = 0;
    for (const QString &label : labels) {
        const QString text = texts.value(label).trimmed();
        // A blank field leaves no record, but an entered 0,00 does, with amount 0.
        if (text.isEmpty())
            continue;
        AdvancePayment payment;
        payment.label = label;
        payment.amount = readAmount(text);
        sum += payment.amount;
        payments.append(payment);
    }

    // Both sides are brought to two decimals, so the tiny residue of adding doubles cannot push an
    // equal sum over the limit.
    if (bringToDecimals(sum, 2) > bringToDecimals(remainingAmount, 2)) {
        result.check = Check::AboveRemaining;
        return result;
    }
    // Compared as two-decimal texts for the same reason. Without a payment the sum is free up to
    // the remaining amount.
    if (input.currentPaymentSum > 0
        && toFixedDecimals(sum, 2) != toFixedDecimals(input.currentPaymentSum, 2)) {
        result.check = Check::PaymentMismatch;
        return result;
    }
    // Stands after the payment check, so blank fields against a payment of 50 answer
    // PaymentMismatch, not Zero.
    if (sum <= 0) {
        result.check = Check::Zero;
        return result;
    }

    QMap<QString, double> limits;
    if (const std::optional<QList<AdvancePayment>> byTax = remainingByTax(input.advanceRemaining)) {
        for (const AdvancePayment &record : *byTax)
            limits[record.label] += record.amount;
    } else {
        // Unlike in propose(), the total is not divided: a line of 100 with two labels lets either
        // label take up to 100, while the sum stays bounded by the first check.
        for (const Item &line : input.lines)
            for (const QString &label : line.labels)
                limits[label] += line.totalAmount;
    }
    for (const AdvancePayment &payment : std::as_const(payments)) {
        // A label without a limit gets 0, so a positive amount on it is refused.
        if (payment.amount > bringToDecimals(limits.value(payment.label, 0), 2)) {
            result.check = Check::LabelAboveLimit;
            result.label = payment.label;
            return result;
        }
    }
    // Filled in only here, so a failed check returns an empty list.
    result.payments = payments;
    return result;
}

QString messageKey(Check check)
{
    switch (check) {
    case Check::AboveRemaining:
        return QStringLiteral("advancesAmountsLimit");
    case Check::PaymentMismatch:
        return QStringLiteral("advancesAmountsSumWarn");
    case Check::Zero:
        return QStringLiteral("advancesAmountsZero");
    case Check::LabelAboveLimit:
        return QStringLiteral("advancesItemAmountWarn");
    // An accepted split has no message and yields an empty key.
    case Check::Accepted:
        break;
    }
    return {};
}

} // namespace advance_split
