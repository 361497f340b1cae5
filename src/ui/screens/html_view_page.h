// An HTML document (the middleware's receipt rendering) under a title, framed in grey.
#pragma once

#include "ui/screens/document_view_page.h"
#include "ui/screens/html_document_view.h"

class HtmlViewPage : public DocumentViewPage
{
    Q_OBJECT
public:
    HtmlViewPage(QString html, DocumentViewOptions options, QWidget *parent = nullptr);

    const QString &html() const { return m_html; }
    HtmlDocumentView *controller() const { return m_controller; }

private:
    QString m_html;
    HtmlDocumentView *m_controller;
};
