/*
 * Parses KEY=value lines from two sources into one shared map and answers lookups from it.
 * loadFromResources fetches the bytes, load parses each source with a Reader of its own and lays
 * the installation's values over the bundled ones. Within a source the first definition of a key
 * counts; between sources the installation's does. Lines that cannot be used become Problem
 * entries and do not stop the load. Lookups throw until load or setForTests has filled the state.
 */
#include "core/platform/env_config.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace {

struct State
{
    // Kept apart from the map, since a loaded configuration may hold no values at all.
    bool loaded = false;
    EnvConfig::Map values;
};

State &state()
{
    static State s;
    return s;
}

const QString kBundled = QStringLiteral("bundled");
const QString kInstallation = QStringLiteral("installation");

// Keys without which start-up cannot go on.
const QStringList &requiredKeys()
{
    static const QStringList keys{QStringLiteral("MW_API_URL")};
    return keys;
}

// Plain ASCII ranges, matching the names that the reference pattern in expand() accepts; a wider
// test such as QChar::isLetter would admit keys that no reference could name.
bool isNameStart(QChar c)
{
    return c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

bool isName(QStringView text)
{
    if (text.isEmpty() || !isNameStart(text.front()))
        return false;
    for (const QChar c : text)
        if (!isNameChar(c))
            return false;
    return true;
}

// The required key that a text that is no proper definition begins with, if any: a
// mistyped "MW_API_URL http://..." must not pass unnoticed. Only known names are given
// back, never the text itself.
QString requiredKeyAtStart(QStringView text)
{
    // The character after the key must not continue a name: "MW_API_URL x" counts, "MW_API_URL2"
    // does not.
    for (const QString &key : requiredKeys())
        if (text.startsWith(key) && (text.size() == key.size() || !isNameChar(text[key.size()])))
            return key;
    return {};
}

// The first same quote after the opening one that no backslash precedes; -1 when none.
qsizetype closingQuote(const QString &value)
{
    // The text must begin with its quote, so it is never empty here. A lone quote gives -1.
    const QChar quote = value[0];
    for (qsizetype i = 1; i < value.size(); ++i)
        if (value[i] == quote && value[i - 1] != u'\\')
            return i;
    return -1;
}

// Why a line cannot be used: the log's text and the screen's translation key.
struct Why
{
    QString reason;
    QString key;
    // Stays 0 for reasons that name no limit.
    qint64 limit = 0;
};

// Collects the values of one source, line by line. A reference sees only keys defined on earlier
// lines of that same source, so the installation's file cannot refer to a bundled value.
class Reader
{
public:
    Reader(EnvConfig::Problems *problems, QString source)
        : m_problems(problems), m_source(std::move(source))
    {}

    void readLine(int number, const QString &line);
    void reportUndecodable(int number, const QByteArray &line)
    {
        // The key's name is plain ASCII even where the value is not.
        report(number, {QStringLiteral("not valid UTF-8"), QStringLiteral("configNotUtf8")},
               requiredKeyAtStart(QString::fromLatin1(line).trimmed()));
    }
    // Moves the map out, so it is called once, after the last line.
    EnvConfig::Map takeValues() { return std::move(m_values); }

private:
    void report(int line, const Why &why, const QString &key = {})
    {
        if (m_problems)
            m_problems->append({m_source, line, why.reason, key, requiredKeys().contains(key),
                                why.key, why.limit});
    }
    // References replaced; nothing when the result would go beyond the limits.
    std::optional<QString> expand(const QString &value, int *depth, Why *why) const;

    EnvConfig::Problems *m_problems;
    QString m_source;
    EnvConfig::Map m_values;
    QHash<QString, int> m_depths; // how many levels of references a value stands on
};

// One pass is enough because stored values are already expanded, and inserted text is not searched
// for further references. Cycles cannot arise: in "A=$A" the key is not stored yet, so the
// reference yields nothing. The depth is one more than the deepest value used: with A=x, B=$A and
// C=$B$A, B has depth 1 and C has depth 2.
std::optional<QString> Reader::expand(const QString &value, int *depth, Why *why) const
{
    // Group 1 is an escaping backslash, group 2 a name in braces, group 3 a bare name. A bare name
    // runs as far as it can, so $AB means AB; ${A}B ends it earlier.
    static const QRegularExpression reference(
        QStringLiteral(R"((\\)?\$(?:\{([A-Za-z_][A-Za-z0-9_]*)\}|([A-Za-z_][A-Za-z0-9_]*)))"));
    QString out;
    qsizetype last = 0;
    *depth = 0;
    auto it = reference.globalMatch(value);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(value).sliced(last, match.capturedStart() - last);
        if (match.hasCaptured(1)) {
            out += match.capturedView(0); // escaped: kept as written
        } else {
            const QString name = match.hasCaptured(2) ? match.captured(2) : match.captured(3);
            const auto found = m_values.constFind(name);
            // An unknown name is replaced by nothing and is not reported: "a${NONE}b" gives "ab".
            if (found != m_values.cend()) {
                *depth = std::max(*depth, m_depths.value(name) + 1);
                if (*depth > EnvConfig::kMaxReferenceDepth) {
                    *why = {QStringLiteral("references nested more than %1 levels deep")
                                .arg(EnvConfig::kMaxReferenceDepth),
                            QStringLiteral("configTooDeep"), EnvConfig::kMaxReferenceDepth};
                    return std::nullopt;
                }
                out += *found;
            }
        }
        // Tested after every reference, because a short line can name a long value many times; the
        // growth stops here before the rest is put together.
        if (out.size() > EnvConfig::kMaxValueLength) {
            *why = {QStringLiteral("value longer than %1 characters once references are replaced")
                        .arg(EnvConfig::kMaxValueLength),
                    QStringLiteral("configTooLong"), EnvConfig::kMaxValueLength};
            return std::nullopt;
        }
        last = match.capturedEnd();
    }
    out += QStringView(value).sliced(last);
    // Drops the backslash that the loop kept: "\$A" ends as "$A". It also covers "\$5", which the
    // pattern passes over because no name follows the dollar sign.
    out.replace(QStringLiteral("\\$"), QStringLiteral("$"));
    return out;
}

