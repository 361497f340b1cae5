/*
 * Adds up invoice lines in big integers and rounds the net and tax sums to cents only at the end.
 * computeEInvoiceTotals reads each double through scaled, takes the tax out of the gross price and
 * collects net and tax per groupKey in units much finer than a cent. EInvoiceTaxGroup::split works
 * on the resulting cents: it hands running sums to splitCumulative and returns the differences.
 * Units are powers of ten, so two values may be added only once they are brought to the same one.
 */
#include "core/rules/e_invoice_totals.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <QMap>

#include <cmath>
#include <limits>

namespace {

using Big = boost::multiprecision::cpp_int;

Big pow10(int n)
{
    Big result = 1;
    for (int i = 0; i < n; ++i)
        result *= 10;
    return result;
}

// sign(a) * round(|a| / b), halves away from zero; b > 0.
Big divideHalfUp(const Big &a, const Big &b)
{
    // Adding half of b before the division rounds up; doubling both sides keeps b / 2 whole when b
    // is odd. 5 / 2 gives (10 + 2) / 4 = 3. The magnitude is used because integer division cuts
    // toward zero.
    const Big magnitude = (2 * abs(a) + b) / (2 * b);
    return a < 0 ? Big(-magnitude) : magnitude;
}

// sign(a) * round(|a| / b), halves to the even quotient; b > 0.
Big roundHalfEven(const Big &a, const Big &b)
{
    const Big m = abs(a);
    Big q = m / b;
    const Big r = m - q * b;
    const Big twice = 2 * r;
    // On an exact half only an odd quotient moves up: 2.5 gives 2 and 3.5 gives 4, so halves do
    // not push a sum in one direction.
    if (twice > b || (twice == b && (q % 2) != 0))
        q += 1;
    return a < 0 ? Big(-q) : q;
}

// x written with n decimals and the point removed, from the exact binary value of x,
// halves away from zero. Non-finite values are not expected; they count as 0.
Big scaled(int n, double x)
{
    if (!std::isfinite(x) || x == 0)
        return 0;
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent); // x = fraction * 2^exponent
    // A double has 53 significant bits, so the shifted fraction is a whole number. For 0.125 and n
    // = 2 the quotient below is exactly 12.5, which becomes 13; 1.005 is stored slightly below its
    // decimal value and gives 100.
    const auto mantissa = static_cast<long long>(std::ldexp(fraction, 53)); // exact
    exponent -= 53;
    Big value = Big(mantissa) * pow10(n);
    if (exponent >= 0)
        return value << exponent;
    const Big denominator = Big(1) << -exponent;
    return divideHalfUp(value, denominator);
}

// Values outside the 64-bit range stop at its nearest end instead of wrapping around.
qint64 toInt64(const Big &value)
{
    static const Big kMax = std::numeric_limits<qint64>::max();
    static const Big kMin = std::numeric_limits<qint64>::min();
    if (value > kMax)
        return std::numeric_limits<qint64>::max();
    if (value < kMin)
        return std::numeric_limits<qint64>::min();
    return value.convert_to<qint64>();
}

// The rate in units of 1/10,000: 20 % gives 2000.
Big taxRate4(double percent)
{
    return divideHalfUp(scaled(4, percent), 100);
}

QString formatPercent(double x)
{
    if (x == std::round(x))
        return QString::number(static_cast<qint64>(std::round(x)));
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

struct GroupSum
{
    QString taxCategory;
    double taxPercent = 0;
    std::optional<QString> taxExemptionReasonCode;
    // Net and tax stay unrounded while lines are added; the exponents differ because tax is net
    // times a rate in 1/10,000.
    Big netExact = 0; // 10^-7
    Big taxExact = 0; // 10^-11
    Big grossCents = 0;
};

// Splits the first cumulative gross cents of a group. At 20 % with net 10000 and tax 2000, 6000
// gives 6000 * 10000 / 12000 = 5000 net and the remaining 1000 as tax.
EInvoiceAmountSplit splitCumulative(const EInvoiceTaxGroup &group, qint64 cumulative)
{
    const Big a = cumulative;
    const Big net = group.netCents;
    const Big tax = group.taxCents;
    if (a >= net + tax)
        return {group.netCents, group.taxCents};
    const Big d = 10000 + taxRate4(group.taxPercent);
    Big n = divideHalfUp(a * 10000, d);
    Big t = a - n;
    // The group's net and tax were rounded separately, so the share from the rate can pass one of
    // them by a little. The excess moves to the other part, which has room because a is below net
    // + tax here, and the parts still add up to a.
    if (t > tax) {
        n = a - tax;
        t = tax;
    }
    if (n > net) {
        n = net;
        t = a - net;
    }
    return {toInt64(n), toInt64(t)};
}

} // namespace

