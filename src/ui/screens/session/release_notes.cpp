/*
 * Turns the bundled release list into one self-contained HTML page and opens it in the system's
 * browser. openWhatsNew reads and parses the resource, has buildHtml assemble the page as a
 * string, then writes that string to a temporary file. Malformed releases and items are skipped,
 * so one bad entry does not cost the whole page.
 */
#include "ui/screens/session/release_notes.h"

#include "core/localization/localization.h"
#include "ui/utils/theme.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryFile>
#include <QUrl>
#include <QtDebug>

namespace release_notes {

namespace {

// Strings are taken out directly because dump would put JSON quotes around them; a number such as
// 12 becomes "12", and null becomes empty text instead of the word null.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

// Turns "2024-03-05" into 05.03.2024. A missing, non-string or unreadable date gives empty text,
// so the release is still listed.
QString dateOf(const Json *value)
{
    if (!value || !value->is_string())
        return QString();
    const QString text = QString::fromStdString(value->get<std::string>());
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text that does not parse as a date and time gets a second attempt as a plain date at
    // midnight; if that fails too, the value stays invalid.
    if (!at.isValid())
        at = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    return at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

QString buildHtml(const Json &releases, const QString &language, const QColor &primary,
                  const QString &title, const QString &releaseLabel)
{
    // Drops the leading # of the colour's name, because the style rules below write their own:
    // "#1a2b3c" is stored as "1a2b3c".
    const QString colour = primary.name(QColor::HexRgb).mid(1).toLower();
    const QString t = title.toHtmlEscaped();
    QString html = QStringLiteral("<!DOCTYPE html><html lang=\"") + language.toHtmlEscaped()
                   + QStringLiteral("\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                                    "content=\"width=device-width, initial-scale=1\"><title>")
                   + t + QStringLiteral("</title><style>")
                   + QStringLiteral("body{font-family:-apple-system,\"Segoe UI\",Roboto,Arial,sans-serif;"
                                    "max-width:760px;margin:0 auto;padding:16px;color:#222;line-height:1.5}")
                   + QStringLiteral("h1{color:#") + colour + QStringLiteral(";font-size:1.6em;margin:0 0 8px}")
                   + QStringLiteral("h2{color:#") + colour + QStringLiteral(";font-size:1.2em;margin:24px 0 0}")
                   + QStringLiteral(".date{color:#777;font-size:.9em;margin:0 0 4px}ul{margin:0;padding-left:22px}"
                                    "li{margin:10px 0}li b{display:block}</style></head><body>")
                   + QStringLiteral("<h1>") + t + QStringLiteral("</h1>");
    // Anything but an array still gives a complete page, holding just the heading.
    if (!releases.is_array())
        return html + QStringLiteral("</body></html>");
    const std::string lang = language.toStdString();
    for (const Json &release : releases) {
        if (!release.is_object())
            continue;
        const Json *version = rec::find(release, "version");
        // The date goes in without escaping, as dateOf returns nothing but digits and dots, or
        // empty text.
        html += QStringLiteral("<h2>") + releaseLabel.toHtmlEscaped() + QLatin1Char(' ')
                + (version ? textOf(*version) : QString()).toHtmlEscaped() + QStringLiteral("</h2><p class=\"date\">")
                + dateOf(rec::find(release, "date")) + QStringLiteral("</p><ul>");
        const Json *items = rec::find(release, "items");
        const Json *list = nullptr;
        if (items && items->is_object()) {
            list = rec::find(*items, lang.c_str());
            // The fallback depends on the lookup alone: a value found under the requested language
            // but not an array leaves the release without items.
            if (!list)
                list = rec::find(*items, "sr-Latn-RS");
        }
        if (list && list->is_array()) {
            for (const Json &item : *list) {
                if (!item.is_object())
                    continue;
                const Json *itemTitle = rec::find(item, "title");
                const Json *itemText = rec::find(item, "text");
                html += QStringLiteral("<li><b>") + (itemTitle ? textOf(*itemTitle) : QString()).toHtmlEscaped()
                        + QStringLiteral("</b>") + (itemText ? textOf(*itemText) : QString()).toHtmlEscaped()
                        + QStringLiteral("</li>");
            }
        }
        html += QStringLiteral("</ul>");
    }
    return html + QStringLiteral("</body></html>");
}

QString openWhatsNew()
{
    QFile resource(QStringLiteral(":/assets/whats_new.json"));
    if (!resource.open(QIODevice::ReadOnly))
        return QString();
    Json releases;
    // Text that cannot be parsed ends the call with an empty path, before a temporary file is
    // created.
    try {
        releases = rec::parse(resource.readAll());
    } catch (const std::exception &) {
        return QString();
    }
    const QString html = buildHtml(releases, Localization::instance()->localeKey(), theme::primary(),
                                   l10n::tr(QStringLiteral("whatsNew")), l10n::tr(QStringLiteral("release")));
    // A file of our own each time: a fixed name in the shared temporary folder could be
    // planted or replaced by another user.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/whats-new-XXXXXX.html"));
    // Otherwise the file would be deleted when this object goes out of scope at the return, while
    // the browser may still be loading it.
    file.setAutoRemove(false);
    if (!file.open() || file.write(html.toUtf8()) < 0)
        return QString();
    // Flushes buffered text to disk before the browser is asked to read the file.
    file.close();
    // A browser that will not open is only logged; the page exists by then, so its path is still
    // returned.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName())))
        qDebug() << "Can't open whats new page!";
    return file.fileName();
}

} // namespace release_notes
