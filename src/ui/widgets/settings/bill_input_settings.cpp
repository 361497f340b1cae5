/*
 * Builds a page of settings rows bound to stored preferences and writes a row's new value as soon
 * as it changes. buildRows reads the current values while making the rows; the callbacks get the
 * store again through state(), hand the result of the write to kept and then call refresh. The
 * amount row works differently: its text is read only when its button is clicked, and
 * confirmAmount parses and stores it. Some rows also reach past the preferences into DataService
 * or the open bill, so the order inside their callbacks matters.
 */
#include "ui/widgets/settings/bill_input_settings.h"

#include "core/localization/localization.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Takes the result of a write and speaks up only on failure. It returns nothing, so a caller goes
// on to its next step and its refresh either way.
void kept(bool stored)
{
    if (!stored)
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
}

} // namespace

InvoiceInputSettings::InvoiceInputSettings(DataService *data, QWidget *parent) : RowsPage(data, parent)
{
    // Called from this constructor and not left to the base one: while RowsPage is being
    // constructed, a virtual call would not reach the overrides of this class.
    build();
}

std::optional<std::pair<QString, QString>> InvoiceInputSettings::requiredRight() const
{
    return std::pair{QStringLiteral("settings"), QStringLiteral("generalSettings")};
}

void InvoiceInputSettings::buildRows(SettingsRows &rows)
{
    DataService *data = state();
    Preferences *prefs = data->prefs();
    // Without a preference store the page gets no rows at all.
    if (!prefs)
        return;
    // A switch row over one preference, shown on as its own row reads it.
    auto addSwitch = [&](const QString &title, const pref::Switch &key, bool shownOn) {
        // key is captured by value because this callback outlives the addSwitch call; the [&]
        // captures of the outer lambda are used only while buildRows runs.
        rows.addSwitch(title, shownOn, [this, key](bool on) {
            if (Preferences *store = state()->prefs())
                kept(key.set(*store, on));
            refresh();
        });
    };
    auto enabled = [&](const pref::Switch &key) { return key.isEnabled(*prefs); };

    addSwitch(QStringLiteral("longPressPrint"), pref::kLongPressPrint, enabled(pref::kLongPressPrint));
    addSwitch(QStringLiteral("showArticleErrorDialog"), pref::kShowArticleErrorDialog,
              enabled(pref::kShowArticleErrorDialog));
    addSwitch(QStringLiteral("maxSizeKeyboard"), pref::kMaxSizeKeyboard, enabled(pref::kMaxSizeKeyboard));
    rows.addChoice(QStringLiteral("selectBillInputType"), {QStringLiteral("standard"), QStringLiteral("legacy")},
                   QStringLiteral("billInputType_"), pref::kBillInputType.value(*prefs),
                   [this](const QString &value) {
                       if (Preferences *store = state()->prefs())
                           kept(pref::kBillInputType.set(*store, value));
                       refresh();
                   });
    addSwitch(QStringLiteral("lettersOnKeyboard"), pref::kLettersOnKeyboard, enabled(pref::kLettersOnKeyboard));
    // Read with isOn and not through the enabled helper. These are two separate readings of a
    // switch, so a row should keep the one it uses.
    addSwitch(QStringLiteral("paymentTypeShortcuts"), pref::kPaymentTypeShortcuts,
              pref::kPaymentTypeShortcuts.isOn(*prefs));
    addSwitch(QStringLiteral("disableQuantityDecimals"), pref::kDisableQuantityDecimals,
              enabled(pref::kDisableQuantityDecimals));
    // The shown state comes from DataService, not from the preference, so the callback has to
    // update both.
    rows.addSwitch(QStringLiteral("reverseReceiptItems"), data->reverseReceiptItems(), [this](bool on) {
        if (Preferences *store = state()->prefs())
            kept(pref::kReverseReceiptItems.set(*store, on));
        // Runs even when the store is absent or the write failed: the running register follows the
        // switch, and a failed write only adds the toast.
        state()->setReverseReceiptItems(on);
        refresh();
    });
    addSwitch(QStringLiteral("groupArticlesOnInvoice"), pref::kGroupArticlesOnInvoice,
              enabled(pref::kGroupArticlesOnInvoice));
    // Turning this off with items on the bill also calls calculateDiscount(0), after the
    // preference is written. Turning it on, or turning it off with an empty bill, changes the
    // preference alone.
    rows.addSwitch(QStringLiteral("itemDiscountEnabled"), enabled(pref::kDiscountOnItemAllowed), [this](bool on) {
        if (Preferences *store = state()->prefs())
            kept(pref::kDiscountOnItemAllowed.set(*store, on));
        // The bill's discounted lines go back to their plain totals through the bill's own
        // edit, so its sums, a single payment and every view follow.
        if (!on && !state()->currentInvoice().items.isEmpty())
            state()->calculateDiscount(0);
        refresh();
    });
    addSwitch(QStringLiteral("vatChangeOnInvoiceAllowed"), pref::kVatChangeOnInvoiceAllowed,
              enabled(pref::kVatChangeOnInvoiceAllowed));
    addSwitch(QStringLiteral("refundCopyPaymentType"), pref::kRefundCopyPaymentType,
              enabled(pref::kRefundCopyPaymentType));
    addSwitch(QStringLiteral("inventoryCheck"), pref::kInventoryCheck, enabled(pref::kInventoryCheck));
    if (!DataService::isCloud())
        addSwitch(QStringLiteral("openDrawer"), pref::kOpenDrawer, enabled(pref::kOpenDrawer));
    // DataService does the storing here and its setter returns the result, so the callback needs
    // no store of its own.
    rows.addSwitch(QStringLiteral("extendedBarcode27"), data->isExtendedBarcode27(), [this](bool on) {
        kept(state()->setExtendedBarcode27(on));
        refresh();
    });
    addSwitch(QStringLiteral("showExternalAppLauncher"), pref::kShowExternalAppLauncher,
              pref::kShowExternalAppLauncher.isOn(*prefs));

    // The highest bill total, typed as an amount in the price format.
    rows.addHeading(QStringLiteral("maxInvoiceAmount"));
    auto *amountRow = new QWidget;
    auto *layout = new QHBoxLayout(amountRow);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit(amountRow);
    field->setObjectName(QStringLiteral("maxInvoiceAmountField"));
    field->setPlaceholderText(l10n::tr(QStringLiteral("maxInvoiceAmount")));
    field->setMinimumHeight(44);
    // The hint only suggests a keyboard layout and rejects nothing; typed text is the business of
    // the formatter attached below.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Filled before the formatter is attached, so the stored amount goes in exactly as
    // getDoubleInPriceFormat wrote it.
    field->setText(getDoubleInPriceFormat(data->getMaxInvoiceAmount()));
    attachInputFormatters(field, {std::make_shared<DecimalTextInputFormatter>(2)});
    auto *confirm = new KitButton(l10n::tr(QStringLiteral("confirm")), amountRow);
    confirm->setObjectName(QStringLiteral("maxInvoiceAmountConfirm"));
    layout->addWidget(field, 1);
    layout->addWidget(confirm);
    rows.addWidget(amountRow);
    // The raw field pointer holds because field and button are both children of amountRow and go
    // away with it.
    connect(confirm, &QPushButton::clicked, this, [this, field] { confirmAmount(field->text()); });
}

// Reads the text back into a number. If that gives none, or there is no store, it leaves without a
// write, a toast or a refresh, so the field keeps what it shows.
void InvoiceInputSettings::confirmAmount(const QString &shown)
{
    const std::optional<double> amount = readShownNumber(shown);
    Preferences *prefs = state()->prefs();
    if (!amount || !prefs)
        return; // nothing typed: the stored amount stays
    kept(pref::kMaxInvoiceAmount.set(*prefs, *amount));
    refresh();
}
