#include "core/text/money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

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
