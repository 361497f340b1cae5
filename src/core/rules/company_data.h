// The seller's company data as the middleware keeps it for e-invoices and e-despatch
// advices: the eight stored texts, what the form proposes for the empty ones (from the
// certificate of the register and the company register), the checks and the map a save
// sends.
#pragma once

#include "core/models/company_search.h"
#include "core/models/json_rules.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace company_data {

// The form's texts, one per stored key.
struct Fields
{
    QString name;
    QString taxId;
    QString registrationId;
    QString street;
    QString city;
    QString email;
    QString phone;
    QString bankAccount;
    bool operator==(const Fields &) const = default;
};

// The stored values; an absent or non-text value is empty.
Fields stored(const std::optional<Json> &settings);

// Only an empty stored registration number makes the form ask the register.
bool needsRegisterSearch(const Fields &stored);
// The certificate's "tin" with every "RS" taken out (some certificates put the country
// before the number); empty without a certificate.
QString certificateTaxId(const std::optional<Json> &certificate);
// The hit when the register answered exactly one company; else none.
std::optional<CompanySearch> onlyHit(const std::optional<QList<CompanySearch>> &hits);

// Each field: its stored value when not empty, else its proposal, else empty.
Fields propose(const Fields &stored, const std::optional<Json> &certificate,
               const std::optional<CompanySearch> &hit);

// The failed checks as field -> translation key: "name" and "taxId" are required
// ("requiredField"); a registration number and an e-mail are checked as the buyer form
// checks them.
QList<std::pair<QString, QString>> check(const Fields &fields);

// A company picked from the register replaces the name, tax id, registration number,
// street and city; e-mail, phone and bank account stay.
Fields takeOverCompany(Fields fields, const CompanySearch &company);

// The partial settings map of a save: the eight keys, each trimmed, always all of them.
Json saveMap(const Fields &fields);

} // namespace company_data
