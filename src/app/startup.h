// The start-up body, in its order: the shared objects, the configuration, the trusted CA
// certificate, the middleware address, the cloud sign-in, the preferences store, the
// locale, and then the application root.
#pragma once

#include "core/platform/env_config.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class FilePreferences;
class MyApp;
class Preferences;
class QByteArray;

namespace startup {

// Where start-up stopped before the root was shown: the reason shown to the user.
struct Stop
{
    QString reason;
};

// A configuration problem as the stop window says it, translated: where (the file, the
// line) and why, with the key it names; never a value.
QString configProblemText(const EnvConfig::Problem &problem);

// Adds the PEM certificates to the process-wide TLS trust; false (and the reason) when
// there are none or they cannot be read.
bool addTrustedCertificates(const QByteArray &pem, QString *error);
// Reads the CA resource and adds it; a failure is only written to the local log.
void trustBundledCertificate();
// The same, with the system's roots read on a thread of their own (a middleware reached
// without TLS needs them only later); the trust is set on this thread once they are read.
void trustBundledCertificateAside();
// Returns once that thread is done (at once when none runs); the process ends only then.
void waitForCertificateReader();

// The device-local store, opened on the first call and kept for the whole process; a later
// call gives the same store and no notice. Unreadable content has been moved aside (never
// deleted) and the notice, translated, says where. An I/O failure throws PreferencesError.
struct OpenedPreferences
{
    Preferences *store = nullptr;
    FilePreferences *file = nullptr; // the same store, for its file's own notices
    std::optional<QString> movedAsideNotice;
};
OpenedPreferences openPreferences();
// The first change of the session that the store cannot save is told on the root (once),
// and written to the local log.
void tellWhenPreferencesCannotBeSaved(FilePreferences &store, MyApp *root);

// The locale to start with, from the remembered text, and the text to remember a locale by.
QString startLocale();
// Remembers every later change of the locale in the preferences.
void rememberLocaleChanges();

// How the root is opened. The installed program always takes the defaults; only the
// test build of the program passes others (see test_switches.cpp).
struct Options
{
    // The first route; the empty route is the shell.
    QString initialRoute = QStringLiteral("intro");
    // Called with the root after it is built, before its window is shown.
    std::function<void(MyApp &)> beforeShow;
};

// Runs the body; the root is kept in `app`. Fails with Stop when no screen can be shown.
QCoro::Task<> run(std::unique_ptr<MyApp> *app, Options options);

// The process entry's whole work; returns the exit code.
int main(int argc, char *argv[], Options options = {});

} // namespace startup
