// The configuration: KEY=value lines read once at start-up into a read-only map.
// The bundled resource carries the demo defaults; the installation's own file (env in the
// program's app-config folder) overrides them and is where API_KEY and SN live. Values are
// never logged.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class EnvConfig
{
public:
    using Map = QHash<QString, QString>;

    // A line the reader could not use, or a file it could not read (line 0). It names the
    // key when the key is known, never the value: values can be secrets.
    struct Problem
    {
        QString source; // "bundled" or "installation"
        int line = 0;
        QString reason; // for the log, in English
        QString key;
        // A key start-up cannot do without (MW_API_URL) is affected, or the whole
        // installation file is lost.
        bool required = false;
        // The reason for the screen: a translation key, with the limit it names as {n}.
        QString reasonKey;
        qint64 limit = 0;

        QString describe() const;
    };
    using Problems = QList<Problem>;

    // What the file may cost: its size, an expanded value's length, and how many levels
    // of references a value may stand on.
    static constexpr qsizetype kMaxFileBytes = 1024 * 1024;
    static constexpr qsizetype kMaxValueLength = 64 * 1024;
    static constexpr int kMaxReferenceDepth = 16;

    // The line format: comments, quotes, "export", ${A} references, first definition wins.
    // Lines that cannot be used are left out and, with problems given, reported there.
    static Map parse(const QString &text, Problems *problems = nullptr,
                     const QString &source = QStringLiteral("bundled"));

    // Loads the bundled text and, over it, the installation's text, and returns the lines
    // that could not be used. An empty or missing bundled text fails (start-up stops); the
    // installation's may be empty.
    static Problems load(const QByteArray &bundled, const QByteArray &installation = {});
    // Reads ":/env" and the installation's file in the app-config folder; an installation
    // file that exists but cannot be read is a problem of its own.
    static Problems loadFromResources();
    static QString installationFilePath();

    static bool isLoaded();
    // Throws ConfigError when nothing is loaded yet.
    static std::optional<QString> value(const QString &key);
    static QString valueOr(const QString &key, const QString &fallback);

    // Tests only.
    static void setForTests(const Map &values);
    static void unloadForTests();
};
