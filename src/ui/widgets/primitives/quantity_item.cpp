/*
 * Combines a quantity field with plus and minus buttons and, if enabled, a button that reads a
 * scale. Buttons and keys lead to the same steps: the field's text is parsed, changed by one and
 * written back, so the text is the only store of the value. An event filter sees the field's keys
 * before the field does and turns some of them into steps, clearing, a scale reading or a move of
 * the focus. Scale readings are coroutines and may finish after the widget or its field is gone.
 */
#include "ui/widgets/primitives/quantity_item.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/text/money.h"
#include "ui/utils/kit_style.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/main_input.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>
#include <stdexcept>

namespace {

// GET scale: the reply's "weight" when the middleware answered without an error.
QCoro::Task<std::optional<double>> readFromMiddleware()
{
    const PosMwUtils::OrError<Json> reply = co_await PosMwUtils::getScale();
    const Json *reading = std::get_if<Json>(&reply);
    // An error, a reply that is not an object and a weight that is missing or not a number all end
    // as "no weight", which makes readScale keep the text.
    if (!reading || !reading->is_object())
        co_return std::nullopt;
    const auto weight = reading->find("weight");
    if (weight == reading->end() || !weight->is_number())
        co_return std::nullopt;
    co_return weight->get<double>();
}

QuantityItem::ScaleReader &scaleReader()
{
    // One reader shared by all quantity items. It is empty until setScaleReader is called, and
    // readScale then asks the middleware.
    static QuantityItem::ScaleReader reader;
    return reader;
}

KitButton *stepButton(const QString &icon, QWidget *parent)
{
    auto *b = new KitButton(QString(), parent);
    b->setObjectName(QStringLiteral("quantity_") + icon);
    b->setIconName(icon);
    // A tap must not take the focus from the field, where the user goes on typing.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(kit::kMinTouch, kit::kMinTouch);
    return b;
}

} // namespace

void QuantityItem::setScaleReader(ScaleReader reader)
{
    // Affects existing items too, from their next reading on. An empty reader brings the
    // middleware back.
    scaleReader() = std::move(reader);
}

