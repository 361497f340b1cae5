/*
 * Builds a manual or web address and hands it to the system's browser; the manual's base comes
 * from the configuration at each call.
 */
#include "ui/utils/help_navigation.h"

#include "core/platform/env_config.h"

#include <QDebug>
#include <QDesktopServices>

QUrl helpAddress(const QString &anchorOrUrl)
{
    if (anchorOrUrl.startsWith(QLatin1String("http://"))
        || anchorOrUrl.startsWith(QLatin1String("https://")))
        return QUrl(anchorOrUrl);
    // MW_DOC_URL ends with its "/": joined without a separator.
    const QString base = EnvConfig::value(QStringLiteral("MW_DOC_URL")).value_or(QString());
    return QUrl(base + QStringLiteral("index.html#") + anchorOrUrl);
}

QCoro::Task<> helpNavigation(QString anchorOrUrl)
{
    const QUrl url = helpAddress(anchorOrUrl);
    if (!QDesktopServices::openUrl(url))
        qDebug().noquote() << "Can't open help url!";
    // Makes this a coroutine, so an exception from helpAddress is kept in the task for the
    // awaiting caller.
    co_return;
}
