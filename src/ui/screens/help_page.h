// The page of the route "help": a short guide and the way to the user manual.
#pragma once

#include <QWidget>

class QTextBrowser;

class HelpPage : public QWidget
{
    Q_OBJECT
public:
    explicit HelpPage(QWidget *parent = nullptr);

    QTextBrowser *content() const { return m_content; }

private:
    QTextBrowser *m_content;
};
