/*
 * Parses JSON text, reads typed fields out of the values and writes values back as compact text.
 * parse limits the size, has the decoder build the tree and reports syntax errors as
 * JsonReadError. The field readers look a key up through find, which treats a missing key and a
 * null alike; required readers then throw, optional ones return nothing or a fallback. A value of
 * the wrong type is refused by the strict readers, optional or not, while the loose ones settle
 * for false or nothing. Writing goes through dumpInto, which walks the tree and appends to one
 * string.
 */
#include "core/models/json_rules.h"

#include "core/models/json_decoder.h"

#include <array>
#include <charconv>
#include <limits>
#include <cmath>

namespace rec {

namespace {

std::string keyText(std::string_view key)
{
    return std::string(key);
}

const char *typeName(const Json &value)
{
    return value.type_name();
}

void appendEscaped(std::string &out, const std::string &text)
{
    out += '"';
    // Runs of plain characters go in whole; only quotes, backslashes and controls are escaped.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because bytes of UTF-8 sequences could be negative as plain char and would
        // then pass for control characters. As it is they are copied unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes the plain run before the special character and starts the next one behind it.
        // For a"b the a goes out here, then the escaped quote, and the b with the append after the
        // loop.
        out.append(text, runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
        }
    }
    out.append(text, runStart, text.size() - runStart);
    out += '"';
}

template<typename Integer>
void appendInteger(std::string &out, Integer value)
{
    // The longest 64-bit integers take 20 characters, sign included, so to_chars cannot run out of
    // room and its error code needs no test.
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// formatJsonNumber's text appended in place: a bill or a catalogue writes thousands of
// numbers, and the temporary texts per number showed in the profile.
void appendJsonNumber(std::string &out, double value)
{
    if (!std::isfinite(value)) {
        out += "null"; // JSON has no text for these
        return;
    }
    // Zero is handled apart because its magnitude is below 1e-6 and it would otherwise take the
    // exponent form. The sign of a negative zero is kept.
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }

    // Shortest round-trip digits, then laid out by our own rules.
    char buf[64];
    // 1234.5 comes out as "1.2345e+03", which is taken apart below into the digits 12345, count 5
    // and exponent 3.
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, std::size_t(result.ptr - buf));
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const auto ePos = sci.find('e');
    // The shortest digits that identify a double number at most 17, so they fit.
    char digits[32];
    int count = 0;
    for (const char c : sci.substr(0, ePos))
        if (c != '.')
            digits[count++] = c;
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over first.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    const double magnitude = std::fabs(value);
    // Very large and very small numbers keep an exponent, without the padding zeros of to_chars:
    // 1e21 becomes "1e+21" and 0.00000015 becomes "1.5e-7".
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, std::size_t(count - 1));
        }
        out += 'e';
        out += exponent >= 0 ? '+' : '-';
        appendInteger(out, std::abs(exponent));
        return;
    }
    const int point = exponent + 1; // digits before the decimal point
    // 0.00123 has the digits 123 and exponent -3, so point is -2 and two zeros go in after "0.".
    if (point <= 0) {
        out += "0.";
        out.append(std::size_t(-point), '0');
        out.append(digits, std::size_t(count));
    } else if (point >= count) {
        // 1200 has the digits 12 and point 4, so two zeros are added. The ".0" makes the decoder
        // read the text as a double again and not as an integer.
        out.append(digits, std::size_t(count));
        out.append(std::size_t(point - count), '0');
        out += ".0";
    } else {
        // The point falls among the digits: 12345 with point 4 becomes "1234.5".
        out.append(digits, std::size_t(point));
        out += '.';
        out.append(digits + point, std::size_t(count - point));
    }
}

// Writes no blanks and keeps members in their stored order. It calls itself once per nesting level
// and sets no limit of its own, so a value built in code needs a reasonable depth.
void dumpInto(std::string &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: appendInteger(out, value.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: appendInteger(out, value.get<std::uint64_t>()); break;
    case Json::value_t::number_float: appendJsonNumber(out, value.get<double>()); break;
    case Json::value_t::string: appendEscaped(out, value.get_ref<const std::string &>()); break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json &element : value) {
            if (!first)
                out += ',';
            first = false;
            dumpInto(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            appendEscaped(out, it.key());
            out += ':';
            dumpInto(out, it.value());
        }
        out += '}';
        break;
    }
    // The decoder builds neither kind; a value that holds one some other way is written as null.
    case Json::value_t::binary:
    case Json::value_t::discarded: out += "null"; break;
    }
}

