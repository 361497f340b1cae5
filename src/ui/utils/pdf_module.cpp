// The PDF module (libesir_pdf): documents and their view through QtPdf and QtPdfWidgets,
// loaded by pdf_pages::open when a document is first opened.
#include "ui/utils/pdf_pages.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>

namespace {

class QtPdfPages : public PdfPages
{
public:
    explicit QtPdfPages(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        m_buffer.setData(m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }

    int pageCount() const override
    {
        return m_document.status() == QPdfDocument::Status::Ready ? m_document.pageCount() : 0;
    }

    QSizeF pagePointSize(int page) const override { return m_document.pagePointSize(page); }

    QImage render(int page, QSize size) override { return m_document.render(page, size); }

    QAbstractScrollArea *createView(QWidget *parent, int spacing, QMargins margins) override
    {
        auto *view = new QPdfView(parent);
        view->setDocument(&m_document);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::Custom);
        view->setPageSpacing(spacing);
        view->setDocumentMargins(margins);
        return view;
    }

    void setZoomFactor(QAbstractScrollArea *view, qreal factor) override
    {
        if (auto *pdfView = qobject_cast<QPdfView *>(view))
            pdfView->setZoomFactor(factor);
    }

private:
    // The document reads from the buffer, the buffer from the bytes.
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
};

} // namespace

extern "C" Q_DECL_EXPORT PdfPages *esir_openPdfPages(const QByteArray &bytes)
{
    return new QtPdfPages(bytes);
}
