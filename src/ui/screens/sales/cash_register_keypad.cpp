/*
 * Builds the cash register keypad and routes its input, from on-screen keys, physical keys and the
 * scanner, into m_logic, which holds the text being entered. The display is not written by the
 * keys: refresh redraws it from the logic's text, the pending values and the bill whenever one of
 * them signals a change. The keyboard focus is shared with other inputs through the pending focus
 * flag, and m_focus takes it back when that flag is set. Scale, drawer and PLU work are coroutines
 * started detached, since Qt handlers cannot wait.
 */
#include "ui/screens/sales/cash_register_keypad.h"

#include "core/localization/localization.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/screens/sales/keypad_focus.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/keyboard_button.h"
#include "ui/widgets/primitives/numeric_keyboard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives no weight when the answer is not JSON, has no "weight" or holds something other than a
// number there: 0.25 is read, the text "0.25" is not. The key is tested before it is read.
QCoro::Task<std::optional<double>> readScaleWeight()
{
    const auto reading = co_await PosMwUtils::getScale();
    if (!std::holds_alternative<Json>(reading))
        co_return std::nullopt;
    const Json &json = std::get<Json>(reading);
    if (!json.is_object() || !json.contains("weight") || !json["weight"].is_number())
        co_return std::nullopt;
    co_return json["weight"].get<double>();
}

// Makes one key in the keypad's style. It takes no focus, so tapping it leaves the physical
// keyboard with whoever has it. The text KeyboardButton passes on a press is dropped, as each of
// these keys has a fixed action.
KeyboardButton *functionKey(const QString &name, const QString &label, const QString &icon, double width,
                            double height, QColor color, std::function<void()> onPress, QWidget *parent,
                            std::function<void()> onLongPress = {})
{
    KeyboardButton::Options o;
    o.label = label;
    o.icon = icon;
    o.width = width;
    o.height = height;
    o.color = color;
    o.onPressed = [onPress](std::optional<QString>) { onPress(); };
    o.onLongPress = std::move(onLongPress);
    auto *key = new KeyboardButton(std::move(o), parent);
    key->setObjectName(name);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

} // namespace

