/*
 * Shows the VAT categories as switches and, under the one that is on, a drop-down of exemption
 * reasons fetched from the middleware. The rows are built from m_category, m_reason and m_reasons,
 * so a handler writes the preference first, then the member, and calls refresh() last. Choosing
 * another category drops the old reason and starts a new fetch, and a generation counter lets only
 * the latest fetch fill the list.
 */
#include "ui/widgets/settings/e_invoice_tax_list.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_e_documents.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/tax_defaults.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/select_field.h"

#include <QPointer>

EInvoiceTaxList::EInvoiceTaxList(DataService *data, QWidget *parent) : RowsPage(data, parent)
{
    // Read before build(), because the rows take their state from these members; without a data
    // service or preferences both stay empty.
    if (Preferences *prefs = data ? data->prefs() : nullptr) {
        m_category = pref::kDefaultEInvoiceTax.get(*prefs).value_or(QString());
        m_reason = pref::kDefaultEInvoiceTaxReason.get(*prefs).value_or(QString());
    }
    build();
    // Only the chosen key is stored, not the list of reasons, so the list for a stored category is
    // fetched again here.
    if (!m_category.isEmpty() && allowed())
        async::startDetached(loadReasons(m_category), QStringLiteral("e-invoice VAT reasons"));
}

std::optional<std::pair<QString, QString>> EInvoiceTaxList::requiredRight() const
{
    return std::pair(QStringLiteral("settings"), QStringLiteral("eInvoice"));
}

QCoro::Task<> EInvoiceTaxList::loadReasons(QString code)
{
    QPointer<EInvoiceTaxList> self(this);
    const int generation = ++m_generation;
    PosMwUtils::OrError<QList<VatExemptionReason>> reply = co_await PosMwUtils::getVatExemptionReason(code);
    // The page may be gone, or another category chosen, by the time the answer comes. Choosing A
    // and then B gives the fetches numbers 1 and 2; A's late answer finds 1 != 2 and is dropped.
    if (!self || generation != m_generation)
        co_return;
    const auto *reasons = std::get_if<QList<VatExemptionReason>>(&reply);
    // A failed read leaves an empty list, which hides the drop-down; the stored reason is not
    // touched.
    m_reasons = reasons ? *reasons : QList<VatExemptionReason>{};
    refresh();
    Q_EMIT reasonsLoaded();
}

void EInvoiceTaxList::choose(const QString &code)
{
    if (code == m_category) {
        refresh(); // the default stays on
        return;
    }
    Preferences *prefs = state()->prefs();
    // The members change only after the write succeeded, so after a failure refresh() puts the old
    // switch back on.
    if (!prefs || !pref::kDefaultEInvoiceTax.set(*prefs, code)) {
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
        refresh();
        return;
    }
    // A reason belongs to its category and goes with it. The list is emptied before refresh() so
    // that the new category does not offer the old one's reasons while the fetch runs.
    pref::kDefaultEInvoiceTaxReason.remove(*prefs);
    m_category = code;
    m_reason.clear();
    m_reasons.clear();
    refresh();
    async::startDetached(loadReasons(code), QStringLiteral("e-invoice VAT reasons"));
}

void EInvoiceTaxList::pickReason(const QString &key)
{
    Preferences *prefs = state()->prefs();
    if (!prefs || !pref::kDefaultEInvoiceTaxReason.set(*prefs, key))
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
    else
        m_reason = key;
    refresh();
}

void EInvoiceTaxList::buildRows(SettingsRows &rows)
{
    rows.addHeading(QStringLiteral("eInvoiceVatGroups"));
    for (const QString &code : tax_defaults::eInvoiceCategories()) {
        rows.addSwitchText(QStringLiteral("eInvoiceTax_") + code, tax_defaults::eInvoiceCategoryText(code),
                           code == m_category, [this, code](bool on) {
                               if (on)
                                   choose(code);
                               else
                                   refresh();
                           });
        if (code != m_category || m_reasons.isEmpty())
            continue;
        SelectField::Options options;
        for (const VatExemptionReason &reason : m_reasons) {
            const QString text = reason.text.value_or(QString());
            // A reason with key "K1" and text "Export" reads "K1 - Export"; without a text the key
            // stands alone.
            options.items.append({reason.key, text.isEmpty() ? reason.key : reason.key + QStringLiteral(" - ") + text});
        }
        // The handler keeps its own copy, because the index refers to the list this drop-down was
        // built from and a later load may replace m_reasons.
        const QList<VatExemptionReason> reasons = m_reasons;
        options.onSelect = [this, reasons](int index) {
            if (index >= 0 && index < reasons.size())
                pickReason(reasons.at(index).key);
        };
        if (!m_reason.isEmpty())
            options.selected = m_reason;
        options.title = l10n::tr(QStringLiteral("eInvoiceReasonTitle"));
        options.addLabel = l10n::tr(QStringLiteral("eInvoiceReasonAd"));
        options.editLabel = l10n::tr(QStringLiteral("eInvoiceReasonEdit"));
        auto *select = new SelectField(std::move(options));
        select->setObjectName(QStringLiteral("eInvoiceTaxReason"));
        rows.addWidget(select);
    }
}
