// A PDF document as the PDF module (libesir_pdf, QtPdf and QtPdfWidgets) gives it to the
// viewer page and the print helper. The module is loaded with the first document opened.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMargins>
#include <QSizeF>

#include <memory>

class QAbstractScrollArea;
class QWidget;

class PdfPages
{
public:
    virtual ~PdfPages() = default;

    // 0 when the bytes are no PDF.
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    virtual QImage render(int page, QSize size) = 0;

    // A view of every page one under the other, `spacing` apart with `margins` around them,
    // a child of parent. Delete it before the document.
    virtual QAbstractScrollArea *createView(QWidget *parent, int spacing, QMargins margins) = 0;
    // 1: a point is logicalDpi / 72 pixels.
    virtual void setZoomFactor(QAbstractScrollArea *view, qreal factor) = 0;
};

// The module's entry: the document read from the bytes (the module keeps its own copy).
using OpenPdfPages = PdfPages *(*)(const QByteArray &);
inline constexpr char kOpenPdfPages[] = "esir_openPdfPages";

namespace pdf_pages {

// The document, or null when the PDF module cannot be loaded.
std::unique_ptr<PdfPages> open(const QByteArray &bytes);

} // namespace pdf_pages
