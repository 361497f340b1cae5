/*
 * Keeps one amount text per offered payment type and derives the rest from those texts: the paid
 * total, the remainder, the button labels and the payments to write. Each change to the texts ends
 * in recount(), because m_paid is a cached sum that rest(), covered() and check() read as it
 * stands. m_automatic marks a field whose amount came from the bill, until the cashier types in
 * it, clears it, or presses a check button or a first denomination. Separate static functions
 * choose the offered and active types and test a refund against its total.
 */
#include "core/rules/payment_model.h"

#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/text/number_texts.h"
#include "core/text/money.h"

PaymentModel::PaymentModel(Setup setup)
    : m_setup(std::move(setup))
{
    // Pre-fill: each offered type shows the bill's first payment of that type.
    for (PaymentType type : std::as_const(m_setup.offered)) {
        for (const Payment &payment : std::as_const(m_setup.payments)) {
            if (payment.paymentType == type) {
                m_texts.insert(type, getDoubleInPriceFormat(payment.amount));
                break;
            }
        }
    }
    // The bill keeps a lone payment at the amount due while the cashier has entered none.
    if (m_setup.payments.size() == 1) {
        const Payment &only = m_setup.payments.first();
        // Both sides are brought to 2 decimals, so a binary rounding trace does not hide a match.
        // With a total of 100 and an advance of 40, a lone payment of 60 is marked automatic and
        // one of 59 is not.
        const double due = bringToDecimals(m_setup.billTotal - m_setup.advancePaid, 2);
        if (m_setup.offered.contains(only.paymentType) && bringToDecimals(only.amount, 2) == due)
            m_automatic = only.paymentType;
    }
    recount();
}

QList<PaymentType> PaymentModel::offeredTypes(const std::optional<Json> &deviceSettings,
                                              bool includeAllPaymentMethods)
{
    // The result keeps the order of allPaymentTypes(), not that of the list. No list offers every
    // type, while a list that is there but empty offers none.
    const std::optional<QStringList> allowed = mw_settings::kAllowedPaymentTypes.get(deviceSettings);
    QList<PaymentType> out;
    for (PaymentType type : allPaymentTypes()) {
        if (includeAllPaymentMethods || !allowed || allowed->contains(QString::number(getInt(type))))
            out.append(type);
    }
    return out;
}

QList<int> PaymentModel::activeTypeCodes(const Preferences *prefs, const std::optional<Json> &deviceSettings)
{
    std::optional<QStringList> texts;
    // A list found in the preferences wins even when it is empty; the device setting is read only
    // when there is none.
    if (prefs)
        texts = pref::kAllowedPaymentTypes.get(*prefs);
    if (!texts)
        texts = mw_settings::kAllowedPaymentTypes.get(deviceSettings);
    QList<int> codes;
    if (!texts) {
        for (PaymentType type : allPaymentTypes())
            codes.append(getInt(type));
        return codes;
    }
    // Codes are not checked against the known types and duplicates stay. shown() only asks whether
    // a code is contained, so neither adds a field.
    for (const QString &text : std::as_const(*texts)) {
        bool ok = false;
        const int code = text.trimmed().toInt(&ok);
        if (ok)
            codes.append(code);
    }
    return codes;
}

const QStringList &PaymentModel::denominationLabels()
{
    // Eleven fixed values; the rest button's label changes with the amounts and comes from
    // restButtonText().
    static const QStringList labels = {QStringLiteral("1"),    QStringLiteral("5"),
                                       QStringLiteral("10"),   QStringLiteral("20"),
                                       QStringLiteral("50"),   QStringLiteral("100"),
                                       QStringLiteral("200"),  QStringLiteral("500"),
                                       QStringLiteral("1000"), QStringLiteral("2000"),
                                       QStringLiteral("5000")};
    return labels;
}

QString PaymentModel::labelKey(PaymentType type)
{
    return toShortStringLast(type).toLower();
}

QList<PaymentType> PaymentModel::shown() const
{
    QList<PaymentType> out;
    for (PaymentType type : m_setup.offered)
        if (m_setup.activeCodes.contains(getInt(type)))
            out.append(type);
    return out;
}

void PaymentModel::setText(PaymentType type, const QString &text)
{
    // A text for a type that is not offered would sit in m_texts without being summed or written.
    if (!m_setup.offered.contains(type))
        return;
    // Even an unchanged text counts as entered, so the next denomination adds to it.
    if (m_automatic == type)
        m_automatic.reset();
    m_texts.insert(type, text);
    recount();
}