QuantityItem::QuantityItem(QLineEdit *controller, Options options, QWidget *parent)
    : QWidget(parent)
    , m_field(controller)
    , m_options(std::move(options))
{
    MainInput::Options input;
    input.hint = l10n::tr(QStringLiteral("quantity"));
    input.width = m_options.width;
    input.numericKeyboard = m_options.numericKeyboard;
    if (m_options.digitsOnly)
        input.inputFormatters.append(std::make_shared<DigitsOnlyFormatter>());
    else
        input.inputFormatters.append(std::make_shared<DecimalTextInputFormatter>(3));
    // Since this callback is set in any case, MainInput's own move to the next field never happens
    // here. Without onSubmit and nextFocus, Enter does nothing.
    input.onSubmit = [this] {
        if (m_options.onSubmit)
            m_options.onSubmit();
        else if (m_options.nextFocus)
            m_options.nextFocus->setFocus(Qt::TabFocusReason);
    };
    // MainInput has emptied the field by now; what clearField adds is the focus.
    input.onClear = [this] { clearField(); };
    m_input = new MainInput(controller, std::move(input), this);

    m_plus = stepButton(QStringLiteral("plus"), this);
    m_minus = stepButton(QStringLiteral("minus"), this);
    connect(m_plus, &QPushButton::clicked, this, [this] {
        guarded("QuantityItem increment", &QuantityItem::increment);
        // Runs after a failed step as well, because guarded lets no std::exception through.
        if (m_field)
            m_field->setFocus(Qt::OtherFocusReason);
    });
    connect(m_minus, &QPushButton::clicked, this, [this] {
        guarded("QuantityItem decrement", &QuantityItem::decrement);
        if (m_field)
            m_field->setFocus(Qt::OtherFocusReason);
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_plus);
    row->addStretch(1);
    row->addWidget(m_input);
    row->addStretch(1);
    row->addWidget(m_minus);
    if (m_options.scaleEnabled) {
        m_scale = stepButton(QStringLiteral("scale"), this);
        connect(m_scale, &QPushButton::clicked, this, [this] {
            async::startDetached(readScale(), QStringLiteral("QuantityItem scale"));
        });
        row->addStretch(1);
        row->addWidget(m_scale);
    }
    // The filter on the field is what makes eventFilter see its key presses.
    controller->installEventFilter(this);
}

// Empty or missing fields count as 0. Text that is no finite number throws, so call it through
// guarded when an event handler is the caller.
double QuantityItem::valueFromField() const
{
    const QString text = m_field ? m_field->text() : QString();
    if (text.isEmpty())
        return 0;
    QString machine = backToDouble(text);
    // Turns the typographic minus sign into the ASCII one for the conversion.
    machine.replace(QChar(0x2212), u'-');
    bool ok = false;
    const double value = machine.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw std::invalid_argument("not a quantity: " + text.toStdString());
    return value;
}

void QuantityItem::writeValue(double value)
{
    if (!m_field)
        return;
    if (m_options.digitsOnly)
        m_field->setText(toFixedDecimals(value, 0));
    else
        m_field->setText(getDoubleInQuantityFormat(value));
    // setText is followed by an explicit caret move, so typing goes on after the last character.
    caretToEnd();
}

void QuantityItem::increment()
{
    // An empty field becomes 1.
    writeValue(valueFromField() + 1);
}

void QuantityItem::decrement()
{
    const double value = valueFromField();
    // Steps only from above 1, so neither zero nor a negative value is written: 2.5 becomes 1.5
    // and 1.5 becomes 0.5, but 1 or 0.5 empties the field.
    if (value > 1) {
        writeValue(value - 1);
    } else if (m_field) {
        m_field->clear();
        caretToEnd();
    }
}

void QuantityItem::clearField()
{
    if (!m_field)
        return;
    m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
}

void QuantityItem::caretToEnd()
{
    if (m_field)
        m_field->setCursorPosition(int(m_field->text().size()));
}

// Runs a step and reports its failure. Parsing happens before writing, so text that cannot be read
// stays as it was. Exceptions must not travel through Qt's event handling, which is why they end
// here.
void QuantityItem::guarded(const char *what, void (QuantityItem::*step)())
{
    try {
        (this->*step)();
    } catch (const std::exception &e) {
        async::reportError(QString::fromLatin1(what), QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> QuantityItem::readScale()
{
    // The item can be destroyed while the coroutine waits, so this guard is taken before the first
    // co_await.
    QPointer<QuantityItem> self(this);
    std::optional<double> weight;
    if (const ScaleReader &reader = scaleReader())
        weight = co_await reader();
    else
        weight = co_await readFromMiddleware();
    // self must be tested first: m_field is a member and may only be read while the item exists.
    if (!self || !m_field)
        co_return;
    // The scale's weight is written with three decimals even for whole quantities.
    if (weight)
        m_field->setText(getDoubleInQuantityFormat(*weight));
    // Without a weight the text stays and only the caret moves.
    caretToEnd();
}

// Returning true keeps the key from the field; returning false lets the field handle it as usual.
bool QuantityItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Repeats skip the handling below, so a held key steps, clears or starts a reading only once.
    if (key->isAutoRepeat())
        return false;
    // Only the plus and minus of the numeric pad are steps; those of the main keyboard go on to
    // the field.
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_PageDown:
        if (m_options.scaleEnabled)
            async::startDetached(readScale(), QStringLiteral("QuantityItem scale"));
        // The reading runs on its own, and the key still reaches the field.
        return false;
    case Qt::Key_Plus:
        if (!keypad)
            return false;
        // Taken here, so the "+" never reaches the field's text.
        guarded("QuantityItem increment", &QuantityItem::increment);
        return true;
    case Qt::Key_Minus:
        if (!keypad)
            return false;
        guarded("QuantityItem decrement", &QuantityItem::decrement);
        return true;
    case Qt::Key_Delete:
        // Empties the whole field, not just the character after the caret.
        clearField();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Escape:
        // Without a previous field the key is passed on, so Escape keeps its usual meaning there.
        if (m_options.previousFocus) {
            m_options.previousFocus->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return false;
    case Qt::Key_Down:
        if (m_options.nextFocus) {
            m_options.nextFocus->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    default:
        return false;
    }
}
