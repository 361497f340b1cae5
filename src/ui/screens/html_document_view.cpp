/*
 * Draws HTML in a read-only text browser whose links lead nowhere. For a resource the document
 * names, Qt calls loadResource, which turns an inline data URL into an image and answers
 * everything else, including undecodable bytes, with an invalid variant.
 */
#include "ui/screens/html_document_view.h"

#include <QFrame>
#include <QImage>
#include <QUrl>

HtmlDocumentView::HtmlDocumentView(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
}

QVariant HtmlDocumentView::loadResource(int type, const QUrl &name)
{
    // Only pictures carried inside the document; no file or network is read for it.
    if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("data"))
        return {};
    const QString dataUrl = name.toString(QUrl::FullyEncoded);
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString header = dataUrl.left(comma);
    const QByteArray payload = dataUrl.mid(comma + 1).toLatin1();
    // Percent escapes are undone before Base64, because the decoder skips a "%" but would take the
    // "2B" of "%2B" as data.
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"))
                                 ? QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload))
                                 : QByteArray::fromPercentEncoding(payload);
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    return image;
}
