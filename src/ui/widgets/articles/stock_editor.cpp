/*
 * Finds an article by a typed, scanned or keyed code and stores a new price and stock for it.
 * findOrAdd() is the hub: while the field still names the loaded article it goes to save(),
 * otherwise to lookUp(), and m_looking and m_saving keep a second run out. A look-up sets m_loaded
 * and m_current, from which recompute() derives m_resulting with the entered quantity. Keypad
 * input takes a detour through the hidden m_keypadText to the field named by m_active. save()
 * reads the stock again and merges the entry with it before sending.
 */
#include "ui/widgets/articles/stock_editor.h"

#include "core/localization/localization.h"
#include "core/middleware/catalogue_lookups.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/models/invoice/item.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/rules/sale_rules.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/articles/form_fields.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/widgets/articles/stock_geometry.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"
#include "ui/widgets/primitives/numeric_keyboard.h"
#include "ui/widgets/primitives/main_input.h"
#include "ui/widgets/primitives/quantity_item.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <exception>

using form_fields::addedField;
using form_fields::lineEdit;

namespace {

QString quantityText(double value)
{
    return getDoubleInQuantityFormat(value);
}

} // namespace

StockEditor::StockEditor(DataService *state, stock_rules::Mode mode, Options options, QWidget *parent)
    : QWidget(parent), m_state(state), m_mode(mode), m_options(std::move(options))
{
    setObjectName(QStringLiteral("stockEditor"));
    setMaximumWidth(600);
    // Both the state and its preferences may be null; each preference then counts as off.
    Preferences *prefs = m_state ? m_state->prefs() : nullptr;
    FormBuilder form(this);
    auto *title = new QLabel(l10n::tr(stock_rules::titleKey(mode)));
    title->setObjectName(QStringLiteral("stockTitle"));
    title->setFont(kit::font(this, 20, QFont::DemiBold));
    form.add(title);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);
    form.add(divider);

    m_article = lineEdit(QStringLiteral("stockArticle"));
    attachInputFormatters(m_article, {std::make_shared<DigitsOnlyFormatter>()});
    m_articleFrame = addedField(form, m_article, l10n::tr(QStringLiteral("article")), QStringLiteral("qr_code_scanner"));
    m_articleFrame->addTrailingButton(QStringLiteral("close"), [this] {
        m_article->clear();
        m_article->setFocus();
    });
    // Shown until the device says it has no camera.
    m_scan = m_articleFrame->addTrailingButton(QStringLiteral("qr_code_scanner"), [this] { openScanner(); });
    m_scan->setObjectName(QStringLiteral("stockScan"));
    m_price = lineEdit(QStringLiteral("stockPrice"));
    attachInputFormatters(m_price, {std::make_shared<DecimalTextInputFormatter>(2)});
    m_priceFrame = addedField(form, m_price, l10n::tr(QStringLiteral("price")), QStringLiteral("payments"));
    m_priceFrame->addTrailingButton(QStringLiteral("close"), [this] { m_price->clear(); });
    m_qty = lineEdit(QStringLiteral("stockQty"));
    QuantityItem::Options quantity;
    quantity.digitsOnly = prefs && pref::kDisableQuantityDecimals.isOn(*prefs);
    // Closes the ring of the fields: Enter in the price leads to the quantity, and from there the
    // way goes on to the article.
    quantity.previousFocus = m_price;
    quantity.nextFocus = m_article;
    quantity.onSubmit = [this] { findOrAdd(); };
    m_quantityItem = new QuantityItem(m_qty, std::move(quantity));
    form.add(m_quantityItem);

    // Typing comes from a keyboard, a scanner acting as one, or the keypad below.
    for (QLineEdit *edit : {m_article, m_price, m_qty})
        edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhPreferNumbers);

    m_currentLabel = new QLabel;
    m_currentLabel->setObjectName(QStringLiteral("stockCurrent"));
    m_resultLabel = new QLabel;
    m_resultLabel->setObjectName(QStringLiteral("stockResult"));
    form.add(m_currentLabel);
    form.add(m_resultLabel);
    form.column()->addStretch(1);

    m_buttons = form.actions([this] { findOrAdd(); }, [this] { clearForm(); },
                             QStringLiteral("stockConfirm"), QStringLiteral("stockCancel"));
    m_confirm = m_buttons->confirmButton();
    m_buttons->cancelButton()->setText(l10n::tr(QStringLiteral("cancel")));
    // A press on these buttons leaves the focus in the field, so typing goes on where it was.
    for (QWidget *button : {static_cast<QWidget *>(m_confirm), static_cast<QWidget *>(m_buttons->cancelButton())})
        button->setFocusPolicy(Qt::NoFocus);

    // The keypad types into this hidden field and not into the visible one, so keypadTyped() can
    // refuse or format the text before it is shown.
    m_keypadText = new QLineEdit(this);
    m_keypadText->hide();
    // An empty place for the keypad, which applySizes() makes and replaces.
    m_keypadRow = new QVBoxLayout;
    m_keypadRow->setContentsMargins(0, 0, 0, 0);
    form.add(m_keypadRow);

    // A scanner that ends its code with Enter comes here too. The first Enter looks the article
    // up; another on the same article moves to the quantity instead of storing.
    connect(m_article, &QLineEdit::returnPressed, this, [this] {
        if (m_loaded && !m_article->text().isEmpty() && loadedMatchesField())
            m_qty->setFocus();
        else
            findOrAdd();
    });
    connect(m_article, &QLineEdit::textChanged, this, [this] { refreshConfirm(); });
    connect(m_price, &QLineEdit::returnPressed, m_qty, qOverload<>(&QWidget::setFocus));
    connect(m_qty, &QLineEdit::textChanged, this, &StockEditor::recompute);
    // Text that comes from typing, a scan or a look-up is copied to the keypad's own text, or its
    // next key would build on an outdated one.
    for (QLineEdit *edit : {m_article, m_price, m_qty})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (QLineEdit *target = activeField())
                m_keypadText->setText(target->text());
        });
    // The signal covers the whole application, so focusMoved() has to pick out the three fields.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    recompute();
    refreshConfirm();
    // Makes the first keypad, and so needs the hidden text, the empty row and the buttons from
    // above.
    applySizes();
    m_article->setFocus();
    async::startDetached(loadCamera(), QStringLiteral("stock: camera"));
}

