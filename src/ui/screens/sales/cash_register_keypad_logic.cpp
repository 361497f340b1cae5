/*
 * Turns key presses into a one-line text and hands that text on as the pending quantity, price or
 * discount in the LegacyInputData record held by DataService. press() handles the synchronous
 * keys, and hardwareKey() maps keyboard events onto the same Key values. pluPressed() sends the
 * text and the pending values to the m_onPlu callback, then writes the outcome back to the record,
 * which panelLines() turns into display lines. Updates read the whole record, alter the copy and
 * set it again. Both callbacks are awaited under a QPointer guard, because the object may be
 * destroyed while they run.
 */
#include "ui/screens/sales/cash_register_keypad_logic.h"

#include "core/localization/localization.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// Limit for digits after the comma while typing, and for a quantity. A price is held to the
// tighter limit below only when its key is pressed, since the typed text may still become either.
constexpr int kMaxInputDecimals = 3;
constexpr int kMaxPriceDecimals = 2;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

CashRegisterKeypadLogic::CashRegisterKeypadLogic(DataService *state, OnPlu onPlu, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_onPlu(std::move(onPlu))
{
}

void CashRegisterKeypadLogic::setText(const QString &text)
{
    // An unchanged text emits nothing, so listeners hear of real changes only.
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

int CashRegisterKeypadLogic::decimalCount(const QString &text)
{
    // For "12,345" the size is 6 and the comma sits at 2, so 6 - 2 - 1 gives 3. A trailing comma,
    // as in "12,", gives 0.
    const qsizetype comma = text.indexOf(u',');
    return comma < 0 ? 0 : int(text.size() - comma - 1);
}

void CashRegisterKeypadLogic::alert(const QString &messageKey)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        return;
    UiBridge::Alert request;
    request.message = l10n::tr(messageKey);
    request.barrierDismissible = true;
    // The keypad does not wait for the alert to close.
    async::startDetached(ui->alert(std::move(request)), QStringLiteral("Keypad alert"));
}

bool CashRegisterKeypadLogic::press(Key pressed, int digit)
{
    DataService *data = m_state;
    switch (pressed) {
    case Key::Digit: {
        const QString next = m_text + QString::number(digit);
        // The limit is tested on the text as it would become: "1,234" plus a 5 would have four
        // decimals, so the key is refused and the display keeps "1,234".
        if (decimalCount(next) > kMaxInputDecimals)
            return false;
        setText(next);
        // The first digit of a new entry switches the panel from the line just added back to the
        // pending values.
        LegacyInputData pending = data->legacyInputData();
        pending.showOld = false;
        data->setLegacyInputData(pending);
        return true;
    }
    case Key::Comma:
        if (m_text.contains(u','))
            return false;
        // A comma on an empty display starts "0,", so the text does not begin with a bare
        // separator.
        setText(m_text.isEmpty() ? QStringLiteral("0,") : m_text + u',');
        return true;
    case Key::Backspace:
        if (m_text.isEmpty())
            return false;
        setText(m_text.left(m_text.size() - 1));
        return true;
    case Key::Clear:
        if (m_text.isEmpty())
            return false;
        setText(QString());
        return true;
    case Key::X:
        if (m_text.isEmpty())
            return false;
        // The digit keys stop at three decimals, but setText() accepts any text, so the count is
        // checked again before the text becomes a quantity.
        if (decimalCount(m_text) > kMaxInputDecimals) {
            alert(key("quantityMaxDecimals"));
            return false;
        }
        data->setLegacyInputData(data->legacyInputData().setQuantity(m_text));
        setText(QString());
        return true;
    case Key::Price:
        if (m_text.isEmpty())
            return false;
        // "1,234" passes as a quantity but is refused here. The text stays on the display, so it
        // can be shortened with backspace.
        if (decimalCount(m_text) > kMaxPriceDecimals) {
            alert(key("priceMaxDecimals"));
            return false;
        }
        data->setLegacyInputData(data->legacyInputData().setPrice(m_text));
        setText(QString());
        return true;
    case Key::Percent: {
        if (m_text.isEmpty())
            return false;
        // A discount of 100 % or more would give the line a zero or negative total.
        const std::optional<double> value = readDisplayNumber(m_text);
        // The comparisons are negated so that a NaN is refused too. Both ends are excluded: 0 and
        // 100 raise the alert.
        if (!value || !(*value > 0) || !(*value < 100)) {
            alert(key("discountOutOfRange"));
            return false;
        }
        data->setLegacyInputData(data->legacyInputData().setDiscount(m_text));
        setText(QString());
        return true;
    }
    case Key::Plu:
    case Key::Scale:
        return false; // asynchronous: pluPressed() and readScale()
    }
    return false;
}

std::optional<CashRegisterKeypadLogic::HardwareKey> CashRegisterKeypadLogic::hardwareKey(const QKeyEvent &event, bool scaleEnabled)
{
    const int k = event.key();
    // Tells the number pad's *, + and - from the same characters on the main keyboard, which are
    // not mapped.
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return HardwareKey{Key::Plu};
    if (k == Qt::Key_Backspace)
        return HardwareKey{Key::Backspace};
    if (k == Qt::Key_Comma || k == Qt::Key_Period)
        return HardwareKey{Key::Comma};
    if (k == Qt::Key_X || (keypad && k == Qt::Key_Asterisk))
        return HardwareKey{Key::X};
    if (k == Qt::Key_C || (keypad && k == Qt::Key_Plus))
        return HardwareKey{Key::Price};
    if (k == Qt::Key_P || (keypad && k == Qt::Key_Minus))
        return HardwareKey{Key::Percent};
    // Qt numbers the digit keys consecutively, so Key_7 - Key_0 gives 7.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return HardwareKey{Key::Digit, k - Qt::Key_0};
    if (k == Qt::Key_PageDown)
        return scaleEnabled ? std::optional<HardwareKey>(HardwareKey{Key::Scale}) : std::nullopt;
    if (k == Qt::Key_Delete || k == Qt::Key_Escape)
        return HardwareKey{Key::Clear};
    return std::nullopt;
}

QCoro::Task<> CashRegisterKeypadLogic::pluPressed()
{
    // The flag makes a repeated Enter return at once while an earlier code is still with the host.
    if (m_text.isEmpty() || m_pluRunning)
        co_return;
    DataService *data = m_state;
    UiBridge *ui = UiBridge::instance();
    // A text with a comma is reported as an unknown article without asking the host, and it stays
    // on the display.
    if (m_text.contains(u',')) {
        co_await data->showArticleError(l10n::tr(key("articleNotExist")), 600);
        co_return;
    }
    const Preferences *prefs = data->prefs();
    // The cashier's right counts only when a cashier is set. The preference must be on in either
    // case, and absent preferences mean no discount.
    const bool discountAllowed = (!data->cashier() || data->cashierHasRights(key("invoice"), key("discount")))
                                 && prefs && pref::kDiscountOnItemAllowed.isOn(*prefs);
    LegacyInputData pending = data->legacyInputData();
    // The step ends here without clearing the display, so the code is still there for another
    // press of Enter.
    if (!discountAllowed && pending.discount) {
        if (ui)
            ui->toast(l10n::tr(key("discountChangeNotAllowed")), UiBridge::ToastKind::Error, UiBridge::kDefaultToastMs);
        data->setLegacyInputData(pending.setDiscount());
        co_return;
    }
    // An empty text stands for a value that is not pending. The receiver relies on this to leave
    // its own value in place.
    QVariantMap texts;
    texts[key("quantity")] = pending.quantity ? getDoubleInQuantityFormat(pending.quantity) : QString();
    texts[key("price")] = pending.price ? getDoubleInPriceFormat(pending.price) : QString();
    texts[key("discount")] = pending.discount ? getDoubleInPriceFormat(pending.discount) : QString();
    texts[key("plu")] = m_text;

    if (m_pluRunning)
        co_return;
    QPointer<CashRegisterKeypadLogic> self(this);
    // Must be set before the wait and reset on both ways out of it, by answer or by exception. If
    // it stayed set, later codes would be ignored.
    m_pluRunning = true;
    std::optional<PluAnswer> answer;
    try {
        if (m_onPlu)
            answer = co_await m_onPlu(texts);
    } catch (...) {
        if (self)
            self->m_pluRunning = false;
        throw;
    }
    // No member may be touched once the object is gone. The check therefore comes before the flag
    // and the text.
    if (!self)
        co_return;
    m_pluRunning = false;
    setText(QString());
    // After a refusal only the pending price is dropped; quantity and discount stay for the next
    // code. The record is read again because it may have changed during the wait.
    if (!answer) {
        LegacyInputData now = data->legacyInputData();
        now.price.reset();
        data->setLegacyInputData(now);
        co_return;
    }
    LegacyInputData now = data->legacyInputData();
    // The pending values are cleaned first, then the texts of the added line go in. With showOld
    // set, panelLines() shows these instead of pending values.
    now.clean();
    LegacyInputData::Changes changes;
    changes.article = answer->articleLabel.value_or(QString());
    changes.prevQuantity = answer->quantity;
    changes.prevPrice = answer->price;
    changes.prevDiscount = answer->discount;
    changes.showOld = true;
    data->setLegacyInputData(now.copyWith(changes));
}

QCoro::Task<> CashRegisterKeypadLogic::readScale()
{
    if (!m_scale)
        co_return;
    QPointer<CashRegisterKeypadLogic> self(this);
    const std::optional<double> weight = co_await m_scale();
    if (!self || !weight)
        co_return;
    // The weight is formatted to a quantity text and stored through setQuantity(), the same way as
    // the X key does it.
    m_state->setLegacyInputData(m_state->legacyInputData().setQuantity(getDoubleInQuantityFormat(*weight)));
}

void CashRegisterKeypadLogic::closeDisplay()
{
    LegacyInputData now = m_state->legacyInputData();
    now.clean();
    LegacyInputData::Changes changes;
    changes.article = QString();
    changes.showOld = false;
    m_state->setLegacyInputData(now.copyWith(changes));
}

void CashRegisterKeypadLogic::scanned(const QString &code)
{
    if (code.isEmpty()) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(l10n::tr(key("errorBarcode")), UiBridge::ToastKind::Error, UiBridge::kDefaultToastMs);
        return;
    }
    // The code replaces whatever was typed and then takes the same path as a code entered by hand.
    setText(code);
    async::startDetached(pluPressed(), QStringLiteral("Scanned code"));
}

