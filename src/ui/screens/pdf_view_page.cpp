/*
 * Opens PDF bytes and shows the pages in a scrolling view, or a centred message when no document
 * object could be made. Each show and resize runs fitPages, which sets a single zoom for the whole
 * document from its widest page.
 */
#include "ui/screens/pdf_view_page.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
constexpr int kPageSpacing = 12;
constexpr QMargins kDocumentMargins(12, 12, 12, 12);
} // namespace

PdfViewPage::PdfViewPage(QByteArray data, DocumentViewOptions options, QWidget *parent)
    : DocumentViewPage(std::move(options), true, parent)
    , m_file(std::move(data))
    , m_document(pdf_pages::open(m_file))
{
    setObjectName(QStringLiteral("pdfViewPage"));
    if (!m_document) {
        auto *missing = new QLabel(l10n::tr(QStringLiteral("pdfViewerMissing")), this);
        missing->setObjectName(QStringLiteral("pdfViewerMissing"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        missing->setFont(kit::font(this, 16));
        setDocumentWidget(missing);
        // Leaves m_view null, which fitPages tolerates because isReadable is false without a
        // document.
        return;
    }
    m_view = m_document->createView(this, kPageSpacing, kDocumentMargins);
    m_view->setFrameShape(QFrame::NoFrame);
    QPalette grey = m_view->palette();
    grey.setColor(QPalette::Dark, QColor(0xEE, 0xEE, 0xEE));
    m_view->setPalette(grey);
    kit::enableKineticScroll(m_view);
    setDocumentWidget(m_view);
}

// The view refers to the document, so it goes first.
PdfViewPage::~PdfViewPage()
{
    delete m_view;
}

bool PdfViewPage::isReadable() const
{
    return m_document && m_document->pageCount() > 0;
}

void PdfViewPage::resizeEvent(QResizeEvent *event)
{
    DocumentViewPage::resizeEvent(event);
    fitPages();
}

void PdfViewPage::showEvent(QShowEvent *event)
{
    DocumentViewPage::showEvent(event);
    // The window's width may have changed while the page was hidden, so the zoom is worked out
    // again.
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
    // On a 96 dpi screen a 595 point page is 595 * 96 / 72 = 793 pixels wide at zoom 1. In a 1000
    // pixel window with a viewport as wide, room is 976 and the target min(976, 800) = 800, so the
    // zoom is about 1.01.
    const qreal pagePixels = widest * dpi / 72.0;
    const int room = m_view->viewport()->width() - kDocumentMargins.left() - kDocumentMargins.right();
    const int windowWidth = window() ? window()->width() : width();
    const qreal target = qMin<qreal>(room, 0.8 * windowWidth);
    if (target > 0)
        m_document->setZoomFactor(m_view, target / pagePixels);
}
