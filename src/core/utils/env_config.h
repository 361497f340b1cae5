// The configuration: KEY=value lines read once at start-up into a read-only map.
// The bundled resource carries the demo defaults; the installation's own file (env in the
// program's app-config folder) overrides them and is where API_KEY and SN live. Values are
// never logged.
#pragma once

#include <QByteArray>
#include <QHash>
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

    // The line format: comments, quotes, "export", ${A} references, first definition wins.
    static Map parse(const QString &text);

    // Loads the bundled text and, over it, the installation's text. An empty or missing
    // bundled text fails (start-up stops); the installation's may be empty.
    static void load(const QByteArray &bundled, const QByteArray &installation = {});
    // Reads ":/env" and the installation's file in the app-config folder.
    static void loadFromResources();
    static QString installationFilePath();

    static bool isLoaded();
    // Throws ConfigError when nothing is loaded yet.
    static std::optional<QString> value(const QString &key);
    static QString valueOr(const QString &key, const QString &fallback);

    // Tests only.
    static void setForTests(const Map &values);
    static void unloadForTests();
};
