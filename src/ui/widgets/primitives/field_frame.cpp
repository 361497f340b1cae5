/*
 * Stacks a label, a fixed-height box and an error line around a line edit supplied by the caller,
 * and paints the box outline from the edit's state. The edit becomes a child of the box, and event
 * filters on both turn focus and enabled changes into repaints and presses in the box into focus
 * for the edit. The error label's text doubles as the failed flag when painting, so no separate
 * state has to be kept in step. The focus helper at the end is independent of the frame and walks
 * the window's focus chain.
 */
#include "ui/widgets/primitives/field_frame.h"

#include "ui/utils/kit_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kBoxHeight = 44;
constexpr int kIconSize = 22;
constexpr qreal kRadius = 10;
} // namespace

// Reparenting hands the edit to the box, so it is destroyed with the frame. If it is deleted
// earlier, m_field becomes null, and painting and presses treat that like a disabled field.
FieldFrame::FieldFrame(QLineEdit *field, QWidget *parent)
    : QWidget(parent)
    , m_field(field)
    , m_label(new QLabel(this))
    , m_prefix(new QLabel)
    , m_box(new QWidget(this))
    , m_row(new QHBoxLayout(m_box))
    , m_error(new QLabel(this))
{
    setCursor(Qt::IBeamCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    m_label->setFont(kit::font(this, 13, QFont::Medium));
    m_label->hide();
    column->addWidget(m_label);

    m_box->setFixedHeight(kBoxHeight);
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_row->setContentsMargins(12, 0, 2, 0);
    m_row->setSpacing(6);
    // The prefix label is constructed before m_box, so it can only get its parent here.
    m_prefix->setParent(m_box);
    m_prefix->setFixedSize(kIconSize, kIconSize);
    m_prefix->hide();
    m_row->addWidget(m_prefix);
    field->setParent(m_box);
    field->setFrame(false);
    field->setAutoFillBackground(false);
    field->setFont(kit::font(this, 17));
    field->setMinimumHeight(kBoxHeight - 8);
    m_row->addWidget(field, 1);
    column->addWidget(m_box);

    m_error->setFont(kit::font(this, 12));
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xD3, 0x2F, 0x2F));
    m_error->setPalette(errorPalette);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    // Focus and enabled changes happen on the edit, but the outline that shows them is painted by
    // the frame, which learns of them only through this filter.
    field->installEventFilter(this);
    m_box->installEventFilter(this);
    applyColors();
}

void FieldFrame::applyColors()
{
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, kit::primary(this));
    m_label->setPalette(pal);
    // The icon is a pixmap rendered in one fixed colour, so it has to be rendered again when the
    // colours change.
    setPrefixIcon(m_prefixIcon);
}

void FieldFrame::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
}

QString FieldFrame::label() const
{
    return m_label->text();
}

void FieldFrame::setPrefixIcon(const QString &iconName)
{
    m_prefixIcon = iconName;
    m_prefix->setVisible(!iconName.isEmpty());
    if (!iconName.isEmpty())
        m_prefix->setPixmap(kit::iconPixmap(iconName, kit::textMuted(this), kIconSize,
                                            devicePixelRatioF()));
}

QToolButton *FieldFrame::addTrailingButton(const QString &iconName, std::function<void()> onTap)
{
    auto *button = new QToolButton(m_box);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(kit::kMinTouch - 4, kit::kMinTouch - 4);
    button->setIcon(kit::icon(iconName, kit::textMuted(this), 20));
    button->setIconSize(QSize(20, 20));
    // An empty onTap is allowed: the button then shows but a click does nothing.
    connect(button, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    m_row->addWidget(button);
    m_trailing.append({button, iconName});
    return button;
}

void FieldFrame::setErrorText(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // The label repaints itself, but the red outline belongs to the frame and needs its own
    // repaint.
    update();
}

QString FieldFrame::errorText() const
{
    return m_error->text();
}

QRect FieldFrame::boxRect() const
{
    return m_box->geometry();
}

void FieldFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect boxArea = boxRect();
    const bool focused = m_field && m_field->hasFocus();
    const bool enabled = m_field && m_field->isEnabled();
    const bool failed = !m_error->text().isEmpty();
    const QColor fill = enabled ? kit::surface(this) : QColor(0, 0, 0, 12);
    const QColor primary = kit::primary(this);
    kit::FaceKey key(QLatin1StringView("field-frame"));
    // The key holds the values the drawing below depends on. Outline colour and width follow from
    // failed, focused and primary, so they need no entry; a new input to the drawing does, or an
    // outdated face could be shown.
    key << boxArea.x() << boxArea.y() << boxArea.width() << boxArea.height() << focused << enabled << failed
        << fill.rgba() << primary.rgba();
    kit::paintCachedFace(painter, this, key, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(boxArea).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setBrush(fill);
        QColor outline = QColor(0, 0, 0, 70);
        qreal width = 1.2;
        // An error outranks focus: a focused field with an error keeps the red 1.6 outline, not
        // the primary one of 2.
        if (failed) {
            outline = QColor(0xD3, 0x2F, 0x2F);
            width = 1.6;
        } else if (focused) {
            outline = primary;
            width = 2;
        }
        p.setPen(QPen(outline, width));
        p.drawRoundedRect(box, kRadius, kRadius);
    });
}

void FieldFrame::mousePressEvent(QMouseEvent *event)
{
    // A field whose policy lacks click focus is left alone, as is a disabled one. The press is
    // accepted either way, so it does not travel on to the parent widget.
    if (m_field && m_field->isEnabled() && (m_field->focusPolicy() & Qt::ClickFocus))
        m_field->setFocus(Qt::MouseFocusReason);
    event->accept();
}

bool FieldFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut
            || event->type() == QEvent::EnabledChange)
            update();
    } else if (watched == m_box && event->type() == QEvent::MouseButtonPress) {
        mousePressEvent(static_cast<QMouseEvent *>(event));
        // Stops the press here; otherwise it would propagate from the box to the frame and be
        // handled twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // This changes the palette of the label, not of the frame, so it does not trigger itself
        // again.
        applyColors();
        update();
    }
}

namespace kit {

void focusNext(QWidget *from)
{
    if (!from)
        return;
    // The focus chain is a ring, so getting back to the start means no other widget qualifies, and
    // the focus stays where it is.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisible()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace kit
