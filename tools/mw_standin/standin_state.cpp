#include "standin_state.h"

#include <algorithm>

namespace {

Json requiredObject(const Json &fixture, std::string_view key)
{
    const Json *value = rec::find(fixture, key);
    if (!value || !value->is_object())
        rec::fail(key, "object");
    return *value;
}

Json optionalArray(const Json &fixture, std::string_view key)
{
    const Json *value = rec::find(fixture, key);
    if (!value)
        return Json::array();
    if (!value->is_array())
        rec::fail(key, "array");
    return *value;
}

// Cashiers travel with their rights as one JSON text; a fixture may write them as an object.
Json cashierFromFixture(const Json &user)
{
    rec::requireObject(user, "users");
    rec::integer(user, "id");
    rec::text(user, "pin");
    rec::text(user, "name");
    Json out = user;
    const Json *rights = rec::find(user, "accessRights");
    if (rights && rights->is_object())
        out["accessRights"] = rec::dump(*rights);
    else if (rights && !rights->is_string())
        rec::fail("accessRights", "text or object");
    return out;
}

void checkTaxRates(const Json &group)
{
    rec::requireObject(group, "currentTaxRates");
    const Json *categories = rec::find(group, "taxCategories");
    if (!categories || !categories->is_array())
        rec::fail("taxCategories", "array");
    for (const Json &category : *categories) {
        rec::requireObject(category, "taxCategories");
        rec::text(category, "name");
        rec::integer(category, "orderId");
        const Json *rates = rec::find(category, "taxRates");
        if (!rates || !rates->is_array())
            rec::fail("taxRates", "array");
        for (const Json &rate : *rates) {
            rec::requireObject(rate, "taxRates");
            rec::text(rate, "label");
            rec::real(rate, "rate");
        }
    }
}

Json defaultMessaging()
{
    return Json::parse(R"({"alerts": {"criticals": [], "warnings": [], "informations": []},
        "purchaseInvoicesUnreadCount": 0, "despatchAdvicesUnreadCount": 0, "amountSum": 0.0,
        "taxCoreQueueSize": 0, "fisQueueSize": 0, "lpfrState": "Running"})");
}

} // namespace

StandinState StandinState::fromFixture(const Json &fixture)
{
    rec::requireObject(fixture, "fixture");
    StandinState s;
    s.device = requiredObject(fixture, "device");
    s.settings = requiredObject(fixture, "settings");
    s.fiscal = requiredObject(fixture, "fiscal");
    s.currentTaxRates = requiredObject(fixture, "currentTaxRates");
    checkTaxRates(s.currentTaxRates);

    const QString requestedBy = rec::text(s.fiscal, "requestedBy");
    const QString signedBy = rec::text(s.fiscal, "signedBy");
    if (requestedBy.size() != 8 || signedBy.size() != 8)
        rec::fail("requestedBy/signedBy", "8 characters");
    rec::text(s.fiscal, "verificationUrlBase");
    s.totalCounter = rec::optInteger(s.fiscal, "totalCounter").value_or(0);
    if (const Json *counters = rec::find(s.fiscal, "typeCounters")) {
        if (!counters->is_object())
            rec::fail("typeCounters", "object");
        for (auto it = counters->begin(); it != counters->end(); ++it)
            s.typeCounters.insert(QString::fromStdString(it.key()),
                                  rec::integer(*counters, it.key()));
    }

    s.users = Json::array();
    for (const Json &user : optionalArray(fixture, "users"))
        s.users.push_back(cashierFromFixture(user));

    const Json *status = rec::find(fixture, "deviceStatus");
    s.deviceStatus = status ? *status : Json::parse(
        R"({"hasCamera": false, "printerStatus": {"status": 0, "description": ""}})");
    if (const Json *token = rec::find(fixture, "deviceToken"))
        s.deviceToken = *token;
    if (const Json *data = rec::find(fixture, "deviceData"))
        s.deviceData = *data;
    s.allTaxRates = optionalArray(fixture, "allTaxRates");
    if (s.allTaxRates.empty())
        s.allTaxRates.push_back(s.currentTaxRates);
    const Json *messaging = rec::find(fixture, "messaging");
    s.messaging = messaging ? *messaging : defaultMessaging();
    s.categories = optionalArray(fixture, "categories");
    s.articles = optionalArray(fixture, "articles");
    s.clients = optionalArray(fixture, "clients");
    if (const Json *catalogue = rec::find(fixture, "catalogue"))
        s.catalogue = *catalogue;
    if (const Json *operations = rec::find(fixture, "operations"))
        s.operations = *operations;
    return s;
}

QList<StandinTaxRate> StandinState::taxRates() const
{
    QList<StandinTaxRate> out;
    for (const Json &category : currentTaxRates.at("taxCategories")) {
        const Json *type = rec::find(category, "categoryType");
        for (const Json &rate : category.at("taxRates")) {
            out.append(StandinTaxRate{rec::text(rate, "label"), rec::real(rate, "rate"),
                                      rec::text(category, "name"),
                                      type && type->is_number_integer() ? type->get<qint64>() : 0,
                                      rec::integer(category, "orderId")});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const StandinTaxRate &a, const StandinTaxRate &b) {
        return a.orderId < b.orderId;
    });
    return out;
}

std::optional<StandinTaxRate> StandinState::taxRate(const QString &label) const
{
    for (const StandinTaxRate &rate : taxRates()) {
        if (rate.label == label)
            return rate;
    }
    return std::nullopt;
}

const Json *StandinState::journalEntry(const QString &invoiceNumber) const
{
    const std::string wanted = invoiceNumber.toStdString();
    for (const Json &entry : journal) {
        const Json *result = rec::find(entry, "invoiceResponse");
        const Json *number = result ? rec::find(*result, "invoiceNumber") : nullptr;
        if (number && number->is_string() && number->get_ref<const std::string &>() == wanted)
            return &entry;
    }
    return nullptr;
}

Json *StandinState::user(qint64 id)
{
    for (Json &user : users) {
        if (user.at("id").get<qint64>() == id)
            return &user;
    }
    return nullptr;
}

qint64 StandinState::nextUserId() const
{
    qint64 highest = 0;
    for (const Json &user : users)
        highest = std::max(highest, user.at("id").get<qint64>());
    return highest + 1;
}