// Refuses text beyond the limits in one pass over its brackets, keys and strings; for
// malformed text, which the decoder left before it reached the whole text.
void checkLimits(std::string_view text)
{
    if (text.size() > kMaxTextBytes)
        throw JsonLimitError("JSON text larger than " + std::to_string(kMaxTextBytes) + " bytes");
    // What is known of one open bracket. The entry for the innermost one is levels[depth - 1].
    struct Level
    {
        bool object = false;
        // Set by the opening brace and by a comma in the object, cleared by the next string. This
        // tells keys from string values: in {"a":"b"} just "a" is counted.
        bool expectingKey = false;
        std::size_t keys = 0;
    };
    std::array<Level, kMaxDepth> levels{};
    int depth = 0;
    std::size_t keyWork = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '"': {
            // The depth test comes first, as a string outside any bracket has no level to look at.
            if (depth > 0 && levels[depth - 1].object && levels[depth - 1].expectingKey) {
                Level &level = levels[depth - 1];
                level.expectingKey = false;
                if (++level.keys > kMaxKeysPerObject)
                    throw JsonLimitError("JSON object with more than "
                                         + std::to_string(kMaxKeysPerObject) + " keys");
                keyWork += level.keys;
                if (keyWork > kMaxKeyWork)
                    throw JsonLimitError("JSON text with too many object keys");
            }
            // Skip the string; a backslash escapes the next character.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
            break;
        }
        case '{':
        case '[':
            // Tested before the level is written, which keeps the index inside the array.
            if (depth == kMaxDepth)
                throw JsonLimitError("JSON nested deeper than " + std::to_string(kMaxDepth)
                                     + " levels");
            levels[depth] = Level{text[i] == '{', text[i] == '{', 0};
            ++depth;
            break;
        case '}':
        case ']':
            // Malformed text may close more than it opened, so depth must not drop below zero. The
            // kinds of the brackets are not compared either.
            if (depth > 0)
                --depth;
            break;
        case ',':
            if (depth > 0 && levels[depth - 1].object)
                levels[depth - 1].expectingKey = true;
            break;
        default: break;
        }
    }
}

} // namespace

Json parse(std::string_view text)
{
    // This has to stand before decoding, since decodeJson checks depth and keys but not the size.
    if (text.size() > kMaxTextBytes)
        throw JsonLimitError("JSON text larger than " + std::to_string(kMaxTextBytes) + " bytes");
    try {
        return detail::decodeJson(text);
    } catch (const detail::JsonSyntaxError &e) {
        // Text beyond a limit is refused as such even where it is also malformed before
        // the decoder got there (the log leaves out bodies beyond the limits).
        checkLimits(text);
        // Reached when checkLimits has found nothing to refuse. The message keeps the decoder's
        // byte offset.
        throw JsonReadError(std::string("not JSON: ") + e.what());
    }
}

// The view points into the array's own bytes, so nothing is copied before decoding. An empty array
// is refused by the decoder as an unexpected end of text.
Json parse(const QByteArray &text)
{
    return parse(std::string_view(text.constData(), std::size_t(text.size())));
}

// "top level" takes the place of a key in the error message.
Json parseObject(const QByteArray &text)
{
    Json value = parse(text);
    requireObject(value, "top level");
    return value;
}

Json parseArray(const QByteArray &text)
{
    Json value = parse(text);
    if (!value.is_array())
        fail("top level", "array");
    return value;
}

std::string formatJsonNumber(double value)
{
    std::string out;
    appendJsonNumber(out, value);
    return out;
}

std::string utf8(const QString &value)
{
    // Most record texts (ids, codes, numbers) are ASCII: those skip the QByteArray step.
    const qsizetype size = value.size();
    const QChar *units = value.constData();
    std::string out(std::size_t(size), '\0');
    for (qsizetype i = 0; i < size; ++i) {
        // One unit beyond ASCII drops what was narrowed so far and converts the whole text anew,
        // as such a unit takes more than one byte in UTF-8.
        if (units[i].unicode() >= 0x80)
            return value.toStdString();
        out[std::size_t(i)] = char(units[i].unicode());
    }
    return out;
}

std::string dump(const Json &value)
{
    std::string out;
    dumpInto(out, value);
    return out;
}

