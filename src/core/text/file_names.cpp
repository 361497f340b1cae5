#include "core/text/file_names.h"

#include <QRegularExpression>

namespace {

// File systems count a name in bytes: 255 in its UTF-8 form.
constexpr qsizetype kMaxUtf8Bytes = 255;

qsizetype utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// The longest start of text whose UTF-8 form fits in maxBytes, never cut inside a
// character. The text holds no lone surrogates.
QString utf8Prefix(QStringView text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const char32_t codePoint
            = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        bytes += utf8Length(codePoint);
        if (bytes > maxBytes)
            break;
        i += pair ? 2 : 1;
    }
    return text.first(i).toString();
}

qsizetype utf8Size(QStringView text)
{
    return text.toUtf8().size();
}

bool droppedAtEnd(QChar c)
{
    return c == u'.' || c.isSpace();
}

} // namespace

QString safeFileName(const QString &name, const QString &fallback)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(name[++i]);
            continue;
        }
        // A lone surrogate has no UTF-8 form: the file system would refuse the name.
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate()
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
    while (end > begin && droppedAtEnd(out.at(end - 1)))
        --end;
    out = out.sliced(begin, end - begin);

    if (utf8Size(out) > kMaxUtf8Bytes) {
        // Keep a short extension.
        const qsizetype dot = out.lastIndexOf(u'.');
        const qsizetype extension = dot > 0 && out.size() - dot <= 10 ? out.size() - dot : 0;
        const QString tail = out.sliced(out.size() - extension);
        QString stem = utf8Prefix(QStringView(out).first(out.size() - extension),
                                  kMaxUtf8Bytes - utf8Size(tail));
        while (!stem.isEmpty() && droppedAtEnd(stem.back()))
            stem.chop(1);
        out = stem + tail;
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
