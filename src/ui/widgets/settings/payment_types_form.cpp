/*
 * Edits the register's payment preferences and stores a tap as soon as it is made. The constructor
 * reads the allowed codes and the default code into m_choice, and buildRows ticks the boxes from
 * that copy. A click asks settings_choices for the resulting choice and hands it to store, which
 * writes the parts that differ and then refreshes the page. The banknote switch has no copy in the
 * form and is read from the preferences when the rows are built.
 */
#include "ui/widgets/settings/payment_types_form.h"

#include "core/localization/localization.h"
#include "core/prefs/preference_keys.h"
#include "core/services/article_sale.h"
#include "core/services/data_service.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Codes that match no PaymentType are left out, so the list can come back shorter than the one
// given.
QList<PaymentType> fromCodes(const QList<int> &codes)
{
    QList<PaymentType> out;
    for (int code : codes)
        if (const std::optional<PaymentType> type = pref::fromFiscalCode<PaymentType>(code))
            out.append(*type);
    return out;
}

} // namespace

PaymentTypesForm::PaymentTypesForm(DataService *data, QWidget *parent) : RowsPage(data, parent)
{
    if (Preferences *prefs = data ? data->prefs() : nullptr) {
        // m_choice has to be filled before build(), because buildRows ticks the boxes from it.
        for (PaymentType type : pref::allowedPaymentTypes(*prefs, data->deviceSettings()))
            m_choice.active.append(getInt(type));
        m_choice.defaultCode = int(pref::kDefaultPaymentType.value(*prefs));
    }
    build();
}

void PaymentTypesForm::store(settings_choices::PaymentChoice choice)
{
    Preferences *prefs = state()->prefs();
    if (!prefs)
        return;
    bool kept = true;
    if (choice.active != m_choice.active)
        kept = pref::kAllowedPaymentTypes.setMembers(*prefs, fromCodes(choice.active)) && kept;
    // The setter stands before "&& kept" so that it runs even when the write above failed; the
    // other way round one failure would skip the next write.
    if (choice.defaultCode != m_choice.defaultCode)
        kept = pref::kDefaultPaymentType.set(*prefs, choice.defaultCode) && kept;
    if (!kept)
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
    m_choice = std::move(choice);
    refresh();
}

void PaymentTypesForm::buildRows(SettingsRows &rows)
{
    Preferences *prefs = state()->prefs();
    rows.addHeading(QStringLiteral("paymentTypesTitle"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(l10n::tr(QStringLiteral("paymentTypesActive"))), 0, 0);
    grid->addWidget(new QLabel(l10n::tr(QStringLiteral("paymentTypesDefault"))), 0, 1);
    // Row 0 holds the captions. The counter moves on only after a row was added, so a type without
    // data leaves no gap.
    int line = 1;
    for (PaymentType type : allPaymentTypes()) {
        const std::optional<article_sale::PaymentTypeRow> data = article_sale::getDataByType(*state(), type);
        if (!data)
            continue;
        const int code = getInt(type);
        auto *active = new QCheckBox;
        active->setObjectName(QStringLiteral("paymentActive_%1").arg(code));
        active->setChecked(m_choice.active.contains(code));
        // The default type cannot be switched off here: with default code 3 the box
        // "paymentActive_3" does not react until another type is the default.
        active->setEnabled(code != m_choice.defaultCode);
        active->setMinimumHeight(44);
        auto *isDefault = new QCheckBox;
        isDefault->setObjectName(QStringLiteral("paymentDefault_%1").arg(code));
        isDefault->setChecked(code == m_choice.defaultCode);
        isDefault->setMinimumHeight(44);
        auto *label = new QLabel(l10n::tr(data->label));
        label->setWordWrap(true);
        grid->addWidget(active, line, 0);
        grid->addWidget(isDefault, line, 1);
        grid->addWidget(label, line, 2);
        connect(active, &QCheckBox::clicked, this, [this, code](bool on) {
            store(settings_choices::tickActive(m_choice, code, on));
        });
        connect(isDefault, &QCheckBox::clicked, this, [this, code](bool on) {
            store(settings_choices::tickDefault(m_choice, code, on));
        });
        ++line;
    }
    grid->setColumnStretch(2, 1);
    auto *holder = new QWidget;
    holder->setLayout(grid);
    rows.addWidget(holder);
    rows.addNote(QStringLiteral("paymentTypesActiveDesc"));
    rows.addNote(QStringLiteral("paymentTypesDefaultDesc"));
    const bool denominations = prefs && pref::kDenominationsPaymentInput.value(*prefs);
    rows.addSwitch(QStringLiteral("denominationsPaymentInput"), denominations, [this](bool on) {
        // Inside this condition store is the preferences pointer and hides the method of the same
        // name.
        if (Preferences *store = state()->prefs(); store && !pref::kDenominationsPaymentInput.set(*store, on))
            settings_rows::toast(QStringLiteral("preferenceNotSaved"));
        refresh();
    });
}
