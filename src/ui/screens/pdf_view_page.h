// A PDF document (receipt, delivery note, report, e-invoice, attachment) under a title,
// all pages one under the other, each at most 0.8 of the window's width. Every menu choice
// goes back to the opener. Without the PDF module the page says the document cannot be shown.
#pragma once

#include "ui/screens/document_view_page.h"
#include "ui/utils/pdf_pages.h"

#include <QByteArray>

#include <memory>

class QAbstractScrollArea;

class PdfViewPage : public DocumentViewPage
{
    Q_OBJECT
public:
    // Without the PDF module its message is the label "pdfViewerMissing".
    PdfViewPage(QByteArray data, DocumentViewOptions options, QWidget *parent = nullptr);
    ~PdfViewPage() override;

    const QByteArray &file() const { return m_file; }
    // Null without the PDF module.
    PdfPages *document() const { return m_document.get(); }
    QAbstractScrollArea *view() const { return m_view; }
    // Whether the bytes could be read as a PDF.
    bool isReadable() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitPages();

    QByteArray m_file;
    std::unique_ptr<PdfPages> m_document;
    QAbstractScrollArea *m_view = nullptr;
};
