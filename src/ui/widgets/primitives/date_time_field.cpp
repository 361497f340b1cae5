/*
 * Makes a line edit read-only and lets a picker supplied by the caller fill it. The text itself is
 * the stored value: currentValue() parses it with the given format to preset the picker, and
 * pick() writes the result back in the same format. A click or an activating key starts pick() as
 * a detached coroutine, and a flag keeps a second one from starting while the first waits.
 */
#include "ui/widgets/primitives/date_time_field.h"

#include "core/platform/async_utils.h"
#include "ui/widgets/primitives/field_frame.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

DateTimeField::DateTimeField(QLineEdit *controller, Options options, QWidget *parent)
    : QWidget(parent)
    , m_field(controller)
    , m_options(std::move(options))
    , m_frame(new FieldFrame(controller, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    m_frame->setLabel(m_options.label);
    m_frame->setPrefixIcon(m_options.prefixIcon);
    controller->setPlaceholderText(m_options.hint);
    controller->setReadOnly(true);
    controller->setCursor(Qt::PointingHandCursor);
    controller->installEventFilter(this);
}

// Gives nothing for a missing field, blank text or text that does not fit the format; with
// "dd.MM.yyyy", "31.02.2024" is refused because there is no such day.
std::optional<QDateTime> DateTimeField::currentValue() const
{
    const QString text = m_field ? m_field->text().trimmed() : QString();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime value = QDateTime::fromString(text, m_options.format);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

QCoro::Task<> DateTimeField::pick()
{
    if (!m_options.picker || m_picking)
        co_return;
    QPointer<DateTimeField> self(this);
    m_picking = true;
    const std::optional<QDateTime> chosen = co_await m_options.picker(this, currentValue());
    // The widget may have been deleted while the picker was open, so no member may be touched
    // before this test.
    if (!self)
        co_return;
    // Cleared for a cancelled pick too; otherwise the field could not be opened again.
    m_picking = false;
    if (chosen && m_field)
        m_field->setText(chosen->toString(m_options.format));
}

// Without a validator or a field the check passes. An error that is present but empty still
// refuses the value, only without a message.
bool DateTimeField::validate()
{
    std::optional<QString> error;
    if (m_options.validator && m_field)
        error = m_options.validator(m_field->text());
    m_frame->setErrorText(error.value_or(QString()));
    return !error;
}

bool DateTimeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        const bool tap = event->type() == QEvent::MouseButtonRelease
                         && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress
                         && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                             || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter
                             || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
        if (tap || key) {
            async::startDetached(pick(), QStringLiteral("DateTimeField"));
            // A key press is consumed here, while a click still goes on to the line edit.
            return key;
        }
    }
    return QWidget::eventFilter(watched, event);
}
