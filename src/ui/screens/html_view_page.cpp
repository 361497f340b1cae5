/*
 * Shows HTML inside a thin grey box with 8 pixels of space around it. The constructor nests
 * browser, frame and holder through layouts, which reparent the inner widgets, then hands the
 * holder to the base page.
 */
#include "ui/screens/html_view_page.h"

#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QFrame>
#include <QVBoxLayout>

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
    // A plain box frame draws its line in the WindowText colour, so the palette sets the grey.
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
