// Number and date texts: every screen formats through these, so an amount, a quantity or a
// date looks the same everywhere. Number symbols are fixed whatever the interface language:
// "," decimal, "." grouping, U+2212 minus.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

// Money "#,##0.00"; absent counts as 0.
QString getDoubleInPriceFormat(std::optional<double> amount);
// Quantities "#,##0.000"; absent gives "0,000".
QString getDoubleInQuantityFormat(std::optional<double> quantity);
// Quantities "#,##0.###"; absent gives "0".
QString getDoubleInQuantityNoDecimalsFormat(std::optional<double> quantity);
// Percentages "##0.##" followed by "%".
QString getDoubleInPercentFormat(double percentage);

// Typed digits read as hundredths (money) or thousandths (quantities); "," and "." are
// dropped first. Absent when the rest is not a number.
std::optional<QString> getPriceInFormat(const QString &typed);
std::optional<QString> getQuantityInFormat(const QString &typed);

// A shown number text back to machine form: "." dropped, "," turned into "."; the minus
// sign U+2212 stays.
QString backToDouble(const QString &shown);
// A shown or typed number read back (trimmed, then as backToDouble); absent when it is
// empty, not a number, or not finite ("nan", "inf" are no amounts).
std::optional<double> readShownNumber(const QString &shown);

// Raised by the date-range readers when a present part is not a date.
class DateFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Date-range text ("dd.MM.yyyy" or two of them joined by "-") to request dates
// "yyyy-MM-dd".
QString getFromDate(const QString &range);
QString getToDate(const QString &range);

// A date and time typed or shown in a field ("dd.MM.yyyy HH:mm:ss", also with a dot after
// the year), local time; absent when it is none.
std::optional<QDateTime> checkDateFormat(const QString &text);

// Lenient "dd.MM.yyyy": one-digit fields accepted, trailing text ignored, days and months
// beyond their range roll over.
std::optional<QDate> parseShownDate(const QString &text);

// The general formatter behind the number patterns.
QString formatNumberPattern(double value, int minDecimals, int maxDecimals, bool grouping);

inline constexpr QChar kMinusSign = QChar(0x2212);