double PaymentModel::readAmount(const QString &text)
{
    return readShownNumber(text).value_or(0);
}

double PaymentModel::amount(PaymentType type) const
{
    return readAmount(m_texts.value(type));
}

void PaymentModel::recount()
{
    // Summed afresh from the texts, so repeated edits build up no rounding drift.
    double paid = m_setup.advancePaid;
    for (PaymentType type : std::as_const(m_setup.offered))
        paid += amount(type);
    m_paid = paid;
}

QString PaymentModel::totalText() const
{
    return QString::number(m_setup.billTotal, 'f', 2);
}

QString PaymentModel::paidText() const
{
    return QString::number(m_paid, 'f', 2);
}

QString PaymentModel::rest() const
{
    const double d = m_setup.billTotal - m_paid;
    return d > 0 ? QString::number(d, 'f', 2) : QStringLiteral("0.00");
}

QString PaymentModel::restButtonText() const
{
    // Goes by the rounded text: with 0.004 left, rest() gives "0.00" and the button reads "OK".
    const QString left = rest();
    return left.toDouble() > 0 ? left : QStringLiteral("OK");
}

bool PaymentModel::check(PaymentType type)
{
    m_automatic.reset();
    // Clearing sets m_paid back to the advance, so the type then takes all but that: total 100 and
    // advance 10 give 90.
    if (!(m_setup.billTotal - m_paid > 0))
        cleanForm();
    // The type's own amount is already in m_paid and is added back. With a total of 100, 30 in
    // cash and 20 by card, a check on card gives 100 - 50 + 20 = 70.
    const double whole = m_setup.billTotal - m_paid + amount(type);
    m_texts.insert(type, getDoubleInPriceFormat(whole));
    recount();
    return covered();
}

PaymentModel::Press PaymentModel::pressDenomination(const QString &label, std::optional<PaymentType> active)
{
    if (!active || !m_setup.offered.contains(*active))
        return Press::Ignored;
    const QString left = rest();
    // The rest button carries the rest text (or "OK"); a denomination never has decimals.
    if (label == left || label == restButtonText()) {
        const double remaining = left.toDouble();
        // The rest goes on top of what the field holds: 30 held and 20.00 left become 50. With
        // nothing left the press only confirms.
        if (remaining > 0) {
            m_texts.insert(*active, getDoubleInPriceFormat(amount(*active) + remaining));
            recount();
        }
        return Press::Confirm;
    }
    bool ok = false;
    const double value = label.toDouble(&ok);
    if (!ok)
        return Press::Ignored;
    // The first note on the automatic amount replaces it; later notes add to it.
    double held = amount(*active);
    // An automatic 100 and a press on 50 give 50, then a press on 20 gives 70. Without the reset
    // the second press would start from 0 again.
    if (m_automatic == *active) {
        held = 0;
        m_automatic.reset();
    }
    m_texts.insert(*active, getDoubleInPriceFormat(held + value));
    recount();
    return Press::Added;
}

void PaymentModel::clearField(PaymentType type)
{
    if (m_automatic == type)
        m_automatic.reset();
    m_texts.remove(type);
    recount();
}

void PaymentModel::cleanForm()
{
    for (PaymentType type : std::as_const(m_setup.offered))
        m_texts.remove(type);
    m_automatic.reset();
    recount();
}

QList<Payment> PaymentModel::payments() const
{
    QList<Payment> out;
    for (PaymentType type : m_setup.offered) {
        // A blank field writes no payment, but a typed 0 writes one with amount 0.
        const QString text = m_texts.value(type).trimmed();
        if (text.isEmpty())
            continue;
        Payment payment;
        payment.amount = readAmount(text);
        payment.paymentType = type;
        out.append(payment);
    }
    return out;
}

bool PaymentModel::refundOverpaid(TransactionType transaction, const QList<Payment> &payments,
                                  double advancePaid, double currentSum)
{
    if (transaction != TransactionType::Refund)
        return false;
    double sum = advancePaid;
    for (const Payment &payment : payments)
        sum += payment.amount;
    // Rounding first keeps a sum such as 100.00000000000001 from counting as above 100. Exactly
    // the bill's sum is allowed; 100.01 against 100 is not.
    return bringToDecimals(sum, 2) > currentSum;
}
