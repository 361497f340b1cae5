// The stand-in's own JSON reading: one parser with the limits on what it takes in, and the
// plain look-ups its endpoints share. It stays apart from the client's record readers, so a
// reading fault of the client cannot be mirrored here and slip past the tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace standin_json {

// Deeper or larger input is refused before it is parsed, so that no body can exhaust the
// stack of whatever walks the value afterwards.
constexpr int kMaxDepth = 64;
constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;

// A fixture or request part that is missing or of the wrong kind.
class ReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Empty when text is within kMaxBytes and nests at most kMaxDepth arrays and objects,
// else the reason. Brackets inside JSON texts do not count.
QString limitProblem(std::string_view text);

// The decoded value; nothing, with the reason, when the text is no JSON or breaks a limit.
// Never throws.
std::optional<Json> parse(std::string_view text, QString *error = nullptr);
std::optional<Json> parse(const QByteArray &text, QString *error = nullptr);

// Compact JSON text; bytes that are not UTF-8 inside texts are replaced.
std::string dump(const Json &value);
QByteArray dumpBytes(const Json &value);

// The value under key when object is an object and the value is there and not null.
const Json *valueAt(const Json &object, std::string_view key);
// A text value, else the empty text.
QString textOf(const Json &value);
// The text under key; empty when absent or not a text.
QString textAt(const Json &object, std::string_view key);
// The number under key; fallback when absent or not a number.
double numberAt(const Json &object, std::string_view key, double fallback = 0);
// A text as it stands, any other value as its JSON text.
QString textForm(const Json &value);
Json textJson(const QString &text);
Json textListJson(const QStringList &texts);

// Required parts of a fixture; each throws ReadError naming the key.
[[noreturn]] void fail(std::string_view key, std::string_view expected);
void requireObject(const Json &value, std::string_view what);
QString requiredText(const Json &object, std::string_view key);
qint64 requiredInteger(const Json &object, std::string_view key);
double requiredNumber(const Json &object, std::string_view key);

} // namespace standin_json
