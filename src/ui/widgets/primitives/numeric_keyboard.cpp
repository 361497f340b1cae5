/*
 * Builds a keypad of four rows of three keys and connects them to the caller's field and
 * callbacks. Digit keys type by themselves and pass on the new text, while the default left and
 * right keys edit or submit the field through callbacks set here. With hardwareKeys on, the widget
 * also takes the focus and key events do the same work directly on the field. Both ways report
 * changes through onChange.
 */
#include "ui/widgets/primitives/numeric_keyboard.h"

#include "ui/widgets/primitives/keyboard_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kRowGap = 5;
constexpr int kSideMargin = 20;
} // namespace

QString NumericKeyboard::lettersFor(int digit)
{
    // R before Q on the 7, as on the keypads the cashiers know.
    static const char *const letters[] = {"", "", "ABC", "DEF", "GHI", "JKL", "MNO", "PRQS", "TUV", "WXYZ"};
    // Digits outside 0 to 9 give an empty string instead of reading past the table.
    return digit >= 0 && digit <= 9 ? QString::fromLatin1(letters[digit]) : QString();
}

NumericKeyboard::NumericKeyboard(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // The order of m_keys is the order on screen: 1 to 9, left, 0, right. The layout below relies
    // on it.
    for (int d = 1; d <= 9; ++d)
        m_keys.append(makeDigit(d));

    KeyboardButton *left = m_options.leftKey;
    if (!left) {
        KeyboardButton::Options o;
        o.circular = m_options.circular;
        o.controller = m_options.controller;
        o.icon = QStringLiteral("backspace");
        o.width = m_options.keyWidth;
        o.height = m_options.keyHeight;
        o.onPressed = [this](std::optional<QString>) {
            if (QLineEdit *field = m_options.controller) {
                // chopped must not be asked for more characters than there are, hence the check.
                // onChange is told even when the field was empty already.
                if (!field->text().isEmpty())
                    field->setText(field->text().chopped(1));
            }
            notify();
        };
        // Empties the field; onChange is not told (the field's own signals still are).
        o.onLongPress = [this] {
            if (QLineEdit *field = m_options.controller)
                field->clear();
        };
        left = new KeyboardButton(std::move(o), this);
        left->setObjectName(QStringLiteral("numericKey_left"));
    } else {
        left->setParent(this);
    }
    m_keys.append(left);
    m_keys.append(makeDigit(0));

    KeyboardButton *right = m_options.rightKey;
    if (!right) {
        KeyboardButton::Options o;
        o.circular = m_options.circular;
        o.controller = m_options.controller;
        o.icon = QStringLiteral("check_circle");
        o.width = m_options.keyWidth;
        o.height = m_options.keyHeight;
        o.onPressed = [this](std::optional<QString>) {
            // Without a field, onSubmit still runs and gets an empty string.
            if (m_options.onSubmit)
                m_options.onSubmit(m_options.controller ? m_options.controller->text() : QString());
        };
        right = new KeyboardButton(std::move(o), this);
        right->setObjectName(QStringLiteral("numericKey_right"));
    } else {
        right->setParent(this);
    }
    m_keys.append(right);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    column->setSpacing(0);
    // The keypad sits at the bottom of the space it is given.
    column->addStretch(1);
    for (int row = 0; row < 4; ++row) {
        column->addSpacing(kRowGap);
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        line->setContentsMargins(0, 0, 0, 0);
        for (int c = 0; c < 3; ++c) {
            // Round keys are spread evenly; rectangular ones touch the edges.
            if (m_options.circular || c > 0)
                line->addStretch(1);
            // Row 3, column 1 is index 10, the 0 key.
            line->addWidget(m_keys[row * 3 + c]);
        }
        // Round keys thus have four equal stretches around them, rectangular ones only the two
        // between the keys.
        if (m_options.circular)
            line->addStretch(1);
        column->addLayout(line);
    }

    if (m_options.hardwareKeys) {
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
    }
}

// The key gets the field and the length limit and does the typing itself; the callback only
// forwards the result.
KeyboardButton *NumericKeyboard::makeDigit(int digit)
{
    KeyboardButton::Options o;
    o.circular = m_options.circular;
    o.controller = m_options.controller;
    o.maxLength = m_options.maxLength;
    o.label = QString::number(digit);
    o.width = m_options.keyWidth;
    o.height = m_options.keyHeight;
    if (m_options.showLetters)
        o.subLabel = lettersFor(digit);
    o.onPressed = [this](std::optional<QString> text) {
        // There is no text when the key typed nothing, for example at the length limit, and then
        // onChange stays silent.
        if (text && m_options.onChange)
            m_options.onChange(*text);
    };
    auto *key = new KeyboardButton(std::move(o), this);
    key->setObjectName(QStringLiteral("numericKey_%1").arg(digit));
    return key;
}

// Reads the text back from the field, so call it after the change.
void NumericKeyboard::notify()
{
    if (m_options.onChange)
        m_options.onChange(m_options.controller ? m_options.controller->text() : QString());
}

void NumericKeyboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show asks for the focus; showing the keypad again later does not pull it away
    // from another widget.
    if (m_options.hardwareKeys && !m_focusAsked) {
        m_focusAsked = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void NumericKeyboard::keyPressEvent(QKeyEvent *event)
{
    QLineEdit *field = m_options.controller;
    // With no field or with hardwareKeys off, the key goes to the base class, so a parent can
    // still use it.
    if (!m_options.hardwareKeys || !field) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Repeats are swallowed: a held Backspace removes one character and a held Enter submits once.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        if (!field->text().isEmpty()) {
            field->setText(field->text().chopped(1));
            notify();
        }
    } else if (key == Qt::Key_Delete || key == Qt::Key_Escape) {
        field->clear();
        // Told even if the field was empty, unlike Backspace above, and unlike a long press on the
        // default left key, which never calls onChange.
        notify();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_options.onSubmit) {
        // As the submit key: what is typed, whatever its length.
        m_options.onSubmit(field->text());
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The number row and the numeric pad give the same keys.
        if (!m_options.maxLength || field->text().size() < *m_options.maxLength) {
            // Key_5 - Key_0 is 5, which gives the character "5". It goes to the end of the text,
            // wherever the caret is. At the limit the digit is dropped, but the event still counts
            // as handled.
            field->setText(field->text() + QChar(u'0' + (key - Qt::Key_0)));
            notify();
        }
    } else {
        // Enter without an onSubmit also ends here. Returning before accept leaves the event to
        // the base class, which lets it travel on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