// Checks the key first, then reads, unquotes and expands the value, and stores it last. A refused
// line leaves no entry, so a later good definition of the same key still counts as the first.
void Reader::readLine(int number, const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return;
    // Only the first "=" separates, so "A=b=c" gives A the value "b=c".
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0) {
        report(number, {QStringLiteral("no \"=\" in the line"), QStringLiteral("configNoEquals")},
               requiredKeyAtStart(trimmed));
        return;
    }
    static const QRegularExpression leadingExport(QStringLiteral(R"(^export\s+)"));
    QString key = trimmed.left(eq).trimmed();
    // Blanks must follow the word, so a key that is itself called "export" survives.
    key.remove(leadingExport);
    if (key.isEmpty()) {
        report(number, {QStringLiteral("no key before \"=\""), QStringLiteral("configNoKey")});
        return;
    }
    if (!isName(key)) {
        // A required key can hide in a bad one: "MW_API_URL x=1" yields the key "MW_API_URL x",
        // which is still reported under MW_API_URL.
        report(number,
               {QStringLiteral("the key is not a name of letters, digits and \"_\""), QStringLiteral("configBadKey")},
               requiredKeyAtStart(key));
        return;
    }

    // "#" starts a comment at the start of a line or after a blank, never inside a word:
    // K-secret#4711 is one value.
    const QString raw = trimmed.mid(eq + 1);
    const QString rhs = raw.trimmed();
    QString value;
    bool expands = true;
    if (rhs.startsWith(u'\'') || rhs.startsWith(u'"')) {
        const qsizetype closing = closingQuote(rhs);
        if (closing < 0) {
            report(number, {QStringLiteral("the quote is not closed"), QStringLiteral("configQuoteOpen")}, key);
            return;
        }
        value = rhs.mid(1, closing - 1); // anything after the closing quote is dropped
        // Single quotes keep everything but \' as written, so '$A' stays "$A". Double quotes turn
        // \" and \n into the characters meant and leave \$ for expand().
        if (rhs[0] == u'\'') {
            value.replace(QStringLiteral("\\'"), QStringLiteral("'"));
            expands = false;
        } else {
            value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        }
    } else {
        qsizetype end = raw.size();
        // The untrimmed text is searched because the blank before "#" matters: "A= # note" gives
        // an empty value. The search starts at 1, so "A=#note" keeps "#note".
        for (qsizetype i = 1; i < raw.size(); ++i) {
            if (raw[i] == u'#' && raw[i - 1].isSpace()) {
                end = i;
                break;
            }
        }
        value = raw.left(end).trimmed();
    }

    int depth = 0;
    if (expands) {
        Why why;
        const std::optional<QString> expanded = expand(value, &depth, &why);
        if (!expanded) {
            report(number, why, key);
            return;
        }
        value = *expanded;
    }
    // Tested only after expansion, so a repeated key whose value fails to expand is reported for
    // that failure instead.
    if (m_values.contains(key)) {
        report(number,
               {QStringLiteral("defined again; the first definition counts"), QStringLiteral("configDefinedAgain")},
               key);
        return;
    }
    m_values.insert(key, value);
    m_depths.insert(key, depth);
}

