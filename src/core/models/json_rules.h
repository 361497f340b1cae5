// The reading and writing rules that every record shares.
//
// Reading: a missing key reads like JSON null; types are checked, never converted (except
// where a reader says so); a failed read throws JsonReadError and yields no record.
// Writing: keys in a fixed order, nulls written, real numbers in their shortest round-trip
// form with a fraction even when whole (see formatJsonNumber).
#pragma once

#include "core/models/timestamp.h"
#include "core/text/enum_utils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

class JsonReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// JSON text refused before it was decoded because it goes beyond what any real reply,
// frame or stored file holds (see the limits below).
class JsonLimitError : public JsonReadError
{
public:
    using JsonReadError::JsonReadError;
};

namespace rec {

// ---- decoding text ----

// What JSON text from outside may cost. The decoder recurses once per level, and an
// object's keys are kept in order by a linear search, so keys cost quadratic time.
inline constexpr int kMaxDepth = 128;
inline constexpr std::size_t kMaxTextBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxKeysPerObject = 10'000;
// Summed over all objects of one text: 1 + 2 + ... + n for an object of n keys. Two
// objects of the largest size fit; many large objects in one text do not.
inline constexpr std::size_t kMaxKeyWork = kMaxKeysPerObject * (kMaxKeysPerObject + 1);

// Decodes JSON text; throws JsonReadError when it is not JSON and JsonLimitError when it
// goes beyond the limits above (nothing is decoded then). Every JSON text the program
// reads goes through here.
Json parse(const QByteArray &text);
Json parse(std::string_view text);
// Decodes JSON text whose top level must be an object (or an array).
Json parseObject(const QByteArray &text);
Json parseArray(const QByteArray &text);

// ---- encoding text ----

// Compact JSON text; real numbers through formatJsonNumber.
std::string dump(const Json &value);
QByteArray dumpBytes(const Json &value);
QString dumpText(const Json &value);
// Shortest text that reads back to the same double, with a fraction even when whole
// (12.0, 0.1) and an exponent only from 1e21 up and below 1e-6 (1e+21, 1.5e-7).
std::string formatJsonNumber(double value);

// ---- looking up ----

// The value under key, or nullptr when the key is missing or holds null.
const Json *find(const Json &object, std::string_view key);
// Requires an object; a record's fromJson calls it first.
void requireObject(const Json &value, std::string_view what);
[[noreturn]] void fail(std::string_view key, std::string_view expected);

// ---- scalar readers ----

QString text(const Json &object, std::string_view key);
std::optional<QString> optText(const Json &object, std::string_view key);
QString textOr(const Json &object, std::string_view key, const QString &fallback = {});
// Optional text where the empty text also counts as absent.
std::optional<QString> optNonEmptyText(const Json &object, std::string_view key);

// A JSON integer that fits in 64 signed bits; nothing for any other value (an integer
// beyond the range included: it is refused, never wrapped).
std::optional<qint64> int64Value(const Json &value);
qint64 integer(const Json &object, std::string_view key);
std::optional<qint64> optInteger(const Json &object, std::string_view key);

double real(const Json &object, std::string_view key);
std::optional<double> optReal(const Json &object, std::string_view key);
double realOr(const Json &object, std::string_view key, double fallback);

// Strict truth value: true or false, absent when missing.
std::optional<bool> optBool(const Json &object, std::string_view key);
// Only JSON true is true; anything else (absent included) is false, never a failure.
bool equalsTrue(const Json &object, std::string_view key);
// Lenient truth value (isTrue): true, 1 and "1" are true, everything else false.
bool lenientBool(const Json &object, std::string_view key);
// The same, with a value of its own for a missing key or null.
bool lenientBoolOr(const Json &object, std::string_view key, bool whenAbsent);

// The key when it holds a value, else the alternative: for records that also accept an
// older spelling (taxCategory, else tax_category).
std::string_view keyOr(const Json &object, std::string_view key, std::string_view alternative);

// Numbers that may come as text. Text is read like a decimal literal (surrounding blanks
// and a leading "+" allowed); infinities and NaN are no numbers.
// Required: a JSON number or a text holding one; anything else fails.
double realOrNumericText(const Json &object, std::string_view key);
// Never fails: a JSON number or a text holding one, else nothing.
std::optional<double> optLooseReal(const Json &object, std::string_view key);
// A JSON integer or a text holding a decimal integer; other text gives nothing, other
// types fail.
std::optional<qint64> optIntegerOrText(const Json &object, std::string_view key);

// ISO 8601 text; with allowEpochSeconds a JSON integer is seconds since 1970 UTC, held as
// local time.
Timestamp date(const Json &object, std::string_view key, bool allowEpochSeconds = false);
std::optional<Timestamp> optDate(const Json &object, std::string_view key,
                                 bool allowEpochSeconds = false);

// Value readers for list elements and special fields.
QString textValue(const Json &value, std::string_view what);
double realValue(const Json &value, std::string_view what);
Timestamp dateValue(const Json &value, std::string_view what, bool allowEpochSeconds = false);

// Enumeration by member name; absent or unknown names give the fallback, never a failure.
// A value that is not a text gives the fallback too.
template<NamedEnum E>
E enumOr(const Json &object, std::string_view key, E fallback,
         Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const Json *value = find(object, key);
    if (!value || !value->is_string())
        return fallback;
    return enumFromName<E>(QString::fromStdString(value->get_ref<const std::string &>()), cs)
        .value_or(fallback);
}

// ---- lists and nested records ----

QStringList textList(const Json &object, std::string_view key);
std::optional<QStringList> optTextList(const Json &object, std::string_view key);
// The text form of a value: a text as it stands, any other value as its JSON text.
QString textForm(const Json &value);
std::optional<QString> optTextForm(const Json &object, std::string_view key);
// Optional array whose elements are taken by their text form: a text as it stands, any
// other value as its JSON text (5, 1.5, true, null). Only the array itself is checked.
std::optional<QStringList> optTextFormList(const Json &object, std::string_view key);
// Required array of texts, or a text holding the JSON of one.
QStringList textListOrJsonText(const Json &object, std::string_view key);

template<typename T>
QList<T> listValue(const Json &value, std::string_view key)
{
    if (!value.is_array())
        fail(key, "array");
    QList<T> out;
    out.reserve(qsizetype(value.size()));
    for (const Json &element : value) {
        requireObject(element, key);
        out.append(T::fromJson(element));
    }
    return out;
}

// Required array of objects, each read with T::fromJson.
template<typename T>
QList<T> list(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        fail(key, "array");
    return listValue<T>(*value, key);
}

// Optional array of objects; absent stays absent.
template<typename T>
std::optional<QList<T>> optList(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    return listValue<T>(*value, key);
}

template<typename T>
T objectValue(const Json &value, std::string_view key)
{
    requireObject(value, key);
    return T::fromJson(value);
}

template<typename T>
T object(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        fail(key, "object");
    return objectValue<T>(*value, key);
}

template<typename T>
std::optional<T> optObject(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    return objectValue<T>(*value, key);
}

// Reads a whole list from JSON text: the top level must be an array of objects.
template<typename T>
QList<T> listFromText(const QByteArray &text)
{
    return listValue<T>(parseArray(text), "list");
}

// ---- writers ----

// UTF-8 of the text (QString::toStdString, with a quicker path for ASCII).
std::string utf8(const QString &value);

inline Json out(const QString &value) { return utf8(value); }
inline Json out(const char *value) { return std::string(value); }
inline Json out(double value) { return value; }
inline Json out(bool value) { return value; }
inline Json out(int value) { return qint64(value); }
inline Json out(qint64 value) { return value; }
Json out(const Timestamp &value);
Json out(const QStringList &values);

template<NamedEnum E>
Json out(E value)
{
    return toShortString(value).toStdString();
}

// Declared before their definitions so that the optional writer finds them: records and
// lists live outside namespace rec, where lookup at instantiation would not look.
template<typename T>
    requires requires(const T &t) { t.toJson(); }
Json out(const T &record);
template<typename T>
Json out(const QList<T> &values);

template<typename T>
Json out(const std::optional<T> &value)
{
    return value ? out(*value) : Json(nullptr);
}

// A record writes itself with toJson.
template<typename T>
    requires requires(const T &t) { t.toJson(); }
Json out(const T &record)
{
    return record.toJson();
}

// Appends a key to an object a record's toJson builds, without looking for it first (the
// records write thousands of objects for a bill or a catalogue): each key must be new.
inline void put(Json &object, const char *key, Json value)
{
    object.get_ref<Json::object_t &>().emplace_back(key, std::move(value));
}

template<typename T>
Json out(const QList<T> &values)
{
    Json array = Json::array();
    array.get_ref<Json::array_t &>().reserve(std::size_t(values.size()));
    for (const T &value : values)
        array.push_back(out(value));
    return array;
}

} // namespace rec

// Lenient truth value of a JSON record: true, the integer 1 and the text "1" are true;
// everything else (the text "true", 1.0, absent) is false.
bool isTrue(const nlohmann::ordered_json &value);