// m_logic is built from m_options.onPlu, so m_options has to be declared before it in the class.
// The connections come near the end, once the labels that refresh writes to exist.
CashRegisterKeypad::CashRegisterKeypad(DataService *state, Options options, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_options(std::move(options))
    , m_logic(new CashRegisterKeypadLogic(state, m_options.onPlu, this))
    , m_keypadField(new QLineEdit(this))
    , m_blink(new QTimer(this))
{
    setObjectName(QStringLiteral("cashRegisterKeypad"));
    // Without a focus policy the widget could not be given the focus by a click or Tab, and
    // keyPressEvent depends on that focus.
    setFocusPolicy(Qt::StrongFocus);
    // The field is never shown. It only gives NumericKeyboard something to type into, and typed
    // and refresh keep it equal to the logic's text.
    m_keypadField->hide();
    m_logic->setScaleEnabled(m_options.showScale);
    m_logic->setScaleReader(&readScaleWeight);

    const double kw = m_options.keyWidth;
    const double kh = m_options.keyHeight;
    const bool sideColumn = m_options.showDrawer || m_options.showScale;
    // The button needs both the option and a callback to call.
    const bool scanner = m_options.showScanner && m_options.scanner;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *inputRow = new QHBoxLayout;
    m_input = new QLabel(this);
    m_input->setObjectName(QStringLiteral("keypadInputLine"));
    // With keys 80 wide the line is 249 wide, or 210 beside a scan button; the 39 pixels given up
    // make room for the button at any key width.
    m_input->setFixedWidth(qRound(scanner ? 3 * kw - 30 : 3 * kw + 9));
    m_input->setMinimumHeight(40);
    QFont big = m_input->font();
    big.setPixelSize(26);
    big.setBold(true);
    m_input->setFont(big);
    auto *inputColumn = new QVBoxLayout;
    inputColumn->setSpacing(0);
    inputColumn->addWidget(m_input);
    m_underline = new QFrame(this);
    m_underline->setObjectName(QStringLiteral("keypadInputUnderline"));
    // Reads the input line's width, so that has to be fixed first.
    m_underline->setFixedSize(m_input->width(), 2);
    // A child widget does not paint its palette's Window colour by itself; refresh colours the
    // underline through that role.
    m_underline->setAutoFillBackground(true);
    inputColumn->addWidget(m_underline);
    inputRow->addLayout(inputColumn);
    if (scanner) {
        auto *scan = new QToolButton(this);
        scan->setObjectName(QStringLiteral("keypadScan"));
        scan->setIcon(kit::icon(QStringLiteral("code"), theme::primary(), 28));
        scan->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
        scan->setFocusPolicy(Qt::NoFocus);
        connect(scan, &QToolButton::clicked, this, [this] {
            // The scanner may answer after the keypad is gone, so its callback holds a QPointer
            // instead of relying on this.
            QPointer<CashRegisterKeypad> self(this);
            m_options.scanner(this, [self](QString code) {
                if (self)
                    self->m_logic->scanned(code);
            });
        });
        inputRow->addWidget(scan);
    }
    inputRow->addStretch(1);
    column->addLayout(inputRow);

    auto *panelRow = new QHBoxLayout;
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("keypadDisplayPanel"));
    // Narrowed by the same 39 pixels as the input line, here to make room for the drawer and scale
    // buttons.
    panel->setFixedSize(qRound(sideColumn ? 3 * kw - 30 : 3 * kw + 9), 115);
    panel->setAutoFillBackground(true);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, QColor(0xee, 0xee, 0xee));
    panel->setPalette(grey);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(10, 6, 4, 6);
    m_panel = new QLabel(panel);
    m_panel->setObjectName(QStringLiteral("keypadDisplayText"));
    m_panel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_panel->setWordWrap(true);
    // The text is read as HTML, which is why refresh escapes each line it puts here.
    m_panel->setTextFormat(Qt::RichText);
    panelLayout->addWidget(m_panel, 1);
    auto *close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("keypadDisplayClose"));
    close->setIcon(kit::icon(QStringLiteral("close"), theme::onSurface(), 20));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    panelLayout->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, [this] { m_logic->closeDisplay(); });
    panelRow->addWidget(panel);
    if (sideColumn) {
        auto *side = new QVBoxLayout;
        if (m_options.showDrawer) {
            auto *drawer = new QToolButton(this);
            drawer->setObjectName(QStringLiteral("keypadDrawer"));
            drawer->setText(l10n::tr(QStringLiteral("drawer")));
            drawer->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
            drawer->setFocusPolicy(Qt::NoFocus);
            connect(drawer, &QToolButton::clicked, this,
                    [this] { async::startDetached(openDrawer(), QStringLiteral("Cash drawer")); });
            side->addWidget(drawer);
        }
        if (m_options.showScale) {
            auto *scale = new QToolButton(this);
            scale->setObjectName(QStringLiteral("keypadScale"));
            scale->setIcon(kit::icon(QStringLiteral("scale"), theme::primary(), 26));
            scale->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
            scale->setFocusPolicy(Qt::NoFocus);
            connect(scale, &QToolButton::clicked, this,
                    [this] { async::startDetached(m_logic->readScale(), QStringLiteral("Scale")); });
            side->addWidget(scale);
        }
        side->addStretch(1);
        panelRow->addLayout(side);
    }
    panelRow->addStretch(1);
    column->addLayout(panelRow);

    // A theme without a tertiary colour falls back to its secondary one.
    const QColor tertiary = theme::tertiary().isValid() ? theme::tertiary() : theme::secondary();
    NumericKeyboard::Options keypad;
    keypad.keyWidth = kw;
    keypad.keyHeight = kh;
    keypad.controller = m_keypadField;
    keypad.onChange = [this](const QString &text) { typed(text); };
    keypad.showLetters = false;
    // Physical keys are handled in this widget's keyPressEvent instead.
    keypad.hardwareKeys = false;
    keypad.leftKey = functionKey(QStringLiteral("keypadComma"), QStringLiteral(","), QString(), kw, kh, tertiary,
                                 [this] { m_logic->press(CashRegisterKeypadLogic::Key::Comma); }, nullptr);
    keypad.rightKey = functionKey(QStringLiteral("keypadPlu"), QStringLiteral("PLU"), QString(), kw, kh,
                                  QColor(0x19, 0x76, 0xd2), [this] { startPlu(); }, nullptr);
    // Without preferences the letters stay off.
    if (const Preferences *prefs = m_state->prefs())
        keypad.showLetters = pref::kLettersOnKeyboard.isOn(*prefs);
    auto *keys = new NumericKeyboard(std::move(keypad), this);
    keys->setObjectName(QStringLiteral("keypadDigits"));
    // The digit keys are created inside NumericKeyboard, so their focus policy can be changed only
    // once it exists.
    for (KeyboardButton *key : keys->findChildren<KeyboardButton *>())
        key->setFocusPolicy(Qt::NoFocus);
    column->addWidget(keys, 0, Qt::AlignLeft);

    // Four keys share the width of three digit keys: 80 gives 60 each, 240 together. The three
    // gaps of 3 add 9, which makes the row 249 wide, the same as the full input line.
    const double small = 3 * kw / 4;
    auto *functionRow = new QHBoxLayout;
    functionRow->setSpacing(3);
    functionRow->addWidget(functionKey(QStringLiteral("keypadX"), QStringLiteral("X"), QString(), small, kh, tertiary,
                                       [this] { m_logic->press(CashRegisterKeypadLogic::Key::X); }, this));
    functionRow->addWidget(functionKey(QStringLiteral("keypadPrice"), l10n::tr(QStringLiteral("price")), QString(),
                                       small, kh, tertiary, [this] { m_logic->press(CashRegisterKeypadLogic::Key::Price); },
                                       this));
    functionRow->addWidget(functionKey(QStringLiteral("keypadPercent"), QStringLiteral("%"), QString(), small, kh,
                                       tertiary, [this] { m_logic->press(CashRegisterKeypadLogic::Key::Percent); }, this));
    // A long press empties the whole text; a short one goes through the logic's Backspace.
    functionRow->addWidget(functionKey(
        QStringLiteral("keypadBackspace"), QString(), QStringLiteral("backspace"), small, kh, tertiary,
        [this] { m_logic->press(CashRegisterKeypadLogic::Key::Backspace); }, this, [this] { m_logic->setText(QString()); }));
    functionRow->addStretch(1);
    column->addLayout(functionRow);
    column->addStretch(1);

    m_blink->setInterval(500);
    // The cursor bar is drawn only while the text is empty, so a tick during an entry flips the
    // flag without redrawing.
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        if (m_logic->text().isEmpty())
            refresh();
    });
    m_blink->start();
    connect(m_logic, &CashRegisterKeypadLogic::textChanged, this, [this] { refresh(); });
    // The display follows the pending values and whether the bill has lines.
    KeypadPending *pending = m_state->keypad();
    connect(pending, &KeypadPending::changed, this, &CashRegisterKeypad::refresh);
    // m_focus is tested because the keeper is created after these connections are made.
    connect(pending, &KeypadPending::focusChanged, this, [this](bool focus) {
        refresh();
        if (focus && m_focus)
            m_focus->takeFocus();
    });
    // After a change of the bill the keypad has the keyboard again.
    const auto billChanged = [this, pending] {
        refresh();
        if (pending->focus() && m_focus)
            m_focus->takeFocus();
    };
    CurrentBill *bill = m_state->bill();
    connect(bill, &CurrentBill::lineInserted, this, billChanged);
    connect(bill, &CurrentBill::lineChanged, this, billChanged);
    connect(bill, &CurrentBill::lineRemoved, this, billChanged);
    connect(bill, &CurrentBill::billReset, this, billChanged);
    // The test looks at the pending flag alone, not at the widget it is given. The keeper has to
    // exist before the keypad is shown, as showEvent uses it unchecked.
    m_focus = new KeypadFocusKeeper(this, [pending](QWidget *) { return !pending->focus(); });
    // Draws the first state, as no signal has arrived yet.
    refresh();
}

