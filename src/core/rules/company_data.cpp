/*
 * Fills the seller's form from the stored settings and completes its gaps from other sources. The
 * usual path starts with stored; needsRegisterSearch tells whether the register is worth asking,
 * certificateTaxId supplies a tax id, and onlyHit reduces the answer to one company or none.
 * propose joins all of these, check tests the form and saveMap builds what is sent. Each step
 * returns a new value and changes nothing it was given.
 */
#include "core/rules/company_data.h"

#include "core/prefs/preference_keys.h"
#include "core/rules/client_form.h"

namespace company_data {

namespace {

QString textOf(const mw_settings::Text &key, const std::optional<Json> &settings)
{
    return key.get(settings).value_or(QString());
}

// A missing certificate, one that is not an object, a missing key and a value that is not text all
// give an empty text, so callers need no checks of their own.
QString certificateText(const std::optional<Json> &certificate, const char *key)
{
    if (!certificate || !certificate->is_object())
        return {};
    const auto found = certificate->find(key);
    if (found == certificate->end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

QString orElse(const QString &value, const QString &proposal)
{
    return value.isEmpty() ? proposal : value;
}

} // namespace

Fields stored(const std::optional<Json> &settings)
{
    Fields f;
    f.name = textOf(mw_settings::kEFakturaCompanyName, settings);
    f.taxId = textOf(mw_settings::kEFakturaCompanyTaxId, settings);
    f.registrationId = textOf(mw_settings::kEFakturaCompanyRegistrationId, settings);
    f.street = textOf(mw_settings::kEFakturaCompanyAddress, settings);
    f.city = textOf(mw_settings::kEFakturaCompanyCity, settings);
    f.email = textOf(mw_settings::kEFakturaCompanyEMail, settings);
    f.phone = textOf(mw_settings::kEFakturaCompanyPhone, settings);
    f.bankAccount = textOf(mw_settings::kEFakturaCompanyBankAccount, settings);
    return f;
}

bool needsRegisterSearch(const Fields &stored)
{
    return stored.registrationId.isEmpty();
}

// A "tin" of "RS123" becomes "123"; one without the letters stays as it is.
QString certificateTaxId(const std::optional<Json> &certificate)
{
    return certificateText(certificate, "tin").remove(QStringLiteral("RS"));
}

std::optional<CompanySearch> onlyHit(const std::optional<QList<CompanySearch>> &hits)
{
    // No answer, no hit and several hits are treated alike, since picking one of several could
    // propose a wrong company.
    if (!hits || hits->size() != 1)
        return std::nullopt;
    return hits->first();
}

// Works without a certificate and without a hit; the fields concerned then stay as stored. The
// registration number comes only from the register hit, the other proposals only from the
// certificate. E-mail, phone and bank account have no proposal and are copied unchanged.
Fields propose(const Fields &stored, const std::optional<Json> &certificate,
               const std::optional<CompanySearch> &hit)
{
    Fields f = stored;
    f.name = orElse(stored.name, certificateText(certificate, "name"));
    f.taxId = orElse(stored.taxId, certificateTaxId(certificate));
    f.registrationId = orElse(stored.registrationId,
                              hit ? hit->registrationId.value_or(QString()) : QString());
    f.street = orElse(stored.street, certificateText(certificate, "address"));
    f.city = orElse(stored.city, certificateText(certificate, "city"));
    return f;
}

QList<std::pair<QString, QString>> check(const Fields &fields)
{
    QList<std::pair<QString, QString>> failed;
    if (fields.name.isEmpty())
        failed.append({QStringLiteral("name"), QStringLiteral("requiredField")});
    if (fields.taxId.isEmpty())
        failed.append({QStringLiteral("taxId"), QStringLiteral("requiredField")});
    // The shared check passes an empty text, so the registration number stays optional here, as
    // does the e-mail below.
    if (const std::optional<QString> error = client_form::checkIdentificationNumber(fields.registrationId))
        failed.append({QStringLiteral("registrationId"), *error});
    if (const std::optional<QString> error = client_form::checkEmail(fields.email))
        failed.append({QStringLiteral("email"), *error});
    return failed;
}

// Unlike propose, this overwrites fields that already hold a text, and a value the company lacks
// empties its field.
Fields takeOverCompany(Fields fields, const CompanySearch &company)
{
    fields.name = company.name.value_or(QString());
    fields.taxId = company.taxId.value_or(QString());
    fields.registrationId = company.registrationId.value_or(QString());
    fields.street = company.address.value_or(QString());
    fields.city = company.city.value_or(QString());
    return fields;
}

Json saveMap(const Fields &fields)
{
    // An empty field is still written, as an empty text, so that clearing a field reaches the
    // stored settings instead of leaving the key out.
    auto put = [](Json &map, const mw_settings::Text &key, const QString &value) {
        map[key.name()] = value.trimmed().toStdString();
    };
    Json map = Json::object();
    put(map, mw_settings::kEFakturaCompanyName, fields.name);
    put(map, mw_settings::kEFakturaCompanyTaxId, fields.taxId);
    put(map, mw_settings::kEFakturaCompanyRegistrationId, fields.registrationId);
    put(map, mw_settings::kEFakturaCompanyAddress, fields.street);
    put(map, mw_settings::kEFakturaCompanyEMail, fields.email);
    put(map, mw_settings::kEFakturaCompanyCity, fields.city);
    put(map, mw_settings::kEFakturaCompanyPhone, fields.phone);
    put(map, mw_settings::kEFakturaCompanyBankAccount, fields.bankAccount);
    return map;
}

} // namespace company_data
