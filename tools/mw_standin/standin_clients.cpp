// Clients (buyers) and the company register search.
#include "mw_standin.h"
#include "standin_catalogue.h"
#include "standin_catalogue_routes.h"

using namespace standin_catalogue;
using namespace standin_json;

namespace {

// Reads a client into its stored form and tests its values. Errors are added to those the caller
// has already collected, and any error, the caller's included, makes the result empty.
std::optional<Json> checkClient(const Json &candidate, StandinFieldErrors &errors)
{
    const std::optional<Json> client = clientRecord(candidate);
    if (!client) {
        errors.add(QStringLiteral("client"), QStringLiteral("2806"));
        return std::nullopt;
    }
    if (textAt(*client, "clientName").trimmed().isEmpty())
        errors.add(QStringLiteral("clientName"), QStringLiteral("2805"));
    if (const Json *discount = valueAt(*client, "defaultDiscount")) {
        const double percent = discount->get<double>();
        // Both 0 and 100 are accepted. Written as a negated range, the test also refuses a NaN,
        // for which both comparisons are false.
        if (!(percent >= 0 && percent <= 100))
            errors.add(QStringLiteral("defaultDiscount"), QStringLiteral("2805"));
    }
    if (!errors.isEmpty())
        return std::nullopt;
    return client;
}

StandinReply searchClients(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("The search request must be a JSON object"));
    QString reason;
    // search leaves its explanation in reason when it gives nothing, and that text becomes the 400
    // reply.
    const std::optional<Json> hits = search(state.clients, *body, clientProperties(), &reason);
    return hits ? StandinReply::json(*hits) : badRequest(reason);
}

StandinReply createClient(StandinState &state, const StandinRequest &request, const QStringList &)
{
    std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("A client must be a JSON object"));
    const Json *uuid = valueAt(*body, "uuid");
    // Only a missing or empty uuid is replaced. One of another kind, such as the number 5, stays
    // as it is, so that clientRecord refuses the record instead of the mistake being hidden.
    if (!uuid || (uuid->is_string() && uuid->get_ref<const std::string &>().empty()))
        (*body)["uuid"] = newUuid().toStdString();
    StandinFieldErrors errors;
    // Done before checkClient so that a uuid already in use and, say, a blank name are reported in
    // one reply.
    if (indexOf(state.clients, "uuid", (*body)["uuid"]) >= 0)
        errors.add(QStringLiteral("uuid"), QStringLiteral("2805"));
    const std::optional<Json> stored = checkClient(*body, errors);
    if (!stored || !errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid client"), errors);
    state.clients.push_back(*stored);
    return StandinReply::json(*stored);
}

// Replaces the whole client, so the body must again carry the status and the name. Optional keys
// left out become null, and an absent cir becomes false. The uuid is taken from the address,
// whatever the body says.
StandinReply updateClient(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const qsizetype at = indexOf(state.clients, "uuid", textJson(args[0]));
    if (at < 0)
        return notFound(QStringLiteral("client"), args[0]);
    std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("A client must be a JSON object"));
    (*body)["uuid"] = args[0].toStdString();
    StandinFieldErrors errors;
    const std::optional<Json> stored = checkClient(*body, errors);
    if (!stored)
        return fieldErrorReply(QStringLiteral("Invalid client"), errors);
    state.clients[std::size_t(at)] = *stored;
    return StandinReply::json(*stored);
}

StandinReply deleteClient(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const qsizetype at = indexOf(state.clients, "uuid", textJson(args[0]));
    if (at < 0)
        return notFound(QStringLiteral("client"), args[0]);
    // Later clients move down one place, so a position found with indexOf holds only until the
    // list changes.
    state.clients.erase(state.clients.begin() + at);
    return StandinReply::noContent();
}

// Blanks and dashes do not count in a number.
QString digitsOf(const Json &record, std::string_view key)
{
    // "160-123 45" becomes "16012345". A text of nothing but blanks and dashes comes out empty,
    // and searchCompanies then treats it as not given.
    QString out = textAt(record, key).trimmed();
    out.remove(u' ');
    out.remove(u'-');
    return out;
}

