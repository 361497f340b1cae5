/*
 * Decides whether a text is an https link to the given host or one below it, and refuses when the
 * host is empty or the link cannot be parsed.
 */
#include "core/rules/verification_link.h"

#include <QUrl>

namespace verification_link {

bool isAccepted(const QString &text, const QString &host)
{
    const QString wanted = host.trimmed().toLower();
    if (wanted.isEmpty())
        return false;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    if (!url.userInfo().isEmpty())
        return false;
    const QString actual = url.host(QUrl::FullyDecoded).toLower();
    // The dot in front makes the match begin at a whole host label.
    return actual == wanted || actual.endsWith(u'.' + wanted);
}

} // namespace verification_link
