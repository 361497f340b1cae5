#include "ui/widgets/settings/invoice_types_form.h"

#include "core/localization/localization.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/settings_choices.h"
#include "core/services/data_service.h"

#include <QCheckBox>

#include <stdexcept>

namespace {

// The stored codes as the bill reads them; a list edited by hand into something unreadable
// reads as every type, so the form can write a sound one.
QList<int> readAllowed(const DataService &data, bool invoiceTypes)
{
    try {
        return invoiceTypes ? data.getAllowedInvoiceTypes(false) : data.getAllowedTransactionTypes(false);
    } catch (const std::invalid_argument &) {
        QList<int> all;
        if (invoiceTypes) {
            for (InvoiceType type : allInvoiceTypes())
                all.append(getInt(type));
        } else {
            for (TransactionType type : allTransactionTypes())
                all.append(getInt(type));
        }
        return all;
    }
}

} // namespace

template<typename E>
void InvoiceTypesForm::tick(const pref::CodeList<E> &key, const QList<int> &shown, int code,
                            bool on, E fallback)
{
    QList<E> members;
    for (int stored : settings_choices::tickAllowed(shown, code, on, getInt(fallback)))
        if (const std::optional<E> member = pref::fromFiscalCode<E>(stored))
            members.append(*member);
    Preferences *prefs = state()->prefs();
    if (!prefs || !key.setMembers(*prefs, members))
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
    refresh();
}

InvoiceTypesForm::InvoiceTypesForm(DataService *data, QWidget *parent) : RowsPage(data, parent)
{
    build();
}

void InvoiceTypesForm::buildRows(SettingsRows &rows)
{
    rows.addHeading(QStringLiteral("invoiceTypesTitle"));
    rows.addHeading(QStringLiteral("invoiceTypesActive"));
    const QList<int> invoiceTypes = readAllowed(*state(), true);
    const QList<int> transactionTypes = readAllowed(*state(), false);

    auto addBox = [this, &rows](const QString &name, const QString &label, bool checked,
                                std::function<void(bool)> onTick) {
        auto *box = new QCheckBox(l10n::tr(label));
        box->setObjectName(name);
        box->setChecked(checked);
        box->setMinimumHeight(44);
        rows.addWidget(box);
        connect(box, &QCheckBox::clicked, this, std::move(onTick));
    };
    for (InvoiceType type : allInvoiceTypes()) {
        const int code = getInt(type);
        addBox(QStringLiteral("invoiceType_%1").arg(code), toShortStringLast(type),
               invoiceTypes.contains(code), [this, invoiceTypes, code](bool on) {
                   tick(pref::kAllowedInvoiceTypes, invoiceTypes, code, on, InvoiceType::Normal);
               });
    }
    rows.addSpacing(20);
    for (TransactionType type : allTransactionTypes()) {
        const int code = getInt(type);
        addBox(QStringLiteral("transactionType_%1").arg(code), toShortStringLast(type),
               transactionTypes.contains(code), [this, transactionTypes, code](bool on) {
                   tick(pref::kAllowedTransactionTypes, transactionTypes, code, on,
                        TransactionType::Sale);
               });
    }
    rows.addSpacing(20);
    rows.addNote(QStringLiteral("invoiceTypesActiveDesc"));
}
