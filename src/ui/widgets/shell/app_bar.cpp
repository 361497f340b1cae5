/*
 * Lays out a bar of fixed height as one row: an optional leading widget, the title, and a nested
 * row of actions. Widgets handed to setLeading() and addAction() become children of the bar and
 * are deleted with it. The bar paints its own background and bottom line.
 */
#include "ui/widgets/shell/app_bar.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "ui/utils/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new QLabel(title, this))
    , m_actions(new QHBoxLayout)
{
    setFixedHeight(kHeight);
    m_row->setContentsMargins(4, 0, 8, 0);
    m_row->setSpacing(4);
    QFont titleFont = font();
    titleFont.setPixelSize(19);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_row->addSpacing(8);
    // The stretch gives the title the spare width, which pushes the actions to the right edge.
    m_row->addWidget(m_title, 1);
    m_actions->setSpacing(4);
    m_row->addLayout(m_actions);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setLeading(QWidget *leading)
{
    // The old widget is deleted later, since the call may come from its own click. The new one
    // must therefore be a different widget; null just removes the old one.
    if (m_leading) {
        m_row->removeWidget(m_leading);
        m_leading->deleteLater();
    }
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        m_row->insertWidget(0, leading);
        // setParent() hides a widget, so it has to be shown again.
        leading->show();
    }
}

void AppBar::addAction(QWidget *action)
{
    action->setParent(this);
    m_actions->addWidget(action);
}

void AppBar::addActionSpacing(int width)
{
    m_actions->addSpacing(width);
}

QToolButton *AppBar::routeBackButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    button->setIcon(theme::icon(QStringLiteral("back"), theme::onSurface()));
    button->setToolTip(l10n::tr(QStringLiteral("back")));
    button->setAccessibleName(button->toolTip());
    button->setProperty("paneAction", QStringLiteral("routeBack"));
    // The navigator is looked up at each click, so the button can be created before there is one;
    // without one a click does nothing.
    QObject::connect(button, &QToolButton::clicked, button, [] {
        if (Navigator *navigator = Navigator::root())
            navigator->pop();
    });
    return button;
}

void AppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(theme::divider());
    // The bottom of a QRect is its last pixel row, so the line stays inside: at a height of 50 it
    // is drawn at y = 49.
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}
