/*
 * Builds the bill entry in one of two forms, chosen at construction: code, price and quantity
 * fields with an on-screen keypad, or the cash-register keypad alone. BillEntryController holds
 * the entered values: edits go to it, and its changed signal brings them back through
 * syncFromController(). The three line edits belong to the form and survive build(), which
 * replaces everything around them when the size or the camera answer changes. The on-screen keypad
 * types into the hidden m_keypadField, which mirrors the field that last had the focus. Look-ups
 * and adds are coroutines, guarded by QPointer where they touch the form after waiting.
 */
#include "ui/screens/sales/input_bill.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/screens/sales/keypad_focus.h"
#include "ui/screens/sales/cash_register_keypad.h"
#include "ui/screens/sales/sales_geometry.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/main_input.h"
#include "ui/widgets/primitives/numeric_keyboard.h"
#include "ui/widgets/primitives/quantity_item.h"
#include "ui/widgets/primitives/text_input_formatter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool switchOn(const DataService *state, const pref::Switch &key)
{
    // Without loaded preferences each switch counts as off.
    const Preferences *prefs = state->prefs();
    return prefs && key.isOn(*prefs);
}

bool keypadModeChosen(const DataService *state)
{
    const Preferences *prefs = state->prefs();
    if (!prefs)
        return false;
    const QString type = pref::kBillInputType.get(*prefs).value_or(QString());
    // An unset or empty type means the standard form, as does "standard". Any other value selects
    // the keypad.
    return !type.isEmpty() && type != QStringLiteral("standard");
}

QLineEdit *makeField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

} // namespace

