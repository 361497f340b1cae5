#include "utils/general_utils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

bool isTrue(const nlohmann::ordered_json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<std::int64_t>() == 1;
    if (value.is_string())
        return value.get_ref<const std::string &>() == "1";
    return false;
}

namespace {

__extension__ typedef unsigned __int128 u128;

std::string u128ToString(u128 value)
{
    if (value == 0)
        return "0";
    std::string digits;
    while (value > 0) {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    }
    return digits;
}

// The exact value of |value| × 10^decimals, rounded half away from zero, as decimal digits.
// A double is M × 2^E with a 53-bit integer M, so the product is exact in 128 bits.
std::string scaledDigits(double magnitude, int decimals)
{
    int exp2 = 0;
    const double mantissa = std::frexp(magnitude, &exp2);
    const auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int e = exp2 - 53;
    u128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    if (e >= 0)
        return {}; // a whole number from 2^53 up: nothing to round, the caller keeps it
    const u128 product = u128(m) * scale; // below 2^113
    const int shift = -e;
    if (shift >= 115)
        return "0"; // below one half of the last digit
    const u128 quotient = product >> shift;
    const u128 remainder = product - (quotient << shift);
    const u128 half = u128(1) << (shift - 1);
    return u128ToString(remainder >= half ? quotient + 1 : quotient);
}

std::string fixedText(double value, int decimals)
{
    std::string digits = scaledDigits(std::fabs(value), decimals);
    if (digits.empty())
        return {};
    if (int(digits.size()) <= decimals)
        digits.insert(0, std::size_t(decimals + 1 - int(digits.size())), '0');
    std::string text = std::signbit(value) ? "-" : "";
    text.append(digits, 0, digits.size() - std::size_t(decimals));
    if (decimals > 0) {
        text += '.';
        text.append(digits, digits.size() - std::size_t(decimals));
    }
    return text;
}

} // namespace

double bringToDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 18)
        return value;
    const std::string text = fixedText(value, decimals);
    if (text.empty())
        return value;
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

QString toFixedDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 18)
        return QString::number(value);
    const std::string text = fixedText(value, decimals);
    if (text.empty())
        return QString::number(value, 'f', decimals); // whole number: exact
    return QString::fromStdString(text);
}

// ---- validators and small helpers ----

#include "localization/localization.h"
#include "models/invoice/invoice_result.h"
#include "models/lpfr/status.h"
#include "utils/lpfr_utils.h"

#include <QRegularExpression>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Remainder modulo 97 of a decimal digit string, digit by digit (no length limit).
int mod97(QStringView digits)
{
    int remainder = 0;
    for (const QChar c : digits)
        remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
    return remainder;
}

} // namespace

bool validateMod97(const QString &account)
{
    QString digits;
    for (const QChar c : account)
        if (isAsciiDigit(c))
            digits.append(c);
    return !digits.isEmpty() && mod97(digits) == 1;
}

bool validateMod97ReferenceNumber(const QString &reference)
{
    QString compact;
    for (const QChar c : reference)
        if (!c.isSpace() && c != u'-')
            compact.append(c);
    compact = compact.toUpper();
    if (compact.size() < 3)
        return false;

    bool isNumber = false;
    const int control = compact.first(2).toInt(&isNumber);
    if (!isNumber)
        return false;

    const QStringView body = QStringView(compact).sliced(2);
    if (body.size() > 20)
        return false;
    QString expanded;
    for (const QChar c : body) {
        if (isAsciiDigit(c))
            expanded.append(c);
        else if (c >= u'A' && c <= u'Z')
            expanded.append(QString::number(c.unicode() - u'A' + 10));
        else
            return false;
    }
    return control == 98 - (mod97(expanded) * 100) % 97;
}

std::optional<QString> requiredField(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return l10n::tr(QStringLiteral("errorInformationRequired"));
    return std::nullopt;
}

QString getRefNrPrefix(const TransactionResponse *entry)
{
    return getRefNrPrefix(entry, LpfrUtils::currentStatus);
}

QString getRefNrPrefix(const TransactionResponse *entry, const std::optional<Status> &status)
{
    if (entry && entry->invoiceResponse.invoiceNumber) {
        const QStringList parts = entry->invoiceResponse.invoiceNumber->split(u'-');
        if (parts.size() == 3)
            return parts.at(0) + u'-' + parts.at(1) + u'-';
    }
    if (status && status->uid)
        return *status->uid + u'-' + *status->uid + u'-';
    return {};
}

QString releaseNumber(const std::optional<QString> &branch)
{
    if (!branch)
        return {};
    static const QRegularExpression pattern(QStringLiteral("^Rel([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(*branch);
    if (!match.hasMatch())
        return *branch;
    // The digit run as a number, written without leading zeros; done on the text so that a
    // run too long for any integer type still shows its value.
    QString digits = match.captured(1);
    qsizetype zeros = 0;
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
        ++zeros;
    return digits.sliced(zeros);
}

QString safeFileName(const QString &name, const QString &fallback)
{
    static constexpr qsizetype kMaxLength = 180;
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7f
                               || QStringView(u"<>:\"/\\|?*").contains(c)
                               || c.category() == QChar::Other_Format;
        out.append(forbidden ? QChar(u'_') : c);
    }
    // Leading dots would make "..", "." or a hidden file; trailing dots and blanks are
    // dropped by Windows, so a name ending in them is not the name written.
    qsizetype begin = 0;
    while (begin < out.size() && (out.at(begin) == u'.' || out.at(begin).isSpace()))
        ++begin;
    qsizetype end = out.size();
    while (end > begin && (out.at(end - 1) == u'.' || out.at(end - 1).isSpace()))
        --end;
    out = out.sliced(begin, end - begin);

    if (out.size() > kMaxLength) {
        // Keep a short extension; never cut a character in two.
        const qsizetype dot = out.lastIndexOf(u'.');
        const qsizetype extension = dot >= 0 && out.size() - dot <= 10 ? out.size() - dot : 0;
        qsizetype keep = kMaxLength - extension;
        if (out.at(keep - 1).isHighSurrogate())
            --keep;
        out = out.first(keep) + out.sliced(out.size() - extension);
    }
    if (out.isEmpty())
        return fallback;

    static const QRegularExpression deviceName(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (deviceName.match(out).hasMatch())
        out.prepend(u'_');
    return out;
}
