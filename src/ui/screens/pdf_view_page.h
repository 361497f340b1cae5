// A PDF document (receipt, delivery note, report, e-invoice, attachment) under a title,
// all pages one under the other, each at most 0.8 of the window's width. Every menu choice
// goes back to the opener.
#pragma once

#include "ui/screens/document_view_page.h"

#include <QByteArray>

class QBuffer;
class QPdfDocument;
class QPdfView;

class PdfViewPage : public DocumentViewPage
{
    Q_OBJECT
public:
    PdfViewPage(QByteArray data, DocumentViewOptions options, QWidget *parent = nullptr);

    const QByteArray &file() const { return m_file; }
    QPdfDocument *document() const { return m_document; }
    QPdfView *view() const { return m_view; }
    // Whether the bytes could be read as a PDF.
    bool isReadable() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitPages();

    QByteArray m_file;
    QBuffer *m_buffer;
    QPdfDocument *m_document;
    QPdfView *m_view;
};