// Bytes read line by line, so that one line in another encoding is reported alone.
EnvConfig::Map readBytes(const QByteArray &bytes, EnvConfig::Problems *problems,
                         const QString &source)
{
    Reader reader(problems, source);
    int number = 0;
    // Splitting before decoding is sound for UTF-8, where the newline byte never occurs inside a
    // longer character. A carriage return left at the end goes when readLine trims.
    for (const QByteArray &line : bytes.split('\n')) {
        ++number;
        // A fresh decoder for each line keeps an error from carrying over to the next.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(line);
        if (decoder.hasError())
            reader.reportUndecodable(number, line);
        else
            reader.readLine(number, text);
    }
    return reader.takeValues();
}

} // namespace

QString EnvConfig::Problem::describe() const
{
    QString out = source + QStringLiteral(" configuration");
    if (line > 0)
        out += QStringLiteral(", line %1").arg(line);
    out += QStringLiteral(": ") + reason;
    if (!key.isEmpty())
        out += QStringLiteral(" (key %1)").arg(key);
    return out;
}

// Works on its own Reader and leaves the loaded configuration untouched.
EnvConfig::Map EnvConfig::parse(const QString &text, Problems *problems, const QString &source)
{
    Reader reader(problems, source);
    int number = 0;
    for (const QString &line : text.split(u'\n'))
        reader.readLine(++number, line);
    return reader.takeValues();
}

// The shared state is replaced only at the end, so a load that throws leaves the earlier
// configuration in place. An oversized bundled text throws, while an oversized installation text
// is reported and the bundled values still load.
EnvConfig::Problems EnvConfig::load(const QByteArray &bundled, const QByteArray &installation)
{
    if (bundled.isEmpty())
        throw ConfigError("the configuration resource is missing or empty");
    if (bundled.size() > kMaxFileBytes)
        throw ConfigError("the configuration resource is too large");
    Problems problems;
    Map values = readBytes(bundled, &problems, kBundled);
    if (installation.size() > kMaxFileBytes) {
        problems.append({kInstallation, 0,
                         QStringLiteral("file larger than %1 bytes, not read").arg(kMaxFileBytes),
                         {}, true, QStringLiteral("configFileTooLarge"), kMaxFileBytes});
    } else {
        const Map own = readBytes(installation, &problems, kInstallation);
        // Overriding comes after expansion: with A=1 and B=$A bundled and A=2 installed, A becomes
        // 2 but B stays 1.
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            values.insert(it.key(), it.value());
    }
    state().values = std::move(values);
    state().loaded = true;
    return problems;
}

QString EnvConfig::installationFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/env");
}

// A missing installation file is normal and gives no problem; only one that exists and fails to
// open or read does.
EnvConfig::Problems EnvConfig::loadFromResources()
{
    QFile bundled(QStringLiteral(":/env"));
    if (!bundled.open(QIODevice::ReadOnly))
        throw ConfigError("the configuration resource is missing or empty");
    QByteArray own;
    std::optional<Problem> unreadable;
    QFile installation(installationFilePath());
    if (installation.exists()) {
        // Read one byte beyond the limit, so that a larger file is told apart.
        if (installation.open(QIODevice::ReadOnly))
            own = installation.read(kMaxFileBytes + 1);
        // Covers a failed open and a failed read alike. Bytes already read are discarded, so a
        // partly read file does not override anything.
        if (installation.error() != QFileDevice::NoError) {
            unreadable = Problem{kInstallation, 0,
                                 QStringLiteral("file cannot be read: ") + installation.errorString(),
                                 {}, true, QStringLiteral("configFileUnreadable")};
            own.clear();
        }
    }
    Problems problems = load(bundled.readAll(), own);
    // Placed first, ahead of the line problems that load() found in the bundled text.
    if (unreadable)
        problems.prepend(*unreadable);
    return problems;
}

bool EnvConfig::isLoaded()
{
    return state().loaded;
}

std::optional<QString> EnvConfig::value(const QString &key)
{
    if (!state().loaded)
        throw ConfigError("the configuration is not loaded");
    const auto it = state().values.constFind(key);
    if (it == state().values.cend())
        return std::nullopt;
    return *it;
}

// The fallback is for an absent key only. A line "THEME=" defines an empty value, and that empty
// text is returned.
QString EnvConfig::valueOr(const QString &key, const QString &fallback)
{
    return value(key).value_or(fallback);
}

// Takes the values as they are, without expanding references, and replaces the whole map.
void EnvConfig::setForTests(const Map &values)
{
    state().values = values;
    state().loaded = true;
}

// Afterwards value() throws again, as before the first load.
void EnvConfig::unloadForTests()
{
    state() = State{};
}
