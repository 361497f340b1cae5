#include "ui/screens/pdf_view_page.h"

#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>

PdfViewPage::PdfViewPage(QByteArray data, DocumentViewOptions options, QWidget *parent)
    : DocumentViewPage(std::move(options), true, parent)
    , m_file(std::move(data))
    , m_buffer(new QBuffer(this))
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
{
    setObjectName(QStringLiteral("pdfViewPage"));
    m_buffer->setData(m_file);
    m_buffer->open(QIODevice::ReadOnly);
    m_document->load(m_buffer);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(12, 12, 12, 12));
    m_view->setFrameShape(QFrame::NoFrame);
    QPalette grey = m_view->palette();
    grey.setColor(QPalette::Dark, QColor(0xEE, 0xEE, 0xEE));
    m_view->setPalette(grey);
    kit::enableKineticScroll(m_view);
    setDocumentWidget(m_view);
}

bool PdfViewPage::isReadable() const
{
    return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
}

void PdfViewPage::resizeEvent(QResizeEvent *event)
{
    DocumentViewPage::resizeEvent(event);
    fitPages();
}

void PdfViewPage::showEvent(QShowEvent *event)
{
    DocumentViewPage::showEvent(event);
    fitPages();
}

void PdfViewPage::fitPages()
{
    if (!isReadable())
        return;
    qreal widest = 0;
    for (int i = 0; i < m_document->pageCount(); ++i)
        widest = qMax(widest, m_document->pagePointSize(i).width());
    if (widest <= 0)
        return;
    // The view draws a point at logicalDpi / 72 pixels times the zoom.
    const qreal dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const qreal pagePixels = widest * dpi / 72.0;
    const QMargins margins = m_view->documentMargins();
    const int room = m_view->viewport()->width() - margins.left() - margins.right();
    const int windowWidth = window() ? window()->width() : width();
    const qreal target = qMin<qreal>(room, 0.8 * windowWidth);
    if (target > 0)
        m_view->setZoomFactor(target / pagePixels);
}
