// The secondary-pane host of the info screen's general information on large windows: a
// spinner until a panel is set.
#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

class InfoSidePanel : public QWidget
{
    Q_OBJECT
public:
    explicit InfoSidePanel(QWidget *parent = nullptr);
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_spinner = nullptr;
    QPointer<QWidget> m_panel;
};