InputBill::InputBill(const sales::Parts &parts, BillEntryController::Lookups lookups, QWidget *parent)
    : QWidget(parent)
    , m_state(parts.state)
    , m_scanner(parts.scanner)
    , m_controller(new BillEntryController(parts.state, std::move(lookups), {}, this))
    , m_keypadMode(keypadModeChosen(parts.state))
    , m_code(makeField(QStringLiteral("inputCode"), this))
    , m_price(makeField(QStringLiteral("inputPrice"), this))
    , m_quantity(makeField(QStringLiteral("inputQuantity"), this))
    , m_keypadField(new QLineEdit(this))
{
    setObjectName(QStringLiteral("inputBill"));
    // The form is laid out for the space it gets; its keys never push the page wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_keypadField->hide();
    // The fields start hidden and outside any layout. buildStandard() shows and places them; in
    // keypad mode they stay hidden.
    for (QLineEdit *field : {m_code, m_price, m_quantity}) {
        field->hide();
        field->installEventFilter(this);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // textEdited reports user input only, while textChanged also reports texts set by code. That
    // is why the clear button of the code field has to tell the controller itself.
    connect(m_code, &QLineEdit::textEdited, m_controller, &BillEntryController::setCode);
    connect(m_price, &QLineEdit::textChanged, m_controller, &BillEntryController::setPrice);
    connect(m_quantity, &QLineEdit::textChanged, m_controller, &BillEntryController::setQuantity);
    connect(m_controller, &BillEntryController::changed, this, &InputBill::syncFromController);
    connect(m_controller, &BillEntryController::focusRequested, this, &InputBill::focusField);
    // Covers focus moves anywhere in the application, so the keypad's target follows the field in
    // use.
    connect(qApp, &QApplication::focusChanged, this, [this] { retarget(); });

    // Runs before the connection below, so it cannot set off the focus handler while the form is
    // still being constructed.
    m_state->clearCurrentItem();
    connect(m_state, &DataService::changed, this, [this] {
        // After every change of the bill the code field has the keyboard again.
        if (!m_keypadMode && KeypadFocusKeeper::mayTakeFocus(m_code))
            m_code->setFocus(Qt::OtherFocusReason);
    });
    if (!m_keypadMode) {
        // The code field keeps the keyboard unless another text field or a dialog takes it.
        m_focus = new KeypadFocusKeeper(m_code, [this](QWidget *holder) {
            // Widgets that accept input-method text are other text fields. They may keep the
            // keyboard, as may the form's own price and quantity fields.
            return holder == m_price || holder == m_quantity || holder->testAttribute(Qt::WA_InputMethodEnabled);
        });
    }
    // The form is built at once, without waiting for the camera. askForCamera() builds it again if
    // the answer differs from the value assumed here.
    build();
    async::startDetached(askForCamera(), QStringLiteral("Camera"));
}

QCoro::Task<> InputBill::askForCamera()
{
    // The scan buttons need a camera; the middleware knows whether there is one.
    QPointer<InputBill> self(this);
    const bool camera = co_await m_state->hasCamera();
    // The guard comes first, since m_hasCamera may be read only while the form exists. An
    // unchanged answer saves a rebuild.
    if (!self || camera == m_hasCamera)
        co_return;
    m_hasCamera = camera;
    build();
}

InputBill::~InputBill()
{
    // The current item lives in the shared state and would otherwise outlast this form.
    m_state->clearCurrentItem();
}

QSize InputBill::sizeHint() const
{
    return {380, 560};
}

// Replaces the whole content for the present size and mode. The order matters: save the keypad
// text, take the fields out, delete the old content, clear the pointers into it, build, fill from
// the controller, and restore the focus last.
void InputBill::build()
{
    // A side of 50 pixels or less is taken as not laid out yet and replaced by the size hint. Each
    // side is tested alone, so 600 x 30 is built as 600 x 560.
    const double w = width() > 50 ? width() : sizeHint().width();
    const double h = height() > 50 ? height() : sizeHint().height();
    m_builtFor = QSize(int(w), int(h));
    // The typed text lives in the keypad's logic, so it is saved before the keypad is deleted and
    // set again in buildKeypad().
    if (m_keypad)
        m_keypadText = m_keypad->logic()->text();
    // The fields outlive the rebuilt content, and the one that had the keyboard keeps it
    // (moving a focused field would hand the focus on to the next one).
    QWidget *focused = QApplication::focusWidget();
    QLineEdit *hadFocus = nullptr;
    for (QLineEdit *field : {m_code, m_price, m_quantity}) {
        if (field == focused)
            hadFocus = field;
        // Deleting the content deletes its children, so the fields must be moved out first.
        // setParent() also hides them, which is why buildStandard() calls show() on each.
        field->setParent(this);
    }
    delete m_content;
    // These pointed into the deleted content. Each mode sets only its own, and
    // syncFromController() tests some for null, so none may keep an old address.
    m_keypad = nullptr;
    m_priceInput = nullptr;
    m_quantityItem = nullptr;
    m_confirm = nullptr;
    m_name = nullptr;
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("inputBillContent"));
    layout()->addWidget(m_content);
    if (m_keypadMode)
        buildKeypad(w, h);
    else
        buildStandard(w, h);
    m_content->show();
    syncFromController();
    // Comes after the fields are placed and visible again, because a hidden field cannot hold the
    // keyboard.
    if (hadFocus)
        hadFocus->setFocus(Qt::OtherFocusReason);
}

void InputBill::buildKeypad(double width, double height)
{
    const auto sizes = sales_geometry::keypadSizes(width, height, switchOn(m_state, pref::kMaxSizeKeyboard), false);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(10, 10, 10, 10);
    CashRegisterKeypad::Options o;
    o.keyWidth = sizes.keyWidth;
    o.keyHeight = sizes.keyHeight;
    QPointer<InputBill> self(this);
    // This lambda is not a coroutine itself: it returns the task of bridgePlu(), which takes the
    // texts by value and so owns them while it waits. The inner lambda captures nothing, so its
    // closure may end before its task does.
    o.onPlu = [self](QVariantMap texts) -> QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> {
        if (!self)
            return []() -> QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> { co_return std::nullopt; }();
        return self->bridgePlu(std::move(texts));
    };
    o.showScanner = m_hasCamera;
    o.scanner = m_scanner;
    o.showDrawer = switchOn(m_state, pref::kOpenDrawer);
    o.showScale = switchOn(m_state, pref::kPrefScaleEnabled);
    m_keypad = new CashRegisterKeypad(m_state, std::move(o), m_content);
    // Restores what was typed before a rebuild; with nothing saved the display starts empty.
    m_keypad->logic()->setText(m_keypadText);
    column->addWidget(m_keypad);
}