QLineEdit *StockEditor::activeField() const
{
    switch (m_active) {
    case Active::Price:
        return m_price;
    case Active::Quantity:
        return m_qty;
    case Active::Article:
        break;
    }
    // The article is also the field for the case that no other is active.
    return m_article;
}

void StockEditor::focusMoved(QWidget *now)
{
    // Focus elsewhere (a key, a button) keeps the field the keypad types into.
    if (now == m_article)
        m_active = Active::Article;
    else if (now == m_price)
        m_active = Active::Price;
    else if (now == m_qty)
        m_active = Active::Quantity;
    else
        return;
    // The next key then continues the text of the field that was entered.
    m_keypadText->setText(activeField()->text());
}

void StockEditor::keypadTyped(const QString &text)
{
    // text is the keypad's whole content with the new key already in it, not just that key.
    QLineEdit *target = activeField();
    const auto refuse = [this, target](const char *key) {
        showToast(l10n::tr(QString::fromLatin1(key)), {.context = this});
        // Puts the field's text back into the keypad, so the refused key is gone from both.
        m_keypadText->setText(target->text());
    };
    switch (m_active) {
    case Active::Price:
        if (text.size() > stock_rules::kPriceKeypadLength) {
            refuse("errorPriceLimit");
            return;
        }
        // Digits shift in from the right as hundredths.
        target->setText(getPriceInFormat(text).value_or(QString()));
        break;
    case Active::Quantity: {
        if (text.size() > stock_rules::kQuantityKeypadLength) {
            refuse("errorQuantityLimit");
            return;
        }
        // Read on each key, so a changed preference takes effect without a new editor. Whole
        // quantities go in as typed, others through the quantity format.
        const bool whole = m_state && m_state->prefs() && pref::kDisableQuantityDecimals.isOn(*m_state->prefs());
        target->setText(whole ? text : getQuantityInFormat(text).value_or(QString()));
        break;
    }
    case Active::Article:
        target->setText(text);
        // Price and quantity belonged to the former code and must not be stored under a new one.
        m_price->clear();
        m_qty->clear();
        break;
    }
    target->end(false);
    // The keypad takes over the formatted text, so its next key is added to what the field shows.
    m_keypadText->setText(target->text());
}

void StockEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

void StockEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Now in its sheet: the window's height is known.
    applySizes();
}

void StockEditor::applySizes()
{
    // Before the layout has run there may be no width, and without a window around it no height;
    // 600 and 800 stand in until showEvent() or resizeEvent() calls again.
    const double available = width() > 0 ? width() : 600;
    QWidget *top = window();
    const double screenHeight = top && top != this ? top->height() : 800;
    const bool maxSize = m_state && m_state->prefs() && pref::kMaxSizeKeyboard.isOn(*m_state->prefs());
    const stock_geometry::Sizes sizes
        = stock_geometry::sizes(available, screenHeight, AdaptiveLayoutRoute::isLarge(), 0, maxSize);
    m_articleFrame->setMaximumWidth(int(std::max(120.0, sizes.fieldWidth)));
    m_priceFrame->setMaximumWidth(int(std::max(120.0, sizes.fieldWidth)));
    // The quantity's width includes a touch button on either side, so both are taken off for the
    // input between them.
    m_quantityItem->input()->setFixedWidth(int(std::max(120.0, sizes.quantityWidth - 2 * kit::kMinTouch)));
    m_buttons->setFixedHeight(int(sizes.buttonHeight));
    m_buttons->setMaximumWidth(int(std::max(200.0, 2 * sizes.buttonWidth + 10)));
    // Kept between 0 and 900: a computed height of 1000 asks for no more than 900.
    setMinimumHeight(int(std::max(0.0, std::min(sizes.height, 900.0))));
    // The keys are made for one width; a new width makes new keys.
    if (m_keypad && std::abs(m_sizedFor.width() - sizes.keyWidth) < 1
        && std::abs(m_sizedFor.height() - sizes.keyHeight) < 1)
        return;
    // Remembers what the keys were made for. A key width going from 80.4 to 80.9 keeps the keypad,
    // from 80 to 81 makes a new one, so a resize that changes little does not throw the keys away.
    m_sizedFor = QSizeF(sizes.keyWidth, sizes.keyHeight);
    delete m_keypad;
    NumericKeyboard::Options keypad;
    keypad.keyWidth = std::max(60.0, sizes.keyWidth);
    keypad.keyHeight = sizes.keyHeight;
    // The text lives outside the keypad, so what was typed survives its replacement.
    keypad.controller = m_keypadText;
    keypad.onChange = [this](const QString &text) { keypadTyped(text); };
    keypad.onSubmit = [this](const QString &) { findOrAdd(); };
    keypad.showLetters = m_state && m_state->prefs() && pref::kLettersOnKeyboard.isOn(*m_state->prefs());
    m_keypad = new NumericKeyboard(std::move(keypad));
    m_keypad->setObjectName(QStringLiteral("stockKeypad"));
    // Four rows of whole keys: a short window scrolls the editor rather than squeeze them.
    m_keypad->setMinimumHeight(int(4 * (sizes.keyHeight + 5)));
    // The keys never take the focus: the field they type into keeps it.
    for (QWidget *key : m_keypad->findChildren<QWidget *>()) {
        key->setFocusPolicy(Qt::NoFocus);
        key->setFixedHeight(int(sizes.keyHeight));
    }
    m_keypadRow->addWidget(m_keypad, 0, Qt::AlignHCenter);
}

QCoro::Task<> StockEditor::loadCamera()
{
    const QPointer<StockEditor> self(this);
    // Three outcomes: a camera, no camera, or no answer. Only a definite answer touches the
    // button.
    std::optional<bool> camera;
    try {
        camera = co_await PosMwUtils::hasCamera();
    } catch (const std::exception &) {
        // Unknown: the button stays.
    }
    if (!self || !camera)
        co_return;
    m_scan->setVisible(*camera);
}

