/*
 * Edits the seller's company data in eight text fields and saves it through the middleware.
 * Loading combines the stored settings with the certificate and, when needed, a company register
 * search into one proposal, which becomes m_loaded and fills the fields. A register search started
 * by the user writes over the fields but leaves m_loaded alone, so reset still goes back to the
 * loaded values. Saving runs the checks first, then waits for the middleware, and closes the page
 * only on success. Because the form can be destroyed during a wait, the code looks at a QPointer
 * to itself before touching members again.
 */
#include "ui/widgets/settings/company_form.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/clients/companies_search.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/settings_field.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

CompanyForm::CompanyForm(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    form.add(settings_rows::heading(l10n::tr(QStringLiteral("company")), this));
    SettingsField *name = addField(m_name, "companyName", "companyName", "edit_note");
    form.add(name);
    SettingsField *taxId = addField(m_taxId, "companyTaxId", "pib", "receipt");
    auto *search = new KitButton(l10n::tr(QStringLiteral("search")), this);
    search->setObjectName(QStringLiteral("companySearch"));
    search->setKind(KitButton::Kind::Outlined);
    search->setMinimumHeight(44);
    connect(search, &QPushButton::clicked, this, &CompanyForm::openSearch);
    form.row({taxId, search}, 0);
    SettingsField *registration = addField(m_registrationId, "companyRegistrationId", "identificationNumber", "code");
    form.add(registration);
    form.add(addField(m_street, "companyStreet", "street", "text_fields"));
    form.add(addField(m_city, "companyCity", "city", "text_fields"));
    SettingsField *email = addField(m_email, "companyEmail", "email", "email");
    form.add(email);
    form.add(addField(m_phone, "companyPhone", "phone", "smartphone"));
    form.add(addField(m_bankAccount, "companyBankAccount", "eInvoiceBankAcc", "payments"));
    m_checked = {{QStringLiteral("name"), name},
                 {QStringLiteral("taxId"), taxId},
                 {QStringLiteral("registrationId"), registration},
                 {QStringLiteral("email"), email}};
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("company data save")); },
                             [this] { settings_rows::closeOwnPage(this); },
                             QStringLiteral("companyConfirm"), QStringLiteral("companyCancel"));
    connect(this, &SettingsPage::applyingChanged, this, &CompanyForm::setBusy);
    async::startDetached(load(), QStringLiteral("company data load"));
}

// Creates the line edit, stores it in the member passed as edit, and wraps it in a labelled frame.
// The object name and the translation key are separate arguments because they differ for some
// fields, such as "companyTaxId" and "pib".
SettingsField *CompanyForm::addField(QLineEdit *&edit, const char *name, const char *label, const char *icon)
{
    edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    SettingsField::Options options;
    options.label = l10n::tr(QLatin1String(label));
    options.prefixIcon = QLatin1String(icon);
    // edit is a reference to the member itself and was assigned above, so these comparisons tell
    // which field is being built. Members not built yet are still null and cannot match.
    if (edit == m_registrationId || edit == m_bankAccount)
        options.keyboardType = Qt::ImhDigitsOnly;
    else if (edit == m_email)
        options.keyboardType = Qt::ImhEmailCharactersOnly;
    return new SettingsField(edit, std::move(options), this);
}

std::optional<std::pair<QString, QString>> CompanyForm::requiredRight() const
{
    return std::pair(QStringLiteral("settings"), QStringLiteral("eInvoice"));
}

// The steps depend on each other: the certificate reply supplies the tax number for the register
// search, and both results go into the proposal. A failed certificate request does not stop the
// load; the certificate just stays empty.
QCoro::Task<> CompanyForm::load()
{
    QPointer<CompanyForm> self(this);
    // Without the right the seller's data is neither read nor shown.
    if (!allowed()) {
        setEnabled(false);
        // Queued because the constructor starts load, and this path has no wait in it: a direct
        // emit would fire before the creator of the form could connect to the signal.
        QMetaObject::invokeMethod(this, &CompanyForm::loaded, Qt::QueuedConnection);
        co_return;
    }
    const company_data::Fields stored = company_data::stored(state() ? state()->deviceSettings() : std::nullopt);
    std::optional<Json> certificate;
    PosMwUtils::OrError<Json> reply = co_await PosMwUtils::getCertificate();
    if (!self)
        co_return;
    if (Json *answer = std::get_if<Json>(&reply))
        certificate = std::move(*answer);
    std::optional<CompanySearch> hit;
    // The second request is made only if the stored data calls for it; otherwise hit stays empty
    // and the proposal rests on the stored values and the certificate.
    if (company_data::needsRegisterSearch(stored)) {
        CompanySearch query;
        query.taxId = company_data::certificateTaxId(certificate);
        const std::optional<QList<CompanySearch>> hits = co_await PosMwUtils::findCompany(std::move(query));
        if (!self)
            co_return;
        hit = company_data::onlyHit(hits);
    }
    // The proposal is kept as the loaded state before reset copies it into the fields, so a later
    // reset shows the proposed values again without another request.
    m_loaded = company_data::propose(stored, certificate, hit);
    reset();
    Q_EMIT loaded();
}