namespace e_invoice_totals {

QString fixedDecimals(double x, int decimals)
{
    const Big value = scaled(decimals, x);
    const Big magnitude = abs(value);
    const Big unit = pow10(decimals);
    QString text = QString::fromStdString(Big(magnitude / unit).str());
    if (decimals > 0) {
        // The remainder loses its leading zeros, so it is padded: 8.05 has remainder 5 and needs
        // "05".
        const QString fraction = QString::fromStdString(Big(magnitude % unit).str());
        text += u'.' + fraction.rightJustified(decimals, u'0');
    }
    return value < 0 ? u'-' + text : text;
}

QString groupKey(const QString &taxCategory, double taxPercent)
{
    return taxCategory + u'-' + fixedDecimals(taxPercent, 2);
}

} // namespace e_invoice_totals

QString EInvoiceTaxGroup::key() const
{
    return e_invoice_totals::groupKey(taxCategory, taxPercent);
}

QString EInvoiceTaxGroup::label() const
{
    return taxCategory + u' ' + formatPercent(taxPercent) + u'%';
}

QList<EInvoiceAmountSplit> EInvoiceTaxGroup::split(const QList<qint64> &amounts) const
{
    QList<EInvoiceAmountSplit> result;
    result.reserve(amounts.size());
    qint64 running = 0;
    EInvoiceAmountSplit previous;
    for (const qint64 amount : amounts) {
        running += amount;
        const EInvoiceAmountSplit cumulative = splitCumulative(*this, running);
        // At 20 % with net 100 and tax 20, amounts 50 and 50 give cumulative nets 42 and 83, hence
        // parts 42/8 and 41/9. Splitting each alone would give 84 net instead of 83.
        result.append({cumulative.taxableCents - previous.taxableCents,
                       cumulative.taxCents - previous.taxCents});
        previous = cumulative;
    }
    return result;
}

EInvoiceTotals computeEInvoiceTotals(const QList<EItem> &lines)
{
    // QMap sorts by key, so the order of first appearance is kept separately.
    QList<QString> order;
    QMap<QString, GroupSum> sums;
    Big grand = 0; // 10^-11
    for (const EItem &line : lines) {
        const Big r = taxRate4(line.taxPercent);
        const Big d = 10000 + r;
        // A price of 120 at 20 % gives 1200000 * 10000 / 12000 = 1000000, which is 100.0000 net.
        // The unit net is rounded to four decimals before the quantity multiplies it.
        const Big unitNet = divideHalfUp(scaled(4, line.unitPrice) * 10000, d); // 10^-4
        Big net = unitNet * scaled(3, line.quantity);                            // 10^-7
        if (line.discountAmount) {
            const Big discountNet = divideHalfUp(scaled(4, *line.discountAmount) * 10000, d);
            net -= discountNet * 1000;
        }
        const Big tax = net * r; // 10^-11
        const QString key = e_invoice_totals::groupKey(line.taxCategory, line.taxPercent);
        auto found = sums.find(key);
        if (found == sums.end()) {
            order.append(key);
            found = sums.insert(key, GroupSum{line.taxCategory, line.taxPercent,
                                              line.taxExemptionReasonCode});
        }
        found->netExact += net;
        found->taxExact += tax;
        found->grossCents += scaled(2, line.totalAmount);
        // Net is raised from 10^-7 to 10^-11 to match tax. The grand total is rounded once from
        // this sum, so it can differ by cents from the rounded groups added up.
        grand += net * 10000 + tax;
    }
    EInvoiceTotals totals;
    for (const QString &key : order) {
        const GroupSum &sum = sums[key];
        totals.groups.append({sum.taxCategory, sum.taxPercent, sum.taxExemptionReasonCode,
                              toInt64(roundHalfEven(sum.netExact, pow10(5))),
                              toInt64(roundHalfEven(sum.taxExact, pow10(9))),
                              toInt64(sum.grossCents)});
    }
    totals.grandTotalCents = toInt64(roundHalfEven(grand, pow10(9)));
    return totals;
}
