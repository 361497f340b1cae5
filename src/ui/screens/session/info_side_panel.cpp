/*
 * Shows a busy spinner until the first setPanel() call, then the given widget in a scroll area
 * that fills the pane.
 */
#include "ui/screens/session/info_side_panel.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

InfoSidePanel::InfoSidePanel(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(64);
    m_spinner = bar;
    m_layout->setContentsMargins(32, 32, 32, 32);
    m_layout->addWidget(m_spinner, 0, Qt::AlignCenter);
}

void InfoSidePanel::setPanel(QWidget *panel)
{
    delete m_spinner;
    m_spinner = nullptr;
    // From the second call on this is the previous scroll area, and the panel inside it is deleted
    // with it.
    delete m_panel;
    m_panel = panel;
    if (panel) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(panel);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(scroll);
        m_panel = scroll;
    }
}