// Turns a change of the hidden field into a key press. With "12" entered and 5 tapped, the field
// holds "125"; it is set back to "12" and Digit 5 is pressed, after which refresh copies the
// logic's new text. Anything but one added digit is dropped, and so is a repeated call caused by
// setting the field back, since the lengths are then equal.
void CashRegisterKeypad::typed(const QString &fieldText)
{
    // The keypad typed into its field; the display text decides what the digit does.
    const QString before = m_logic->text();
    m_keypadField->setText(before);
    if (fieldText.size() == before.size() + 1 && fieldText.back().isDigit())
        m_logic->press(CashRegisterKeypadLogic::Key::Digit, fieldText.back().digitValue());
}

void CashRegisterKeypad::startPlu()
{
    async::startDetached(m_logic->pluPressed(), QStringLiteral("PLU"));
}

// The drawer is asked for even if the keypad goes away meanwhile; only the error toast needs the
// widget.
QCoro::Task<> CashRegisterKeypad::openDrawer()
{
    QPointer<CashRegisterKeypad> self(this);
    const bool opened = co_await PosMwUtils::getOpenDrawer();
    if (!opened && self)
        showToast(l10n::tr(QStringLiteral("openDrawerError")), {self, std::nullopt, ToastType::Error});
}

void CashRegisterKeypad::refresh()
{
    DataService *data = m_state;
    // typed compares lengths against the logic's text, so the field must match it before the next
    // key.
    m_keypadField->setText(m_logic->text());
    const bool focused = data->legacyInputFocus();
    const QColor line = focused ? theme::primary() : theme::disabledColor();
    QPalette p = m_input->palette();
    p.setColor(QPalette::WindowText, line);
    m_input->setPalette(p);
    QPalette under = m_underline->palette();
    under.setColor(QPalette::Window, line);
    m_underline->setPalette(under);
    // An empty entry shows the blinking bar. A long one is cut on the left, so the digits entered
    // last stay visible.
    if (m_logic->text().isEmpty())
        m_input->setText(m_blinkOn ? QStringLiteral("|") : QString());
    else
        m_input->setText(m_input->fontMetrics().elidedText(m_logic->text(), Qt::ElideLeft, m_input->width()));

    const bool billHasLines = !data->currentInvoice().items.isEmpty();
    LegacyInputData pending = data->legacyInputData();
    // An emptied bill ends the "added" view. A bill that is still empty because the line
    // just entered is on its way (its promotion is being asked for) does not.
    if (!billHasLines && m_billHadLines && pending.showOld) {
        pending.showOld = false;
        data->setLegacyInputData(pending);
    }
    // Stored after the test above, which looks for the step from a bill with lines to an empty
    // one. Stored earlier, both values would be equal and the step would go unnoticed.
    m_billHadLines = billHasLines;
    QString bold;
    // panelLines also names the line to stress. It is found again by its text, and an empty name
    // stresses none.
    const QStringList lines = CashRegisterKeypadLogic::panelLines(pending, true, &bold);
    QStringList html;
    // Escaped before the tags are added, so a "<" within a line is shown as a character and not
    // read as markup.
    for (const QString &l : lines)
        html << (l == bold && !bold.isEmpty() ? QStringLiteral("<b>%1</b>").arg(l.toHtmlEscaped()) : l.toHtmlEscaped());
    m_panel->setText(html.join(QStringLiteral("<br>")));
}

