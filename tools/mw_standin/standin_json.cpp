/*
 * Turns bytes into JSON values and back, and reads single fields out of them. Text passes a size
 * and nesting scan before the parser sees it, and parser exceptions become an empty result with a
 * reason. Field reads go through one look-up that treats an absent key, a null and a non-object
 * alike. On top of it, the lenient readers fall back to a default, while the required ones throw.
 */
#include "standin_json.h"

namespace standin_json {

QString limitProblem(std::string_view text)
{
    if (qsizetype(text.size()) > kMaxBytes)
        return QStringLiteral("The JSON text is larger than %1 bytes").arg(kMaxBytes);
    // One pass with no recursion, so the scan itself uses constant stack however deep the input
    // nests. It does not judge syntax: mismatched brackets are left to the parser.
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    for (const char c : text) {
        if (inText) {
            // An escaped character is skipped whatever it is, so in "a\"[" the inner quote does
            // not end the text and the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
            continue;
        }
        switch (c) {
        case '"': inText = true; break;
        case '[':
        case '{':
            // The depth is raised before the test, so 64 open levels pass and the 65th is refused.
            if (++depth > kMaxDepth)
                return QStringLiteral("The JSON text nests deeper than %1 levels").arg(kMaxDepth);
            break;
        case ']':
        case '}': --depth; break;
        default: break;
        }
    }
    return {};
}

std::optional<Json> parse(std::string_view text, QString *error)
{
    const QString problem = limitProblem(text);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &e) {
        if (error)
            *error = QStringLiteral("Not JSON: %1").arg(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::optional<Json> parse(const QByteArray &text, QString *error)
{
    return parse(std::string_view(text.constData(), std::size_t(text.size())), error);
}

std::string dump(const Json &value)
{
    // With the replace handler, invalid UTF-8 does not make the dump throw, as the library's
    // default would.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray dumpBytes(const Json &value)
{
    return QByteArray::fromStdString(dump(value));
}

const Json *valueAt(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // The pointer refers into the object itself, so it must not outlive the object or a change to
    // its members.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string &>())
                             : QString();
}

QString textAt(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
    return value ? textOf(*value) : QString();
}

double numberAt(const Json &object, std::string_view key, double fallback)
{
    const Json *value = valueAt(object, key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

QString textForm(const Json &value)
{
    // A text comes out without quotes or escapes, while 5 becomes "5" and null becomes "null".
    return value.is_string() ? textOf(value) : QString::fromStdString(dump(value));
}

Json textJson(const QString &text)
{
    return text.toStdString();
}

Json textListJson(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

void fail(std::string_view key, std::string_view expected)
{
    throw ReadError("'" + std::string(key) + "': expected " + std::string(expected));
}

void requireObject(const Json &value, std::string_view what)
{
    if (!value.is_object())
        fail(what, "object");
}

QString requiredText(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
    if (!value || !value->is_string())
        fail(key, "text");
    return textOf(*value);
}

qint64 requiredInteger(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
    // A number written as 5.0 is a float to the library and is refused here, though requiredNumber
    // takes both 5 and 5.0.
    if (!value || !value->is_number_integer())
        fail(key, "integer");
    return value->get<qint64>();
}

double requiredNumber(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
    if (!value || !value->is_number())
        fail(key, "number");
    return value->get<double>();
}

} // namespace standin_json