void StockEditor::openScanner()
{
    BarcodeScannerPage::Options scan;
    scan.formats = barcode::productFormats();
    scan.title = l10n::tr(stock_rules::titleKey(m_mode));
    // Without a camera function in the options the page keeps its own default source.
    if (m_options.camera)
        scan.source = m_options.camera();
    const QPointer<StockEditor> self(this);
    // The page holds this callback, so the editor is checked first. The code then goes the same
    // way as a typed one.
    scan.onScan = [self](const QString &code) {
        if (!self)
            return;
        self->m_article->setText(code);
        self->findOrAdd();
    };
    if (!BarcodeScannerPage::open(this, std::move(scan)))
        stop(l10n::tr(QStringLiteral("errorBarcode")));
}

bool StockEditor::loadedMatchesField() const
{
    if (!m_loaded)
        return false;
    // An empty field counts as a match, so a loaded article can still be stored after its code was
    // wiped; callers that want a code present test for that themselves.
    const QString text = m_article->text().trimmed();
    if (text.isEmpty() || (m_loaded->gtin && text == *m_loaded->gtin))
        return true;
    bool ok = false;
    // The article number is compared as a number, so "0012" matches 12, while the gtin above has
    // to match character by character.
    const qint64 number = text.toLongLong(&ok);
    return ok && m_loaded->articleId && number == *m_loaded->articleId;
}

void StockEditor::refreshConfirm()
{
    // Decides between two faces of the form: the article's name with a button that saves, or the
    // plain caption with one that confirms the code.
    const bool storing = m_loaded && !m_article->text().isEmpty() && loadedMatchesField();
    // The field is named after the article it holds; the caption stays while it holds none,
    // so the form does not jump.
    m_articleFrame->setLabel(storing ? m_loaded->name : l10n::tr(QStringLiteral("article")));
    m_confirm->setText(l10n::tr(storing ? QStringLiteral("saveQuantity") : QStringLiteral("confirm")));
    // Off during a look-up or a store, which is why both refresh after changing their flag.
    m_confirm->setEnabled(!m_saving && !m_looking);
}

void StockEditor::recompute()
{
    // An empty or unreadable quantity counts as 0 here, so the labels always have a value; whether
    // it may be stored is decided in findOrAdd().
    const double entry = stock_rules::readEntry(m_qty->text()).value_or(0);
    m_resulting = stock_rules::result(m_mode, m_current, entry);
    m_currentLabel->setText(l10n::tr(QStringLiteral("currentQuantity")) + QStringLiteral(": ") + quantityText(m_current));
    m_resultLabel->setText(l10n::tr(QStringLiteral("resultQuantity")) + QStringLiteral(": ") + quantityText(m_resulting));
}

void StockEditor::findOrAdd()
{
    // Enter, the keypad and the scanner get here without the confirm button, so its being disabled
    // is not enough.
    if (m_saving || m_looking)
        return;
    if (m_loaded && loadedMatchesField()) {
        const std::optional<double> entry = stock_rules::readEntry(m_qty->text());
        // Only a missing entry is stopped here. A result that is too large is left to save(),
        // which has its own message for it and tests again after merging.
        if (stock_rules::checkStore(m_mode, entry, m_resulting) == stock_rules::StoreCheck::NoEntry) {
            stop(l10n::tr(QStringLiteral("errorAmount")));
            return;
        }
        async::startDetached(save(), QStringLiteral("stock: save"));
        return;
    }
    const QString code = m_article->text().trimmed();
    // No code and no loaded article: there is nothing to look up or store.
    if (code.isEmpty())
        return;
    async::startDetached(lookUp(code), QStringLiteral("stock: look-up"));
}

void StockEditor::fill(const Article &article)
{
    m_loaded = article;
    m_price->setText(getDoubleInPriceFormat(article.price));
    // Only in Set mode does the quantity field show the stock itself; in the other modes an entry
    // made before the look-up stays.
    if (m_mode == stock_rules::Mode::Set)
        m_qty->setText(article.qty ? getDoubleInQuantityFormat(article.qty) : QString());
    // Setting the quantity above has already run recompute() with the former stock, so it has to
    // run again once m_current is right.
    m_current = article.qty.value_or(0);
    recompute();
    refreshConfirm();
    m_qty->setFocus();
}

