/*
 * Puts a line edit supplied by the caller into a frame with label, leading icon and clear button.
 * The constructor does all the wiring, and afterwards the field's signals and the clear button
 * drive the caller's callbacks. The field is held by a guarded pointer, because it may be deleted
 * before the box.
 */
#include "ui/widgets/primitives/main_input.h"

#include "ui/widgets/primitives/field_frame.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kInset = 10;
// Without a label the box is 54 high; the field inside keeps a 44-pixel target.
constexpr int kUnlabelledHeight = 54;
// 54 - 2 * 5 leaves the 44 for the field.
constexpr int kVerticalInset = 5;
} // namespace

MainInput::MainInput(QLineEdit *controller, Options options, QWidget *parent)
    : QWidget(parent)
    , m_field(controller)
    , m_options(std::move(options))
    , m_frame(new FieldFrame(controller, this))
{
    auto *box = new QVBoxLayout(this);
    const bool labelled = !m_options.label.isEmpty();
    box->setContentsMargins(kInset, labelled ? kInset : kVerticalInset, kInset,
                            labelled ? kInset : kVerticalInset);
    box->addWidget(m_frame, 0, Qt::AlignVCenter);
    setFixedWidth(m_options.width);
    if (!labelled)
        setFixedHeight(kUnlabelledHeight);

    m_frame->setLabel(m_options.label);
    m_frame->setPrefixIcon(m_options.prefixIcon);
    controller->setPlaceholderText(m_options.hint);
    if (m_options.numericKeyboard)
        controller->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    attachInputFormatters(controller, m_options.inputFormatters);

    m_clear = m_frame->addTrailingButton(QStringLiteral("close"), [this] {
        if (!m_field)
            return;
        m_field->clear();
        // Runs after the clearing, so the callback already finds an empty field.
        if (m_options.onClear)
            m_options.onClear();
    });

    connect(controller, &QLineEdit::returnPressed, this, [this] {
        // A given onSubmit replaces the move to the next field; a caller that wants both must move
        // the focus itself.
        if (m_options.onSubmit)
            m_options.onSubmit();
        else
            kit::focusNext(m_field);
    });

    if (m_options.readOnly) {
        // No focus, no editing, no taps on the field or its icons; the text turns grey.
        controller->setEnabled(false);
        m_clear->setEnabled(false);
        m_frame->setEnabled(false);
    }
}

QSize MainInput::sizeHint() const
{
    // The width is the one from the options; the height comes from the layout, which knows whether
    // there is a label.
    return {m_options.width, QWidget::sizeHint().height()};
}
