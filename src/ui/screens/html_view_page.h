// An HTML document (the middleware's receipt rendering) under a title, framed in grey.
// The document is shown as it is: no scripts run, links do not open, and nothing is
// fetched from outside (only pictures embedded as data addresses are drawn).
#pragma once

#include "ui/screens/document_view_page.h"

#include <QTextBrowser>

class HtmlDocumentView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HtmlDocumentView(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};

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
