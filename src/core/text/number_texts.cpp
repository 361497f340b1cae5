/*
 * Turns numbers into the shown form, with "." between thousands and "," before decimals, and reads
 * shown numbers and dates back. The getDouble functions are fixed settings of formatNumberPattern,
 * and typed digits reach it through typedToFormat after scaling. Dates pass through rolledDate,
 * which carries excess days and months over. On unreadable dates getFromDate and getToDate throw,
 * whereas parseShownDate and checkDateFormat return nothing.
 */
#include "core/text/number_texts.h"

#include "core/platform/clock.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

QString formatNumberPattern(double value, int minDecimals, int maxDecimals, bool grouping)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    QString out;
    // signbit is also true for -0.0, and the sign is taken before rounding.
    if (std::signbit(value))
        out += kMinusSign;
    if (std::isinf(value))
        return out + QChar(0x221E);

    const double magnitude = std::fabs(value);
    double integerPart = std::floor(magnitude);
    const double scale = std::pow(10.0, maxDecimals);
    // Acts on the stored binary value: 1.005 gives 1,00 and 2.675 gives 2,67.
    double fraction = std::round((magnitude - integerPart) * scale);
    // Rounding can fill the fraction up: 1.999 with two decimals gives 100 of 100, which is
    // carried over to make 2,00.
    if (fraction >= scale) {
        integerPart += 1;
        fraction -= scale;
    }

    // The largest double has 309 digits before the point, so the buffer holds any finite value.
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, integerPart, std::chars_format::fixed, 0);
    const QString digits = QString::fromLatin1(buf, qsizetype(end.ptr - buf));
    if (grouping) {
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // A dot goes in where the digits still to come are a multiple of three: 1234567 gets
            // one before the 2 and one before the 5, giving 1.234.567.
            if (i > 0 && (digits.size() - i) % 3 == 0)
                out += u'.';
            out += digits[i];
        }
    } else {
        out += digits;
    }

    if (maxDecimals > 0) {
        // Zeros are padded in front, so a fraction of 5 at two decimals reads 05.
        QString fractionDigits = QString::number(qint64(fraction)).rightJustified(maxDecimals, u'0');
        // With 0 to 3 decimals 0.5 goes from 500 to 5; a whole number loses its entire fraction
        // and so gets no comma.
        while (fractionDigits.size() > minDecimals && fractionDigits.endsWith(u'0'))
            fractionDigits.chop(1);
        if (!fractionDigits.isEmpty())
            out += u',' + fractionDigits;
    }
    return out;
}

QString getDoubleInPriceFormat(std::optional<double> amount)
{
    // A missing amount is shown as 0,00.
    return formatNumberPattern(amount.value_or(0), 2, 2, true);
}

QString getDoubleInQuantityFormat(std::optional<double> quantity)
{
    return formatNumberPattern(quantity.value_or(0), 3, 3, true);
}

QString getDoubleInQuantityNoDecimalsFormat(std::optional<double> quantity)
{
    return formatNumberPattern(quantity.value_or(0), 0, 3, true);
}

QString getDoubleInPercentFormat(double percentage)
{
    return formatNumberPattern(percentage, 0, 2, false) + u'%';
}

namespace {

// A decimal number as a double parser reads it (optional sign, digits, fraction, exponent),
// with nothing else around it.
std::optional<double> parseDecimal(const QString &text)
{
    QByteArray bytes = text.trimmed().toLatin1();
    if (text.contains(kMinusSign))
        return std::nullopt;
    // std::from_chars does not accept a leading plus.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The parser must have used up the whole text: 12a is refused, not read as 12.
    if (result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size()
        || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> typedToFormat(QString typed, double divisor, int decimals)
{
    // Without separators the digits count in the smallest unit: with divisor 100 both 1234 and
    // 12,34 become 12,34.
    typed.remove(u',');
    typed.remove(u'.');
    const auto value = parseDecimal(typed);
    if (!value)
        return std::nullopt;
    return formatNumberPattern(*value / divisor, decimals, decimals, true);
}

QDate rolledDate(qint64 day, qint64 month, qint64 year)
{
    // Keeps the narrowing to int below within range.
    if (year < -100000 || year > 100000 || month > 100000 || day > 10000000)
        return {};
    // Counting on from 1 January lets values overflow: 31.2.2023 starts at 1 February, moves on 30
    // days and becomes 3 March.
    return QDate(int(year), 1, 1).addMonths(int(month) - 1).addDays(day - 1);
}

} // namespace

std::optional<QString> getPriceInFormat(const QString &typed)
{
    return typedToFormat(typed, 100, 2);
}

std::optional<QString> getQuantityInFormat(const QString &typed)
{
    return typedToFormat(typed, 1000, 3);
}

QString backToDouble(const QString &shown)
{
    QString out = shown;
    // The dots must go before the comma turns into one, or the decimal point would be removed too:
    // 1.234,5 becomes 1234.5.
    out.remove(u'.');
    out.replace(u',', u'.');
    return out;
}

std::optional<double> readShownNumber(const QString &shown)
{
    const QString trimmed = shown.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = backToDouble(trimmed).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDate> parseShownDate(const QString &text)
{
    // At most eight digits per part keep toLongLong from overflowing. There is no end anchor, so
    // text after the date is ignored.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,8})\.(\d{1,8})\.(\d{1,8}))"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date = rolledDate(match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                                  match.captured(3).toLongLong());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString getFromDate(const QString &range)
{
    const QStringList pieces = range.split(u'-');
    // An empty range, or one that begins with "-", starts today.
    if (pieces.first().isEmpty())
        return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const auto date = parseShownDate(pieces.first().trimmed());
    if (!date)
        throw DateFormatError("not a date: " + pieces.first().toStdString());
    return date->toString(QStringLiteral("yyyy-MM-dd"));
}

QString getToDate(const QString &range)
{
    const QStringList pieces = range.split(u'-');
    // A range with a single date ends on the day it starts.
    if (pieces.size() < 2)
        return getFromDate(range);
    const auto date = parseShownDate(pieces.at(1).trimmed());
    if (!date)
        throw DateFormatError("not a date: " + pieces.at(1).toStdString());
    return date->toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> checkDateFormat(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression plain(
        QStringLiteral(R"(^(\d{1,8})\.(\d{1,8})\.(\d{1,8}) (\d{1,8}):(\d{1,8}):(\d{1,8}))"));
    // Differs from the first pattern by the dot after the year.
    static const QRegularExpression dotted(
        QStringLiteral(R"(^(\d{1,8})\.(\d{1,8})\.(\d{1,8})\. (\d{1,8}):(\d{1,8}):(\d{1,8}))"));
    const QString trimmed = text.trimmed();
    for (const QRegularExpression *pattern : {&plain, &dotted}) {
        const auto match = pattern->match(trimmed);
        if (!match.hasMatch())
            continue;
        auto n = [&](int group) { return match.captured(group).toLongLong(); };
        const QDate date = rolledDate(n(1), n(2), n(3));
        if (!date.isValid())
            return std::nullopt;
        if (n(4) < 24 && n(5) < 60 && n(6) < 60)
            return QDateTime(date, QTime(int(n(4)), int(n(5)), int(n(6))), Qt::LocalTime);
        // A time beyond the clock moves the date on: 25:00:00 is 90000 seconds, 01:00 on the next
        // day when the clocks do not change.
        const qint64 seconds = (n(4) * 60 + n(5)) * 60 + n(6); // rolls over
        return QDateTime(date, QTime(0, 0), Qt::LocalTime).addSecs(seconds);
    }
    return std::nullopt;
}
