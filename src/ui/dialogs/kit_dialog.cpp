/*
 * Lays out a wrapping title label above an empty body layout that subclasses fill, and paints the
 * card as a rounded rectangle in the kit's canvas colour. The body has the only stretch, so spare
 * height goes to the content and not the title. ModalLayer asks preferredSizeFor() first and falls
 * back to the size hint on nullopt.
 */
#include "ui/dialogs/kit_dialog.h"

#include "ui/utils/kit_style.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kCardRadius = 16;
}

KitDialog::KitDialog(QWidget *parent)
    : QDialog(parent)
    , m_title(new QLabel(this))
    , m_outer(new QVBoxLayout(this))
    , m_body(new QVBoxLayout)
{
    // QDialog starts out as a window; this makes it a plain child widget that a layer can hold.
    setWindowFlags(Qt::Widget);
    m_title->setFont(kit::font(this, 22, QFont::DemiBold));
    m_title->setWordWrap(true);
    m_title->hide();
    m_outer->setContentsMargins(24, 24, 24, 24);
    m_outer->setSpacing(16);
    m_outer->addWidget(m_title);
    m_outer->addLayout(m_body, 1);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
}

void KitDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

QString KitDialog::title() const
{
    return m_title->text();
}

void KitDialog::setPadding(int padding)
{
    m_outer->setContentsMargins(padding, padding, padding, padding);
}

// Counts the label alone: the 16 of spacing under it and the outer padding are not included.
int KitDialog::heightForTitle(int width) const
{
    return m_title->text().isEmpty() ? 0 : m_title->heightForWidth(width);
}

std::optional<QSize> KitDialog::preferredSizeFor(const QSize &) const
{
    return std::nullopt;
}

void KitDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    p.fillPath(path, kit::canvas(this));
}

void KitDialog::keyPressEvent(QKeyEvent *event)
{
    // Stopped before QDialog::keyPressEvent(), which would reject the dialog on Escape.
    if (event->matches(QKeySequence::Cancel) && !m_userClosable) {
        event->accept();
        return;
    }
    // Inside the window QDialog finds no default button, so Enter presses the focused one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *button = qobject_cast<QAbstractButton *>(focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
