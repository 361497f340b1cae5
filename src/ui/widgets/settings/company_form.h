// The seller's company data that the middleware puts on e-invoices and e-despatch advices.
// Empty stored values are proposed from the register's certificate and, while the
// registration number is not stored, from the company register. The save is awaited: a
// refusal is shown and the form keeps what was typed; only a confirmed save changes the
// local copy and closes the form.
#pragma once

#include "core/rules/company_data.h"
#include "ui/widgets/settings/settings_page.h"

#include <QList>

class ActionButtons;
class QLineEdit;
class SettingsField;

class CompanyForm : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: the fields "companyName", "companyTaxId", "companyRegistrationId",
    // "companyStreet", "companyCity", "companyEmail", "companyPhone", "companyBankAccount";
    // "companySearch", "companyConfirm", "companyCancel". Loads at once.
    explicit CompanyForm(DataService *data, QWidget *parent = nullptr);

    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<> load() override;
    void reset() override;

    company_data::Fields fields() const;
    void setFields(const company_data::Fields &fields);
    // Fills the fields from a register hit (the search button's pick).
    void takeCompany(const CompanySearch &company);
    void openSearch();

Q_SIGNALS:
    // The fields show what load read and proposed.
    void loaded();

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override { return std::nullopt; }

private:
    SettingsField *addField(QLineEdit *&edit, const char *name, const char *label, const char *icon);
    void setBusy(bool busy);

    QLineEdit *m_name = nullptr;
    QLineEdit *m_taxId = nullptr;
    QLineEdit *m_registrationId = nullptr;
    QLineEdit *m_street = nullptr;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_bankAccount = nullptr;
    // Field -> its frame, by the names company_data::check uses.
    QList<std::pair<QString, SettingsField *>> m_checked;
    ActionButtons *m_actions = nullptr;
    company_data::Fields m_loaded;
};