void InputBill::buildStandard(double width, double height)
{
    const bool maxSize = switchOn(m_state, pref::kMaxSizeKeyboard);
    const auto sizes = sales_geometry::keypadSizes(width, height, maxSize, false);
    const bool scale = switchOn(m_state, pref::kPrefScaleEnabled);
    // Leaves 80 pixels beside the field for the scan or drawer button and the margins: a width of
    // 380 gives 300. Below 200 the minimum of 120 applies.
    const int fieldWidth = qMax(120, int(width) - 80);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(10, 2, 10, 2);
    column->setSpacing(4);

    m_name = new QLabel(m_content);
    m_name->setObjectName(QStringLiteral("inputArticleName"));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(13);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    column->addWidget(m_name);

    auto *codeRow = new QHBoxLayout;
    MainInput::Options codeOptions;
    codeOptions.hint = l10n::tr(QStringLiteral("article"));
    codeOptions.prefixIcon = QStringLiteral("code");
    codeOptions.width = fieldWidth;
    codeOptions.inputFormatters = {std::make_shared<DigitsOnlyFormatter>()};
    codeOptions.onSubmit = [this] { async::startDetached(codeSubmitted(), QStringLiteral("Code entered")); };
    // The code field is connected through textEdited, which a clear made by code does not emit, so
    // the controller is told here. The price field uses textChanged and only needs the focus back.
    codeOptions.onClear = [this] {
        m_controller->setCode(QString());
        m_code->setFocus(Qt::OtherFocusReason);
    };
    m_code->show();
    auto *codeInput = new MainInput(m_code, codeOptions, m_content);
    codeRow->addWidget(codeInput);
    if (m_hasCamera && m_scanner) {
        auto *scan = new QToolButton(m_content);
        scan->setObjectName(QStringLiteral("inputScan"));
        scan->setIcon(kit::icon(QStringLiteral("code"), theme::primary(), 28));
        scan->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
        // A tap must not take the keyboard from the field being edited.
        scan->setFocusPolicy(Qt::NoFocus);
        connect(scan, &QToolButton::clicked, this, [this] {
            QPointer<InputBill> self(this);
            // The scanner answers later, when the form may already be gone, so the callback goes
            // through the guard.
            m_scanner(this, [self](QString code) {
                if (self)
                    self->setCode(code);
            });
        });
        codeRow->addWidget(scan);
    }
    codeRow->addStretch(1);
    column->addLayout(codeRow);

    auto *priceRow = new QHBoxLayout;
    MainInput::Options priceOptions;
    priceOptions.hint = l10n::tr(QStringLiteral("price"));
    priceOptions.width = fieldWidth;
    priceOptions.inputFormatters = {std::make_shared<DecimalTextInputFormatter>(2)};
    // Enter in the price field only moves on to the quantity; the line is not added from here.
    priceOptions.onSubmit = [this] { focusField(BillEntryController::Field::Quantity); };
    priceOptions.onClear = [this] { m_price->setFocus(Qt::OtherFocusReason); };
    m_price->show();
    m_priceInput = new MainInput(m_price, priceOptions, m_content);
    priceRow->addWidget(m_priceInput);
    if (switchOn(m_state, pref::kOpenDrawer)) {
        auto *drawer = new QToolButton(m_content);
        drawer->setObjectName(QStringLiteral("inputDrawer"));
        drawer->setText(l10n::tr(QStringLiteral("drawer")));
        drawer->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
        drawer->setFocusPolicy(Qt::NoFocus);
        connect(drawer, &QToolButton::clicked, this,
                [this] { async::startDetached(openDrawer(), QStringLiteral("Cash drawer")); });
        priceRow->addWidget(drawer);
    }
    priceRow->addStretch(1);
    column->addLayout(priceRow);

    QuantityItem::Options quantityOptions;
    // A scale needs 50 pixels more beside the field: a width of 380 gives 190 with it and 240
    // without.
    quantityOptions.width = qMax(100, int(width) - (scale ? 190 : 140));
    quantityOptions.digitsOnly = switchOn(m_state, pref::kDisableQuantityDecimals);
    quantityOptions.scaleEnabled = scale;
    quantityOptions.nextFocus = m_code;
    // A locked price field is disabled and cannot take the focus, so going back from the quantity
    // skips it.
    quantityOptions.previousFocus = m_controller->priceLocked() ? m_code : m_price;
    quantityOptions.onSubmit = [this] {
        async::startDetached(quantitySubmitted(), QStringLiteral("Quantity entered"));
    };
    m_quantity->show();
    m_quantityItem = new QuantityItem(m_quantity, quantityOptions, m_content);
    column->addWidget(m_quantityItem, 0, Qt::AlignLeft);

    auto *buttons = new QHBoxLayout;
    m_confirm = new KitButton(l10n::tr(QStringLiteral("confirm")), m_content);
    m_confirm->setObjectName(QStringLiteral("inputConfirm"));
    m_confirm->setIconName(QStringLiteral("check"));
    // Confirm and cancel share the row: 380 / 2 - 22 gives 168 pixels each, and neither gets
    // narrower than 80.
    m_confirm->setFixedSize(qMax(80, int(width / 2 - 22)), int(sizes.buttonHeight));
    m_confirm->setFocusPolicy(Qt::NoFocus);
    auto *cancel = new KitButton(l10n::tr(QStringLiteral("cancel")), m_content);
    cancel->setObjectName(QStringLiteral("inputCancel"));
    cancel->setIconName(QStringLiteral("close"));
    cancel->setKind(KitButton::Kind::Outlined);
    cancel->setFixedSize(qMax(80, int(width / 2 - 22)), int(sizes.buttonHeight));
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(m_confirm, &KitButton::clicked, this,
            [this] { async::startDetached(confirmPressed(), QStringLiteral("Confirm")); });
    connect(cancel, &KitButton::clicked, m_controller, &BillEntryController::clearForm);
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    column->addLayout(buttons);

    NumericKeyboard::Options keypad;
    keypad.keyWidth = sizes.keyWidth;
    keypad.keyHeight = sizes.keyHeight;
    // The keypad edits the hidden mirror instead of a visible field. keypadTyped() then checks the
    // text and passes it to the controller for the field in use.
    keypad.controller = m_keypadField;
    keypad.onChange = [this](const QString &text) { keypadTyped(text); };
    keypad.onSubmit = [this](const QString &) {
        async::startDetached(keypadConfirm(), QStringLiteral("Keypad confirm"));
    };
    keypad.showLetters = switchOn(m_state, pref::kLettersOnKeyboard);
    auto *keys = new NumericKeyboard(std::move(keypad), m_content);
    keys->setObjectName(QStringLiteral("inputKeypad"));
    // The keys' target follows the keyboard focus. A key that took the focus would pull the
    // keyboard out of the field it types for.
    for (QWidget *key : keys->findChildren<QWidget *>())
        key->setFocusPolicy(Qt::NoFocus);
    column->addWidget(keys, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Gives the new keypad the text and length limit of the present target.
    retarget();
}

// Brings the controller's values into the widgets. It also serves both modes after a rebuild, so
// widgets that exist in only one mode are tested for null.
void InputBill::syncFromController()
{
    const auto put = [](QLineEdit *field, const QString &text) {
        // An equal text is left alone, so the cursor stays put while the user types in the middle.
        // Signals are blocked because textChanged would send the value straight back to the
        // controller.
        if (field->text() != text) {
            const QSignalBlocker block(field);
            field->setText(text);
            field->setCursorPosition(int(text.size()));
        }
    };
    put(m_code, m_controller->code());
    put(m_price, m_controller->price());
    put(m_quantity, m_controller->quantity());
    // A loaded article counts only while it belongs to the code now in the field. Once the code is
    // edited, the name disappears and the button reads "confirm" again.
    const bool matches = m_controller->loadedMatchesCode() && m_controller->loadedArticle();
    if (m_name) {
        m_name->setText(matches ? m_state->currentItem().name : QString());
        m_name->setVisible(!m_name->text().isEmpty());
    }
    if (m_confirm)
        m_confirm->setText(l10n::tr(matches ? QStringLiteral("addToBill") : QStringLiteral("confirm")));
    if (m_price)
        m_price->setEnabled(!m_controller->priceLocked());
    // Keeps the mirror equal to its field, so the next key on the keypad continues from the value
    // now shown.
    if (QLineEdit *target = targetField())
        m_keypadField->setText(target->text());
}

void InputBill::focusField(BillEntryController::Field field)
{
    // In keypad mode the three fields are hidden, so requests from the controller are ignored.
    if (m_keypadMode)
        return;
    QLineEdit *target = field == BillEntryController::Field::Code
                            ? m_code
                            : (field == BillEntryController::Field::Price ? m_price : m_quantity);
    // A disabled field refuses the focus; with a locked price the quantity is next.
    if (target == m_price && m_controller->priceLocked())
        target = m_quantity;
    target->setFocus(Qt::OtherFocusReason);
    target->setCursorPosition(int(target->text().size()));
}

QLineEdit *InputBill::targetField() const
{
    switch (m_target) {
    case Target::Price:
        return m_price;
    case Target::Quantity:
        return m_quantity;
    case Target::Code:
        break;
    }
    return m_code;
}

void InputBill::retarget()
{
    QWidget *focus = QApplication::focusWidget();
    // When the focus is in none of the three fields, m_target keeps its value and the keypad goes
    // on typing for the last one used.
    if (focus == m_price)
        m_target = Target::Price;
    else if (focus == m_quantity)
        m_target = Target::Quantity;
    else if (focus == m_code)
        m_target = Target::Code;
    // The keypad stops at 14 characters for a price, 15 for a quantity, while they have
    // the focus.
    m_keypadField->setMaxLength(focus == m_price ? 14 : (focus == m_quantity ? 15 : 32767));
    // Set after the new limit, because QLineEdit cuts a text to the maximum length in force.
    m_keypadField->setText(targetField()->text());
}

// Takes the mirror's full text after a key, not the single key. The controller gets the value in
// the format of its field, and the result is copied back into the mirror.
void InputBill::keypadTyped(const QString &text)
{
    QLineEdit *target = targetField();
    const auto toastLimit = [this](const char *key) {
        showToast(l10n::tr(QString::fromLatin1(key)), {this, std::nullopt, ToastType::Error});
    };
    switch (m_target) {
    case Target::Price:
        // The mirror's own limit applies only while the price field has the focus. m_target can
        // still be Price with the focus elsewhere, so the length is checked here too.
        if (text.size() > 14) {
            toastLimit("errorPriceLimit");
            // Puts the accepted text back, so the refused character does not remain in the mirror.
            m_keypadField->setText(target->text());
            return;
        }
        // A text that cannot be formatted as a price becomes an empty price.
        m_controller->setPrice(getPriceInFormat(text).value_or(QString()));
        break;
    case Target::Quantity:
        if (text.size() > 15) {
            toastLimit("errorQuantityLimit");
            m_keypadField->setText(target->text());
            return;
        }
        // With decimals disabled the text is passed on as typed; otherwise it is formatted, and a
        // text that cannot be becomes empty.
        m_controller->setQuantity(switchOn(m_state, pref::kDisableQuantityDecimals) ? text
                                                                         : getQuantityInFormat(text).value_or(QString()));
        break;
    case Target::Code:
        m_controller->setCode(text);
        break;
    }
    target->setCursorPosition(int(target->text().size()));
    // Formatting may have changed the text, and the next key must build on what the field shows
    // rather than on the raw input.
    m_keypadField->setText(target->text());
}

QCoro::Task<> InputBill::codeSubmitted()
{
    QPointer<InputBill> self(this);
    const int result = co_await m_controller->findOrAdd(true, true);
    if (!self)
        co_return;
    // An article found by its code leads on to the price, or to the quantity when the price is
    // locked. Other results return to the code field, except when nothing was looked up because
    // the controller is busy: then the focus is left alone.
    if (result == BillEntryController::FoundByCode)
        focusField(BillEntryController::Field::Price);
    else if (result != BillEntryController::NothingToLookUp || !m_controller->busy())
        focusField(BillEntryController::Field::Code);
}

QCoro::Task<> InputBill::quantitySubmitted()
{
    QPointer<InputBill> self(this);
    const int result = co_await m_controller->findOrAdd(true, true);
    if (!self)
        co_return;
    // With nothing to look up and no work running, the focus stays on the quantity. Any other
    // result returns to the code field for the next article. While the controller is busy with an
    // earlier request, the focus does not move.
    if (result == BillEntryController::NothingToLookUp && !m_controller->busy())
        focusField(BillEntryController::Field::Quantity);
    else if (result != BillEntryController::NothingToLookUp)
        focusField(BillEntryController::Field::Code);
}

QCoro::Task<> InputBill::confirmPressed()
{
    // Taken before the call, with the same test that labels the button: the second argument is
    // true only when it reads "addToBill". Nothing of the form is used after the wait, so no guard
    // is needed.
    const bool matches = m_controller->loadedArticle() && m_controller->loadedMatchesCode();
    co_await m_controller->findOrAdd(true, matches);
}

QCoro::Task<> InputBill::keypadConfirm()
{
    QPointer<InputBill> self(this);
    if (m_controller->busy())
        co_return;
    // With neither quantity nor price entered, a first call runs with the second argument false,
    // and a result below 1 ends the step. Otherwise the full call follows. If either value is
    // already there, the first call is skipped.
    if (m_controller->quantity().isEmpty() && m_controller->price().isEmpty()) {
        const int first = co_await m_controller->findOrAdd(true, false);
        if (!self || first < 1)
            co_return;
    }
    co_await m_controller->findOrAdd(true, true);
}

// Runs a code from the cash-register keypad through the same controller as the standard form: look
// up, apply the pending values, check the price, add. Each refusal returns none, on which
// pluPressed() clears its display and drops the pending price.
QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> InputBill::bridgePlu(QVariantMap texts)
{
    QPointer<InputBill> self(this);
    // An entry still in progress would have its code overwritten by the next line, so a busy
    // controller refuses the new one.
    if (m_controller->busy())
        co_return std::nullopt;
    m_controller->setCode(texts.value(QStringLiteral("plu")).toString());
    const int found = co_await m_controller->findOrAdd(true, false);
    if (!self || found == BillEntryController::NotForSale)
        co_return std::nullopt;
    const auto take = [&texts](const char *key) { return texts.value(QString::fromLatin1(key)).toString(); };
    // The pending values go in after the look-up, so it cannot overwrite them. An empty text means
    // nothing was pending, and the form's own value stays.
    if (!take("price").isEmpty())
        m_controller->setPrice(take("price"));
    if (!take("quantity").isEmpty())
        m_controller->setQuantity(take("quantity"));
    if (!take("discount").isEmpty())
        m_controller->setDiscount(take("discount"));
    const std::optional<Article> article = m_controller->loadedArticle();
    if (article) {
        // A price that cannot be read as a number skips the check. A refused price clears the
        // form, so the rejected entry does not remain for the next code.
        if (const std::optional<double> price = readDisplayNumber(m_controller->price())) {
            if (!m_state->checkArticlePrice(*article, *price)) {
                m_controller->clearForm();
                co_return std::nullopt;
            }
        }
    }
    CashRegisterKeypadLogic::PluAnswer answer;
    if (article)
        answer.articleLabel = article->nameWithUnit();
    // The texts are copied before the add, so the answer does not depend on what the form holds
    // afterwards.
    answer.quantity = m_controller->quantity();
    answer.price = m_controller->price();
    answer.discount = m_controller->discount();
    // The keypad shows the line as added only once it is on the bill.
    const int added = co_await m_controller->findOrAdd(false, true);
    if (!self || (article && added != BillEntryController::Done))
        co_return std::nullopt;
    co_return answer;
}

void InputBill::setCode(const QString &code)
{
    // An empty scan only shows the error; the code already entered stays.
    if (code.isEmpty()) {
        showToast(l10n::tr(QStringLiteral("errorBarcode")), {this, std::nullopt, ToastType::Error});
        return;
    }
    m_controller->setCode(code);
    async::startDetached(m_controller->findOrAdd(true, true), QStringLiteral("Scanned code"));
}

QCoro::Task<> InputBill::openDrawer()
{
    QPointer<InputBill> self(this);
    const bool opened = co_await PosMwUtils::getOpenDrawer();
    // The drawer's answer may come after the form has closed, and the message needs the form as
    // its parent.
    if (!opened && self)
        showToast(l10n::tr(QStringLiteral("openDrawerError")), {self, std::nullopt, ToastType::Error});
}

void InputBill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_rebuildScheduled || !needsRebuild())
        return;
    // The rebuild waits for the next turn of the event loop, so a run of resize events leads to
    // one build, and the content is not replaced in the middle of a resize. The timer has the form
    // as context and is dropped with it.
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildScheduled = false;
        // A size that came back within the same turn (a layout passing through another
        // width) leaves the built content as it is.
        if (needsRebuild())
            build();
    });
}

