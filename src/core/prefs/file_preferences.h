// The program's preferences store: one JSON object in a file of the per-user app-data
// folder. Each key holds a text, an integer, a real, a truth value or a list of texts, and
// reads back as the same kind. Every change rewrites the file atomically.
//
// The file is never deleted. Content that cannot be read is moved aside under a time-stamped
// name and the store starts empty; the caller learns of it once (takeMovedAsideNotice) and
// tells the user. A file that exists but cannot be read or moved is an I/O problem: opening
// fails with PreferencesError and nothing is touched.
#pragma once

#include "core/prefs/preferences.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class PreferencesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class FilePreferences : public Preferences
{
public:
    static constexpr const char *kFileName = "preferences.json";

    // The store file of the program: kFileName in QStandardPaths::AppDataLocation.
    static QString defaultFilePath();

    // Opens the store at the path (the default path when empty), creating its folder.
    // Throws PreferencesError on an I/O failure.
    static std::unique_ptr<FilePreferences> open(const QString &filePath = {});

    QString filePath() const { return m_filePath; }

    // Where unreadable content was moved when the store was opened; given once, then none.
    std::optional<QString> takeMovedAsideNotice();
    // Why the last change could not be written (empty after a successful write).
    QString lastWriteError() const { return m_lastWriteError; }
    // Told once per store, on the first change that could not be written (with its reason):
    // a read-only store would otherwise lose every change without a word. A failure that came
    // before the handler was set is told when it is set.
    using WriteFailureHandler = std::function<void(const QString &reason)>;
    void setWriteFailureHandler(WriteFailureHandler handler);

    bool remove(const QString &key) override;
    QStringList keys() const override;

protected:
    std::optional<QVariant> value(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;

private:
    explicit FilePreferences(QString filePath);
    void load();
    void moveAside();
    bool write(const nlohmann::ordered_json &values);
    void reportWriteFailure();

    QString m_filePath;
    nlohmann::ordered_json m_values = nlohmann::ordered_json::object();
    std::optional<QString> m_movedAsideTo;
    QString m_lastWriteError;
    WriteFailureHandler m_writeFailureHandler;
    std::optional<QString> m_unreportedWriteFailure;
    bool m_writeFailureReported = false;
};
