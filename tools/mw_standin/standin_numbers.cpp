/*
 * Rounds on decimal digits instead of with binary arithmetic. Both public functions take an
 * unsigned digit text from roundedText and put the sign back themselves, one reading it into a
 * double and the other returning it as text. Infinity and NaN yield an empty text, which sends
 * both to a fallback.
 */
#include "standin_numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Digits of the magnitude rounded to decimals, with the point, e.g. "2.68"; "" for
// values that have no decimal text.
std::string roundedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    char buffer[1100]; // the longest fixed text of a double
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return {};
    const std::string text(buffer, result.ptr);
    const auto point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

    // The first dropped digit alone decides. decimals must not be negative, since it is used as an
    // index and a size.
    const bool roundUp = int(fraction.size()) > decimals && fraction[std::size_t(decimals)] >= '5';
    fraction.resize(std::size_t(decimals), '0');
    std::string digits = whole + fraction;
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[std::size_t(i)] == '9'; --i)
            digits[std::size_t(i)] = '0';
        // Only nines were left, so the number grows by a digit: 9.995 to 2 decimals goes from 999
        // to 000 to 1000, read as 10.00.
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[std::size_t(i)];
    }
    const std::size_t wholeDigits = digits.size() - std::size_t(decimals);
    std::string out = digits.substr(0, wholeDigits);
    if (decimals > 0)
        out += '.' + digits.substr(wholeDigits);
    return out;
}

bool allZero(const std::string &text)
{
    return text.find_first_not_of("0.") == std::string::npos;
}

} // namespace

double standinRound(double value, int decimals)
{
    const std::string text = roundedText(value, decimals);
    if (text.empty())
        return value;
    double magnitude = 0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Leaves out the sign of a zero, so -0.001 to 2 decimals gives 0, not -0.
    return value < 0 && magnitude != 0 ? -magnitude : magnitude;
}

QString standinFixed(double value, int decimals)
{
    const std::string text = roundedText(value, decimals);
    if (text.empty())
        return QString::number(value);
    const bool negative = value < 0 && !allZero(text);
    return QString::fromLatin1(negative ? "-" : "") + QString::fromStdString(text);
}