bool InputBill::needsRebuild() const
{
    // Small changes are tolerated: content built for a width of 380 stays at 387 and is rebuilt at
    // 388.
    return qAbs(width() - m_builtFor.width()) >= 8 || qAbs(height() - m_builtFor.height()) >= 8;
}

void InputBill::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Deferred until the show has been handled; whether the code field may take the focus is
    // decided at that later moment.
    QTimer::singleShot(0, this, [this] {
        if (!m_keypadMode && KeypadFocusKeeper::mayTakeFocus(m_code))
            m_code->setFocus(Qt::OtherFocusReason);
    });
}

bool InputBill::eventFilter(QObject *watched, QEvent *event)
{
    // Focus changes update the keypad's target, and the event still goes on to the field.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        retarget();
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool locked = m_controller->priceLocked();
    if (watched == m_code) {
        // Returning true keeps the key from the line edit. Up wraps round from the code to the
        // quantity, and Down skips a locked price.
        switch (key->key()) {
        case Qt::Key_Down:
            focusField(locked ? BillEntryController::Field::Quantity : BillEntryController::Field::Price);
            return true;
        case Qt::Key_Up:
            focusField(BillEntryController::Field::Quantity);
            return true;
        case Qt::Key_Escape:
            m_controller->clearForm();
            return true;
        default:
            break;
        }
    } else if (watched == m_price) {
        switch (key->key()) {
        // Delete empties the whole price here instead of removing one character.
        case Qt::Key_Delete:
            m_controller->setPrice(QString());
            return true;
        case Qt::Key_Up:
        case Qt::Key_Escape:
            focusField(BillEntryController::Field::Code);
            return true;
        case Qt::Key_Down:
            focusField(BillEntryController::Field::Quantity);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
