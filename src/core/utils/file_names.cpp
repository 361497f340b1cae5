#include "core/utils/file_names.h"

#include <QRegularExpression>

QString safeFileName(const QString &name, const QString &fallback)
{
    static constexpr qsizetype kMaxLength = 180;
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7f
                               || QStringView(u"<>:\"/\\|?*").contains(c)
                               || c.category() == QChar::Other_Format;
        out.append(forbidden ? QChar(u'_') : c);
    }
    // Leading dots would make "..", "." or a hidden file; trailing dots and blanks are
    // dropped by Windows, so a name ending in them is not the name written.
    qsizetype begin = 0;
    while (begin < out.size() && (out.at(begin) == u'.' || out.at(begin).isSpace()))
        ++begin;
    qsizetype end = out.size();
    while (end > begin && (out.at(end - 1) == u'.' || out.at(end - 1).isSpace()))
        --end;
    out = out.sliced(begin, end - begin);

    if (out.size() > kMaxLength) {
        // Keep a short extension; never cut a character in two.
        const qsizetype dot = out.lastIndexOf(u'.');
        const qsizetype extension = dot >= 0 && out.size() - dot <= 10 ? out.size() - dot : 0;
        qsizetype keep = kMaxLength - extension;
        if (out.at(keep - 1).isHighSurrogate())
            --keep;
        out = out.first(keep) + out.sliced(out.size() - extension);
    }
    if (out.isEmpty())
        return fallback;

    static const QRegularExpression deviceName(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (deviceName.match(out).hasMatch())
        out.prepend(u'_');
    return out;
}