void CompanyForm::reset()
{
    setFields(m_loaded);
}

company_data::Fields CompanyForm::fields() const
{
    company_data::Fields f;
    f.name = m_name->text();
    f.taxId = m_taxId->text();
    f.registrationId = m_registrationId->text();
    f.street = m_street->text();
    f.city = m_city->text();
    f.email = m_email->text();
    f.phone = m_phone->text();
    f.bankAccount = m_bankAccount->text();
    return f;
}

void CompanyForm::setFields(const company_data::Fields &f)
{
    m_name->setText(f.name);
    m_taxId->setText(f.taxId);
    m_registrationId->setText(f.registrationId);
    m_street->setText(f.street);
    m_city->setText(f.city);
    m_email->setText(f.email);
    m_phone->setText(f.phone);
    m_bankAccount->setText(f.bankAccount);
}

// Starts from what the fields hold now, not from m_loaded, so the merge sees edits that are not
// saved yet.
void CompanyForm::takeCompany(const CompanySearch &company)
{
    setFields(company_data::takeOverCompany(fields(), company));
}

void CompanyForm::openSearch()
{
    CompaniesSearch::Options options;
    const QPointer<CompanyForm> self(this);
    // The callback can run after the form is gone, hence the guarded pointer. The search layer is
    // found from the widget passed in and is dismissed in either case.
    options.onSelected = [self](const CompanySearch &company, QWidget *context) {
        if (self)
            self->takeCompany(company);
        if (ModalLayer *layer = ModalLayer::enclosing(context))
            layer->dismiss();
    };
    options.showAdd = true;
    CompaniesSearch::open(this, state(), std::move(options));
}

void CompanyForm::setBusy(bool busy)
{
    m_actions->confirmButton()->setEnabled(!busy);
}

// Returns true only after a confirmed save. The typed values are copied once at the start, so the
// checks, the request and m_loaded all use the same snapshot even if a field changes during the
// wait.
QCoro::Task<bool> CompanyForm::save()
{
    QPointer<CompanyForm> self(this);
    const company_data::Fields typed = fields();
    const QList<std::pair<QString, QString>> failed = company_data::check(typed);
    for (const auto &[name, frame] : m_checked) {
        // Stays empty for a field that passed, so setting it also removes the message left by an
        // earlier attempt.
        QString error;
        for (const auto &[field, key] : failed) {
            if (field != name)
                continue;
            // The text for a required field has a placeholder p, filled with the field's own
            // label; other error texts are used as they are.
            error = key == u"requiredField"
                        ? l10n::tr(key, {{QStringLiteral("p"), frame->frame()->label()}})
                        : l10n::tr(key);
        }
        frame->frame()->setErrorText(error);
    }
    if (!failed.isEmpty())
        co_return false;
    // A name of blanks passes the field's check but is no name.
    if (typed.name.trimmed().isEmpty()) {
        settings_rows::alertError(QStringLiteral("clientRequiredFields"));
        co_return false;
    }
    // Awaited: the local copy changes only once the middleware kept the values, and a
    // refusal leaves the form open with what was typed.
    Json partial = company_data::saveMap(typed);
    const MwResult<bool> result = co_await state()->saveDeviceSettings(std::move(partial));
    // With the form gone there is nothing to update or close, but the caller still learns how the
    // request ended.
    if (!self)
        co_return result.ok();
    if (!result.ok()) {
        settings_rows::alertError(QStringLiteral("companySaveFailed"), result.error().message);
        co_return false;
    }
    state()->updateClients();
    m_loaded = typed;
    settings_rows::closeOwnPage(this);
    co_return true;
}