QStringList CashRegisterKeypadLogic::panelLines(const LegacyInputData &data, bool billHasLines, QString *boldLine)
{
    QStringList lines;
    // Without lines on the bill there is no added line to show, so the panel falls back to the
    // pending values even if showOld is still set.
    const bool showOld = data.showOld && billHasLines;
    const auto line = [](const char *label, const QString &value) {
        return l10n::tr(QString::fromLatin1(label)) + QStringLiteral(": ") + value;
    };
    if (showOld) {
        if (!data.article.isEmpty()) {
            lines << l10n::tr(key("addedToInvoice")) + QStringLiteral(": ");
            lines << data.article;
            // Written only when an added article is shown. In the other cases the caller's string
            // stays as it was.
            if (boldLine)
                *boldLine = data.article;
        }
        if (!data.prevQuantity.isEmpty())
            lines << line("quantity", data.prevQuantity);
        if (!data.prevPrice.isEmpty())
            lines << line("price", data.prevPrice);
        if (!data.prevDiscount.isEmpty())
            lines << line("itemDiscount", data.prevDiscount);
        return lines;
    }
    if (data.quantity)
        lines << line("quantity", getDoubleInQuantityFormat(data.quantity));
    if (data.price)
        lines << line("price", getDoubleInPriceFormat(data.price));
    if (data.discount)
        lines << line("itemDiscount", getDoubleInPriceFormat(data.discount));
    return lines;
}
