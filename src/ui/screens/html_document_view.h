// The view of an HTML document shown as it is: no scripts run, links do not open, and
// nothing is fetched from outside (only pictures embedded as data addresses are drawn).
#pragma once

#include <QTextBrowser>

class HtmlDocumentView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HtmlDocumentView(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};