QByteArray dumpBytes(const Json &value)
{
    const std::string text = dump(value);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString dumpText(const Json &value)
{
    return QString::fromStdString(dump(value));
}

std::optional<qint64> int64Value(const Json &value)
{
    // Signed and unsigned; never a fraction or exponent. An unsigned value above the
    // signed range would wrap to a negative one.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    // is_number_integer is also true for unsigned values, so those must be dealt with first.
    // Doubles reach the end, 3.0 included.
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

// The result points into the object, so it is good just while the object lives and is not changed;
// do not call this on a temporary and keep the pointer. A value that is no object gives nullptr,
// and a required reader then complains about the key and not about the container.
const Json *find(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireObject(const Json &value, std::string_view what)
{
    if (!value.is_object())
        throw JsonReadError("'" + keyText(what) + "': expected object, got "
                            + typeName(value));
}

// Throws on every call. Callers rely on that: textValue goes on to read the string, and optInteger
// has no return after it.
void fail(std::string_view key, std::string_view expected)
{
    throw JsonReadError("'" + keyText(key) + "': expected " + std::string(expected));
}

// Takes a value already in hand, so a null is refused here and not treated as absent; what just
// names the value in the message.
QString textValue(const Json &value, std::string_view what)
{
    if (!value.is_string())
        fail(what, "text");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

QString text(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        fail(key, "text");
    return textValue(*value, key);
}

// Only a missing or null field gives nothing; a number or an array under the key still throws.
std::optional<QString> optText(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    return textValue(*value, key);
}

// The fallback replaces a missing or null field. An empty text is a value and is returned as it
// is.
QString textOr(const Json &object, std::string_view key, const QString &fallback)
{
    return optText(object, key).value_or(fallback);
}

// Treats an empty text like a missing one. Blanks are not trimmed, so a text of spaces is
// returned.
std::optional<QString> optNonEmptyText(const Json &object, std::string_view key)
{
    auto value = optText(object, key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

qint64 integer(const Json &object, std::string_view key)
{
    const auto value = optInteger(object, key);
    if (!value)
        fail(key, "integer");
    return *value;
}

// A field that is present must be an integer in the signed 64-bit range: 3.0, "3" and
// 9223372036854775808 all throw.
std::optional<qint64> optInteger(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (const auto result = int64Value(*value))
        return result;
    fail(key, "integer");
}

// Integers are accepted and converted, which rounds those a double cannot hold: 9007199254740993
// becomes 9007199254740992.
double realValue(const Json &value, std::string_view what)
{
    if (!value.is_number())
        fail(what, "number");
    return value.get<double>();
}

double real(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        fail(key, "number");
    return realValue(*value, key);
}

std::optional<double> optReal(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    return realValue(*value, key);
}

double realOr(const Json &object, std::string_view key, double fallback)
{
    return optReal(object, key).value_or(fallback);
}

std::optional<bool> optBool(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(key, "truth value");
    return value->get<bool>();
}

// Does not throw on a wrong type: 1 and "true" give false just as a missing field does.
bool equalsTrue(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Takes true, the integer 1 and the text "1" as true. Everything else is false without an error,
// including 2, 1.0 and the text "true".
bool lenientBool(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    // An unsigned value above the signed range turns negative in this conversion, so it cannot
    // pass for 1.
    if (value->is_number_integer())
        return value->get<qint64>() == 1;
    if (value->is_string())
        return value->get_ref<const std::string &>() == "1";
    return false;
}

// whenAbsent covers a missing or null field alone. A value that lenientBool does not understand
// gives false even when whenAbsent is true.
bool lenientBoolOr(const Json &object, std::string_view key, bool whenAbsent)
{
    return find(object, key) ? lenientBool(object, key) : whenAbsent;
}

// Returns one of the two views it was given, so the caller's key text must outlive the result. The
// alternative is not looked up, and a null under key selects it as well.
std::string_view keyOr(const Json &object, std::string_view key, std::string_view alternative)
{
    return find(object, key) ? key : alternative;
}

namespace {

// The text without surrounding blanks and without one leading "+".
std::string_view numberLiteral(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars refuses a leading plus, so one is removed here. "+-5" keeps its plus and is
    // refused for it; without the second test it would be read as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

std::optional<double> realFromText(std::string_view text)
{
    text = numberLiteral(text);
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The whole text must be used up, so "12abc" is no number. from_chars also reads "inf" and
    // "nan", which isfinite turns away. Unlike a number in the decoder, a text too small for a
    // double, such as "1e-400", gives nothing and not zero.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()
        || !std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<qint64> integerFromText(std::string_view text)
{
    text = numberLiteral(text);
    qint64 result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // Reading stops at a point or an exponent, so "12.0" and "1e3" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

// A number, or a text holding one; nothing otherwise.
std::optional<double> looseReal(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return realFromText(value.get_ref<const std::string &>());
    return std::nullopt;
}

} // namespace

// A missing field, a null and a text that holds no number end in the same error.
double realOrNumericText(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    const auto result = value ? looseReal(*value) : std::nullopt;
    if (!result)
        fail(key, "number or numeric text");
    return *result;
}

// Does not throw: a text or a type that gives no number looks like a missing field to the caller.
std::optional<double> optLooseReal(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    return value ? looseReal(*value) : std::nullopt;
}

std::optional<qint64> optIntegerOrText(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    // The two forms fail differently: a text that holds no integer gives nothing, while a fraction
    // or a truth value goes on to optInteger and throws.
    if (value && value->is_string())
        return integerFromText(value->get_ref<const std::string &>());
    return optInteger(object, key);
}

Timestamp dateValue(const Json &value, std::string_view what, bool allowEpochSeconds)
{
    // With epoch seconds switched off an integer falls through to the text test and is refused
    // there. A fraction such as 1.5 is refused either way.
    if (allowEpochSeconds && value.is_number_integer()) {
        const auto seconds = int64Value(value);
        // Seconds beyond the signed range become a default Timestamp, counted on to be invalid, so
        // the one test below covers them and those fromSecondsSinceEpoch cannot represent.
        const Timestamp result = seconds ? Timestamp::fromSecondsSinceEpoch(*seconds) : Timestamp();
        if (!result.isValid())
            fail(what, "seconds since 1970 in range");
        return result;
    }
    if (!value.is_string())
        fail(what, "ISO 8601 date text");
    const auto parsed = Timestamp::parseIso(
        QString::fromStdString(value.get_ref<const std::string &>()));
    if (!parsed)
        fail(what, "ISO 8601 date text");
    return *parsed;
}

Timestamp date(const Json &object, std::string_view key, bool allowEpochSeconds)
{
    const Json *value = find(object, key);
    if (!value)
        fail(key, "ISO 8601 date text");
    return dateValue(*value, key, allowEpochSeconds);
}

// A date that is present but unreadable still throws; nothing is returned just for a missing or
// null field.
std::optional<Timestamp> optDate(const Json &object, std::string_view key, bool allowEpochSeconds)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    return dateValue(*value, key, allowEpochSeconds);
}

QStringList textList(const Json &object, std::string_view key)
{
    auto values = optTextList(object, key);
    if (!values)
        fail(key, "array of texts");
    return *values;
}

std::optional<QStringList> optTextList(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        fail(key, "array of texts");
    QStringList out;
    out.reserve(qsizetype(value->size()));
    // One element that is no text, a null among them, refuses the whole list. The error names the
    // list's key and not the element's place.
    for (const Json &element : *value)
        out.append(textValue(element, key));
    return out;
}

// A text comes back without quotes, other values as compact JSON, so the number 5 and the text "5"
// give the same result and cannot be told apart afterwards.
QString textForm(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string &>())
                             : dumpText(value);
}

// A null field gives nothing here, while textForm on its own would give the text "null".
std::optional<QString> optTextForm(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    return value ? std::optional(textForm(*value)) : std::nullopt;
}

std::optional<QStringList> optTextFormList(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        fail(key, "array");
    QStringList out;
    out.reserve(qsizetype(value->size()));
    // The elements do not pass through find, so a null among them becomes the text "null" and the
    // list keeps its length.
    for (const Json &element : *value)
        out.append(textForm(element));
    return out;
}

// Accepts the list as it is or packed into a text, so ["a","b"] and "[\"a\",\"b\"]" give the same
// two entries. An empty text is not an empty list: parse refuses it.
QStringList textListOrJsonText(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        fail(key, "array of texts");
    // Anything but a text is left to textList, which also refuses values that are no array.
    if (!value->is_string())
        return textList(object, key);
    Json decoded;
    try {
        // The inner text goes through the full parse, with its own count of depth, keys and size.
        decoded = parse(std::string_view(value->get_ref<const std::string &>()));
    } catch (const JsonReadError &) {
        // Replaces the inner parse error, whose byte offset refers to the packed text, with one
        // that names the field.
        fail(key, "array of texts");
    }
    if (!decoded.is_array())
        fail(key, "array of texts");
    QStringList out;
    out.reserve(qsizetype(decoded.size()));
    for (const Json &element : decoded)
        out.append(textValue(element, key));
    return out;
}

Json out(const Timestamp &value)
{
    return value.toIso().toStdString();
}

Json out(const QStringList &values)
{
    // Created as an array from the start, so an empty list is written as [] and not as null.
    Json array = Json::array();
    array.get_ref<Json::array_t &>().reserve(std::size_t(values.size()));
    for (const QString &value : values)
        array.push_back(utf8(value));
    return array;
}

} // namespace rec

// The rule of lenientBool for a value already in hand: true, the integer 1 and the text "1" count
// as true, and a null is false like other types.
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