// Keys the logic does not know go to the base class, which leaves them unaccepted so that they can
// reach the parent. Known keys are accepted and stop here.
void CashRegisterKeypad::keyPressEvent(QKeyEvent *event)
{
    const auto hardware = CashRegisterKeypadLogic::hardwareKey(*event, m_options.showScale);
    if (!hardware) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    switch (hardware->key) {
    // PLU and scale are coroutines of their own and do not pass through press.
    case CashRegisterKeypadLogic::Key::Plu:
        startPlu();
        return;
    case CashRegisterKeypadLogic::Key::Scale:
        async::startDetached(m_logic->readScale(), QStringLiteral("Scale"));
        return;
    default:
        m_logic->press(hardware->key, hardware->digit);
        return;
    }
}

void CashRegisterKeypad::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Deferred to the next turn of the event loop, so that focus changes made during showing do
    // not undo it. With this as context, the call is dropped if the keypad is destroyed first.
    QTimer::singleShot(0, this, [this] { m_focus->takeFocus(); });
}

void CashRegisterKeypad::mousePressEvent(QMouseEvent *event)
{
    // A tap on the keypad gives it the keyboard back.
    setFocus(Qt::MouseFocusReason);
    // Sets the shared flag along with the real focus. The flag decides the colour of the input
    // line and whether bill changes bring the focus back here.
    m_state->setLegacyInputFocus(true);
    QWidget::mousePressEvent(event);
}
