/*
 * Parses KEY=value text into a map and keeps one merged map for the whole process. Loading parses
 * the bundled text and the installation's text separately, lays the second over the first and then
 * publishes the result. Lookups read that shared state and throw until a load has succeeded.
 * Within one text the first definition of a key wins, but between the two texts the installation's
 * wins.
 */
#include "core/utils/env_config.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

struct State
{
    bool loaded = false;
    EnvConfig::Map values;
};

// A local static is built on first use, so it is ready even if another file's static
// initialisation asks for it.
State &state()
{
    static State s;
    return s;
}

// "x" or 'x' at the start, closed by the first same quote not preceded by a backslash, with
// at least one character between. Returns the quote character or 0.
QChar surroundingQuote(const QString &value, qsizetype *closing)
{
    if (value.isEmpty() || (value[0] != u'\'' && value[0] != u'"'))
        return {};
    const QChar quote = value[0];
    // Starting at index 2 enforces the one character between the quotes, so a bare pair of quotes
    // counts as unquoted. The closing index is written only on success.
    for (qsizetype i = 2; i < value.size(); ++i) {
        if (value[i] == quote && value[i - 1] != u'\\') {
            *closing = i;
            return quote;
        }
    }
    return {};
}

// Replaces $NAME and ${NAME} with values already defined; an unknown name becomes empty text. With
// A=5, "${A}-\$A" gives "5-$A". Inserted values are not searched for further references.
QString interpolate(const QString &value, const EnvConfig::Map &defined)
{
    static const QRegularExpression reference(
        QStringLiteral(R"((\\)?\$(?:\{([A-Za-z_][A-Za-z0-9_]*)\}|([A-Za-z_][A-Za-z0-9_]*)))"));
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(value);
    while (it.hasNext()) {
        const auto match = it.next();
        out += value.mid(last, match.capturedStart() - last);
        if (match.hasCaptured(1)) {
            out += match.captured(0); // escaped: kept as written
        } else {
            const QString name = match.hasCaptured(2) ? match.captured(2) : match.captured(3);
            out += defined.value(name);
        }
        last = match.capturedEnd();
    }
    out += value.mid(last);
    // Escaped references were copied with their backslash so that they were not replaced; only now
    // is the backslash removed.
    out.replace(QStringLiteral("\\$"), QStringLiteral("$"));
    return out;
}

} // namespace

EnvConfig::Map EnvConfig::parse(const QString &text)
{
    // Matches a "#" only when no quote follows it on the line, so a "#" inside a quoted value
    // survives. An unquoted value is cut at its first "#" further down, which covers comments that
    // contain a quote.
    static const QRegularExpression comment(QStringLiteral(R"(#[^'"]*$)"));
    static const QRegularExpression leadingExport(QStringLiteral("^ *export ?"));
    Map values;
    for (QString line : text.split(u'\n')) {
        line.remove(comment);
        line = line.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        QString key = line.left(eq);
        key.remove(leadingExport);
        key = key.trimmed();
        if (key.isEmpty())
            continue;
        const QString rhs = line.mid(eq + 1).trimmed();
        qsizetype closing = -1;
        const QChar quote = surroundingQuote(rhs, &closing);
        QString value;
        if (quote == u'\'') {
            // For 'abc' the closing index is 4, so three characters are taken from index 1; text
            // after the closing quote is dropped. Single-quoted values skip interpolation, so "$"
            // stays literal.
            value = rhs.mid(1, closing - 1);
            value.replace(QStringLiteral("\\'"), QStringLiteral("'"));
        } else {
            if (quote == u'"') {
                value = rhs.mid(1, closing - 1);
                value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
                value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            } else {
                value = rhs;
                const qsizetype hash = value.indexOf(u'#');
                if (hash >= 0)
                    value.truncate(hash);
                value = value.trimmed();
            }
            // The map holds only the keys of earlier lines of this same text, so a reference to a
            // later key comes out empty.
            value = interpolate(value, values);
        }
        if (!values.contains(key)) // the first definition counts
            values.insert(key, value);
    }
    return values;
}

void EnvConfig::load(const QByteArray &bundled, const QByteArray &installation)
{
    if (bundled.isEmpty())
        throw ConfigError("the configuration resource is missing or empty");
    Map values = parse(QString::fromUtf8(bundled));
    // Parsed on its own, so its references cannot see bundled keys; likewise, bundled values that
    // refer to a key keep the bundled value when the installation overrides that key.
    const Map own = parse(QString::fromUtf8(installation));
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        values.insert(it.key(), it.value());
    // Replaced only after both texts are parsed, so a load that throws leaves the earlier
    // configuration in place.
    state().values = std::move(values);
    state().loaded = true;
}

QString EnvConfig::installationFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/env");
}

void EnvConfig::loadFromResources()
{
    QFile bundled(QStringLiteral(":/env"));
    if (!bundled.open(QIODevice::ReadOnly))
        throw ConfigError("the configuration resource is missing or empty");
    QByteArray own;
    QFile installation(installationFilePath());
    // An installation file that cannot be opened is not an error: the text stays empty and the
    // bundled values apply alone.
    if (installation.open(QIODevice::ReadOnly))
        own = installation.readAll();
    load(bundled.readAll(), own);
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

QString EnvConfig::valueOr(const QString &key, const QString &fallback)
{
    // The fallback covers an absent key only; a key defined with an empty value returns that empty
    // text.
    return value(key).value_or(fallback);
}

void EnvConfig::setForTests(const Map &values)
{
    state().values = values;
    state().loaded = true;
}

void EnvConfig::unloadForTests()
{
    // Clears the loaded flag along with the values, so lookups throw again as before the first
    // load.
    state() = State{};
}