QCoro::Task<> StockEditor::lookUp(QString code)
{
    const QPointer<StockEditor> self(this);
    // Set before the first await, so a second Enter meanwhile starts no other search.
    m_looking = true;
    // Dropped before the search: if it fails, the former article cannot be stored under the new
    // code.
    m_loaded.reset();
    refreshConfirm();
    std::optional<ArticleLookup::ForInput> found;
    std::optional<Article> weighed;
    std::optional<double> weighedQuantity;
    QString failure;
    try {
        found = co_await ArticleLookup::findForInput(code);
        // A code is read as a weight label only after the plain search found nothing, so an
        // article that has this very code wins.
        if (!found) {
            const bool extended = m_state && m_state->prefs() && pref::kExtendedBarcode27.value(*m_state->prefs());
            // The label yields an article number and an amount. The number finds the article, and
            // its unit of measure decides how the amount becomes a quantity.
            const std::optional<sale_rules::WeightBarcodeData> data = sale_rules::getDataFromBC(code, extended);
            if (data && sale_rules::isWeightPrefix(data->ai)) {
                weighed = co_await ArticleLookup::getByArticleId(data->plu);
                if (weighed)
                    weighedQuantity = sale_rules::weightQuantity(data->amount, weighed->uom);
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Cleared ahead of every way out below, so that each refreshConfirm() enables the button
    // again.
    m_looking = false;
    if (!failure.isEmpty()) {
        // A failed search is said, not taken for "no such article".
        refreshConfirm();
        stop(failure);
        Q_EMIT lookedUp(false);
        co_return;
    }
    if (found) {
        fill(found->article);
        Q_EMIT lookedUp(true);
        co_return;
    }
    // Both are needed: an article whose unit gives no quantity from the label is reported as not
    // found.
    if (weighed && weighedQuantity) {
        if (m_state)
            m_state->setCurrentItem(Item::fromArticle(*weighed, *weighedQuantity, weighed->price));
        // Has to precede the change of the field, whose signal runs refreshConfirm() against
        // m_loaded.
        m_loaded = weighed;
        // The label's code is neither the gtin nor the number of the article. With the number in
        // the field loadedMatchesField() holds, and the next confirm stores instead of searching
        // again.
        m_article->setText(QString::number(*weighed->articleId));
        // A price typed beforehand is kept here, while fill() overwrites it.
        if (m_price->text().isEmpty())
            m_price->setText(getDoubleInPriceFormat(weighed->price));
        // The weighed quantity is the entry in every mode, unlike in fill().
        m_qty->setText(getDoubleInQuantityFormat(*weighedQuantity));
        m_current = weighed->qty.value_or(0);
        recompute();
        refreshConfirm();
        Q_EMIT lookedUp(true);
        co_return;
    }
    refreshConfirm();
    showToast(l10n::tr(QStringLiteral("articleNotExist")), {.context = this});
    // Back to the code with the cursor at its end, ready to be corrected.
    m_article->setFocus();
    m_article->end(false);
    Q_EMIT lookedUp(false);
}

QCoro::Task<> StockEditor::save()
{
    const QPointer<StockEditor> self(this);
    if (!m_loaded) {
        showToast(l10n::tr(QStringLiteral("articleNotExist")), {.context = this});
        co_return;
    }
    // A price is required, since it is sent together with the quantity.
    const std::optional<double> price = stock_rules::readEntry(m_price->text());
    if (!price) {
        stop(l10n::tr(QStringLiteral("errorPrice")));
        co_return;
    }
    const double entry = stock_rules::readEntry(m_qty->text()).value_or(0);
    // Tests the result on screen first, which spares a request when it is already too large.
    if (stock_rules::checkStore(m_mode, entry, m_resulting) == stock_rules::StoreCheck::TooLarge) {
        stop(l10n::tr(QStringLiteral("errorQuantity")));
        co_return;
    }
    // From here to the end of the request findOrAdd() does nothing; each way out with the editor
    // alive has to clear the flag.
    m_saving = true;
    refreshConfirm();
    // A copy, because cancel works during the awaits and clearForm() then empties m_loaded.
    const Article shown = *m_loaded;
    QString failure;
    std::optional<Article> answer;
    double qty = m_resulting;
    try {
        // The stock as it is now: a sale or another till may have moved it since the look-up.
        const std::optional<Article> now = co_await PosMwUtils::getArticleByUuid(shown.uuid);
        if (!self)
            co_return;
        // If the article is not returned, the stock from the look-up stands in and the merge sees
        // no change.
        const double nowQty = now ? now->qty.value_or(0) : m_current;
        // Takes the stock that was shown, the stock of now and the entry, and gives the quantity
        // to store and whether the user must be asked first.
        const stock_rules::Merge merged = stock_rules::merge(m_mode, m_current, nowQty, entry);
        qty = merged.qty;
        bool go = true;
        if (merged.ask) {
            YesNoDialog::Options ask;
            ask.text = l10n::tr(QStringLiteral("stockChangedMeanwhile"),
                                {{QStringLiteral("p"), shown.name},
                                 {QStringLiteral("p1"), getDoubleInQuantityFormat(nowQty)},
                                 {QStringLiteral("p2"), getDoubleInQuantityFormat(qty)}});
            auto *dialog = new YesNoDialog(std::move(ask));
            const int answer = co_await kit::openDialog(this, dialog);
            if (!self)
                co_return;
            go = answer == QDialog::Accepted;
        }
        // Tested again because the merged quantity can differ from the one tested above.
        if (go && stock_rules::checkStore(m_mode, entry, qty) == stock_rules::StoreCheck::TooLarge) {
            go = false;
            failure = l10n::tr(QStringLiteral("errorQuantity"));
        }
        if (go) {
            // Built on the article as just read, so other fields changed since the look-up are not
            // sent back with old values.
            const Article base = now ? *now : shown;
            const Article copy = base.copyWith(*price, qty);
            // Names the two fields that this update is about.
            QStringList items{QStringLiteral("price"), QStringLiteral("qty")};
            answer = co_await PosMwUtils::addArticle(copy, true, std::move(items));
        } else if (failure.isEmpty()) {
            // Not confirmed: the article is shown again with the stock it has now.
            m_saving = false;
            if (now)
                fill(*now);
            co_return;
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_saving = false;
    // No answer after a refused quantity or an exception, and failure then holds the text. The
    // fields stay filled for another try.
    if (!answer) {
        refreshConfirm();
        stop(failure);
        co_return;
    }
    showToast(l10n::tr(QStringLiteral("articleChanged")), {.context = this, .type = ToastType::Success});
    // The log gets the article as it was shown before the change, together with the quantity
    // stored.
    PosMwUtils::postLogMessage(QStringLiteral("Info"), stock_rules::logLine(shown, qty));
    if (m_state)
        m_state->updateClients();
    // Empties the form before stored() is emitted, so a listener finds it ready for the next
    // article.
    clearForm();
    Q_EMIT stored(qty);
}

void StockEditor::stop(const QString &message)
{
    // Comes before the alert, which runs detached: the caller goes on at once and does not wait
    // for it to be closed.
    Q_EMIT stopped(message);
    AlertOptions options;
    options.context = this;
    options.title = l10n::tr(QStringLiteral("error"));
    async::startDetached(showAlertDialog(message, std::move(options)), QStringLiteral("stock: alert"));
}

void StockEditor::clearForm()
{
    m_article->clear();
    m_price->clear();
    m_qty->clear();
    // Takes back the current item that a weighed look-up may have set on the shared state.
    if (m_state)
        m_state->clearCurrentItem();
    m_loaded.reset();
    // Has to be zero before recompute(), or the labels would keep the stock of the former article.
    m_current = 0;
    recompute();
    refreshConfirm();
    // The next code can be scanned or typed at once.
    m_article->setFocus();
}