// Every given term must hold: the name as a part of the company's name, letter case
// ignored; the numbers exactly (blanks and dashes ignored).
StandinReply searchCompanies(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    // One field of the wrong kind makes the whole query unreadable. The address and the city are
    // read as well, but they do not narrow the search.
    const std::optional<Json> query = body ? companyRecord(*body) : std::nullopt;
    if (!query)
        return badRequest(QStringLiteral("A company search must be an object of texts"));
    const QString name = textAt(*query, "name").trimmed();
    // Each term is cleaned once here and kept with its key, so that the same key can be read from
    // every company below. The keys are string literals, so the stored pointers stay valid after
    // the loop.
    QList<std::pair<QString, const char *>> numbers;
    for (const char *key : {"taxId", "registrationId", "budgetId", "bankAccount"})
        numbers.append({digitsOf(*query, key), key});
    const bool anyTerm = !name.isEmpty()
                         || std::any_of(numbers.cbegin(), numbers.cend(),
                                        [](const auto &n) { return !n.first.isEmpty(); });
    // The search form asks once with every key empty when it opens: no terms, no hits.
    if (!anyTerm)
        return StandinReply::json(Json::array());
    Json hits = Json::array();
    for (const Json &entry : state.catalogue["companies"]) {
        // Register entries go through the same reader as the query; one that cannot be read is
        // skipped and does not fail the search.
        const std::optional<Json> company = companyRecord(entry);
        if (!company)
            continue;
        // An empty name leaves the decision to the numbers, of which at least one is given at this
        // point.
        bool match = name.isEmpty() || textAt(*company, "name").contains(name, Qt::CaseInsensitive);
        for (const auto &[term, key] : numbers) {
            // Both sides pass through digitsOf, so "12-34" finds "1234", but "123" does not: the
            // numbers have no partial match.
            if (!term.isEmpty() && digitsOf(*company, key) != term)
                match = false;
        }
        if (match)
            hits.push_back(*company);
    }
    return StandinReply::json(hits);
}

// Buyers of a large shop for the tests and the bench: the shop's own buyers stay and
// generated ones are added up to {"count": n} (at most 20000).
StandinReply growClients(StandinState &state, const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    const Json *count = body ? valueAt(*body, "count") : nullptr;
    // The checks run from left to right: the pointer and the kind must be settled before the value
    // is read.
    if (!count || !count->is_number_integer() || count->get<qint64>() < 0 || count->get<qint64>() > 20000)
        return badRequest(QStringLiteral("count is an integer from 0 to 20000"));
    static const char *const kFirst[] = {"Марко", "Јелена", "Никола", "Ана", "Милош", "Ивана", "Стефан", "Милица"};
    static const char *const kLast[] = {"Петровић", "Јовановић", "Николић", "Илић", "Ђорђевић", "Стојановић"};
    static const char *const kCities[] = {"Београд", "Нови Сад", "Ниш", "Крагујевац", "Суботица", "Чачак"};
    qint64 n = 0;
    // count is the wanted total, not the number to add: with 30 clients present, 100 adds 70. A
    // count at or below the present size adds and removes nothing.
    while (qint64(state.clients.size()) < count->get<qint64>()) {
        ++n;
        // The first name changes with every client and the last name after every eight, so the
        // pairs repeat after 48 and the number keeps the names apart. For n = 9 both indexes are
        // 1, giving "Јелена Јовановић ПР 0009".
        const QString name = QString::fromUtf8(kFirst[n % 8]) + u' ' + QString::fromUtf8(kLast[(n / 8) % 6])
                             + QStringLiteral(" ПР %1").arg(n, 4, 10, QLatin1Char('0'));
        // The record is written straight in the stored form without passing clientRecord, so its
        // keys must be kept in step with that function. For n = 1 the client number is
        // "10:110000001" and the identification number "60000001"; the padding to seven digits
        // keeps the latter at eight.
        Json client = {{"uuid", newUuid().toStdString()},
                       {"status", 1},
                       {"clientName", name.toStdString()},
                       {"clientNumber", QStringLiteral("10:%1").arg(110000000 + n).toStdString()},
                       {"street", QStringLiteral("Главна %1").arg(n % 200 + 1).toStdString()},
                       {"city", kCities[n % 6]},
                       {"email", QStringLiteral("kupac%1@primer.rs").arg(n).toStdString()},
                       {"phone", QStringLiteral("+381 64 %1").arg(1000000 + n).toStdString()},
                       {"identificationNumber", QStringLiteral("6%1").arg(n, 7, 10, QLatin1Char('0')).toStdString()},
                       {"cir", false},
                       {"externalId", nullptr},
                       {"defaultDiscount", nullptr}};
        state.clients.push_back(std::move(client));
    }
    // The reply gives the size of the whole list, not how many were added.
    return StandinReply::json(Json{{"clients", qint64(state.clients.size())}});
}

} // namespace

void MwStandin::addClientRoutes()
{
    // prepareCatalogue has to run before growClients, which works out how many clients to add from
    // the size of the list. The handler captures this, so it must not be called after the
    // MwStandin is gone.
    m_control.add("POST", QStringLiteral("__control/clients"), [this](const StandinRequest &request, const QStringList &) {
        prepareCatalogue();
        return growClients(m_state, request);
    });
    // The address clients/search also fits the pattern clients/{} with the same method; the
    // literal one is registered first.
    addCatalogueRoute("POST", QStringLiteral("clients/search"), searchClients);
    addCatalogueRoute("POST", QStringLiteral("clients"), createClient);
    addCatalogueRoute("POST", QStringLiteral("clients/{}"), updateClient);
    addCatalogueRoute("DELETE", QStringLiteral("clients/{}"), deleteClient);
    addCatalogueRoute("POST", QStringLiteral("companies"), searchCompanies);
}
