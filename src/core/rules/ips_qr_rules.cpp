/*
 * Turns the payee data of an instant-payment QR code from typed text into a checked, storable form
 * and back. firstFailure() measures and validates the fields in a fixed order and stops at the
 * first problem; storedObject() then writes the JSON object without checking anything, so callers
 * run firstFailure() first. Both bring the account to 18 digits through normaliseAccountNumber(),
 * so the number that was checked is the number that gets stored. fromStored() reverses the step
 * for display. Nothing here keeps state.
 */
#include "core/rules/ips_qr_rules.h"

#include "core/rules/validators.h"

namespace ips_qr {

namespace {

bool isDigits(const QString &text)
{
    // An empty text passes, so the caller has to test the length as well.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isQrChar(QChar c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    static const QString kOthers = QStringLiteral(
        "ŠĐČĆŽšđčćž !()/:@[]~#*;$+<^%,=_&-`'.?{}\"\u2018\u2019\u201C\u201D\u201E");
    return kOthers.contains(c);
}

QString member(const Json &stored, const char *key)
{
    // A missing key, a value that is not a string and a stored value that is not an object all
    // read as an empty text instead of throwing.
    const Json *value = stored.is_object() ? rec::find(stored, key) : nullptr;
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

} // namespace

QString accountDigits(const QString &account)
{
    QString out = account;
    out.remove(QLatin1Char('-'));
    out.remove(QLatin1Char(' ')); // the input mask's blanks
    return out;
}

QString formatAccountNumber(const QString &account)
{
    if (account.size() != 18)
        return account;
    return account.first(3) + QLatin1Char('-') + account.mid(3, 13) + QLatin1Char('-') + account.last(2);
}

QString normaliseAccountNumber(const QString &account)
{
    const QString plain = accountDigits(account);
    const qsizetype n = plain.size();
    // Too long a text comes back with its separators, so it is never 18 characters long and
    // firstFailure() rejects it by size.
    if (n == 0 || n >= 19)
        return account;
    const QString bank = plain.first(std::min<qsizetype>(n, 3)).leftJustified(3, QLatin1Char('0'));
    QString middle;
    QString control = QStringLiteral("00");
    // Up to five digits leave no room for a control number, so it stays "00": "26512" gives bank
    // 265, account 12 and control 00. From six digits on the last two are the control: "2651288"
    // gives 265, 12 and 88.
    if (n <= 3) {
        middle = QString(13, QLatin1Char('0'));
    } else if (n <= 5) {
        middle = plain.mid(3).rightJustified(13, QLatin1Char('0'));
    } else {
        middle = plain.mid(3, n - 5).rightJustified(13, QLatin1Char('0'));
        control = plain.last(2);
    }
    return bank + middle + control;
}

bool isQrText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isQrChar(c))
            return false;
    return true;
}

std::optional<QString> firstFailure(const Payee &payee)
{
    const QString digits = accountDigits(payee.accountNumber);
    if (digits.isEmpty())
        return QStringLiteral("accountNumberRequired");
    // Six is the shortest input whose control number is typed rather than filled in by
    // normaliseAccountNumber().
    if (digits.size() < 6)
        return QStringLiteral("accountNumberTooShort");
    const QString name = payee.businessName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("businessNameRequired");
    if (!isQrText(payee.businessName))
        return QStringLiteral("invalidBusinessName");
    const QString address = payee.address.trimmed();
    if (!address.isEmpty() && !isQrText(address))
        return QStringLiteral("invalidAddress");
    const QString city = payee.city.trimmed();
    if (!city.isEmpty() && !isQrText(city))
        return QStringLiteral("invalidCity");
    // Each optional part that is present costs two characters more than its text. Name 30, address
    // 20 and city 14 make 30 + 22 + 16 = 68 and pass; a city of 17 makes 71 and fails.
    qsizetype length = name.size();
    if (!address.isEmpty())
        length += address.size() + 2;
    if (!city.isEmpty())
        length += city.size() + 2;
    if (length > kMaxTextLength)
        return QStringLiteral("ipsRecipientTooLong");
    if (payee.paymentCode.isEmpty())
        return QStringLiteral("paymentCodeRequired");
    if (payee.paymentCode.size() != 3)
        return QStringLiteral("paymentCodeInvalidLength");
    // Letters survive the padding, so both length and digits are tested before the mod 97 check
    // sees the number.
    const QString account = normaliseAccountNumber(payee.accountNumber);
    if (account.size() != 18 || !isDigits(account))
        return QStringLiteral("accountNumberInvalidLength");
    if (!validateMod97(account))
        return QStringLiteral("invalidAccountNumber");
    return std::nullopt;
}

Json storedObject(const Payee &payee, bool enabled)
{
    Json stored = Json::object();
    // Switching the code off clears only the account; the other members are kept for the next time
    // it is switched on.
    stored["accountNumber"] = enabled ? normaliseAccountNumber(payee.accountNumber).toStdString() : std::string();
    stored["businessName"] = payee.businessName.trimmed().toStdString();
    stored["address"] = payee.address.trimmed().toStdString();
    stored["city"] = payee.city.trimmed().toStdString();
    stored["paymentCode"] = payee.paymentCode.trimmed().toStdString();
    return stored;
}

Payee fromStored(const Json &stored)
{
    Payee payee;
    const QString account = member(stored, "accountNumber");
    payee.accountNumber = account.size() == 18 ? formatAccountNumber(account) : QString();
    payee.businessName = member(stored, "businessName");
    payee.address = member(stored, "address");
    payee.city = member(stored, "city");
    payee.paymentCode = member(stored, "paymentCode");
    return payee;
}

} // namespace ips_qr
