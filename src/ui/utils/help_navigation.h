// Opening the user manual (or any web address) in the system's browser.
#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

// A value starting with "http://" or "https://" is the address itself; any other value is
// an anchor of the manual at MW_DOC_URL. Throws ConfigError when the configuration is not
// loaded.
QUrl helpAddress(const QString &anchorOrUrl);

// Hands the address to the system; when that fails only a debug line is written. The task
// fails when the configuration is not loaded.
QCoro::Task<> helpNavigation(QString anchorOrUrl);
