#include "ui/screens/html_view_page.h"

#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QFrame>
#include <QImage>
#include <QUrl>
#include <QVBoxLayout>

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
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"))
                                 ? QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload))
                                 : QByteArray::fromPercentEncoding(payload);
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    return image;
}

HtmlViewPage::HtmlViewPage(QString html, DocumentViewOptions options, QWidget *parent)
    : DocumentViewPage(std::move(options), false, parent)
    , m_html(std::move(html))
    , m_controller(new HtmlDocumentView)
{
    setObjectName(QStringLiteral("htmlViewPage"));
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("htmlFrame"));
    frame->setFrameShape(QFrame::Box);
    QPalette framePalette = frame->palette();
    framePalette.setColor(QPalette::WindowText, QColor(0xBD, 0xBD, 0xBD));
    frame->setPalette(framePalette);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->addWidget(m_controller);
    m_controller->setHtml(m_html);
    kit::enableKineticScroll(m_controller);
    auto *holder = new QWidget;
    auto *margins = new QVBoxLayout(holder);
    margins->setContentsMargins(8, 8, 8, 8);
    margins->addWidget(frame);
    setDocumentWidget(holder);
}
