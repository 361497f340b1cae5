/*
 * Turns a JSON fixture into the shop's in-memory state and answers look-ups over it. fromFixture()
 * checks the parts that other code reads without testing, above all the tax groups and the
 * cashiers, so taxRates(), user() and nextUserId() can use at() on them. Tax rates are worked out
 * anew on each call, while article look-ups share a lazily built index that articlesChanged()
 * marks as stale. The look-ups that return pointers point into the state's own lists, so such a
 * pointer must not be kept across a change of its list.
 */
#include "standin_state.h"

#include <algorithm>

using namespace standin_json;

namespace {

Json requiredObject(const Json &fixture, std::string_view key)
{
    const Json *value = valueAt(fixture, key);
    // The dereference below relies on fail() not returning.
    if (!value || !value->is_object())
        fail(key, "object");
    return *value;
}

// Returns by value because a missing part yields a fresh empty array; a part that is present with
// another type is an error, not an empty list.
Json optionalArray(const Json &fixture, std::string_view key)
{
    const Json *value = valueAt(fixture, key);
    if (!value)
        return Json::array();
    if (!value->is_array())
        fail(key, "array");
    return *value;
}

// Cashiers travel with their rights as one JSON text; a fixture may write them as an object.
Json cashierFromFixture(const Json &user)
{
    requireObject(user, "users");
    requiredInteger(user, "id");
    requiredText(user, "pin");
    requiredText(user, "name");
    Json out = user;
    // Rights given as an object become their JSON text and rights already given as text stay as
    // they are, so the rest of the program meets one form.
    const Json *rights = valueAt(user, "accessRights");
    if (rights && rights->is_object())
        out["accessRights"] = dump(*rights);
    else if (rights && !rights->is_string())
        fail("accessRights", "text or object");
    return out;
}

// Walks the whole group once at load time, which is what lets taxRates() read categories and rates
// with at() later.
void checkTaxRates(const Json &group)
{
    requireObject(group, "currentTaxRates");
    const Json *categories = valueAt(group, "taxCategories");
    if (!categories || !categories->is_array())
        fail("taxCategories", "array");
    for (const Json &category : *categories) {
        requireObject(category, "taxCategories");
        requiredText(category, "name");
        requiredInteger(category, "orderId");
        const Json *rates = valueAt(category, "taxRates");
        if (!rates || !rates->is_array())
            fail("taxRates", "array");
        for (const Json &rate : *rates) {
            requireObject(rate, "taxRates");
            requiredText(rate, "label");
            requiredNumber(rate, "rate");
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
    requireObject(fixture, "fixture");
    StandinState s;
    s.device = requiredObject(fixture, "device");
    s.settings = requiredObject(fixture, "settings");
    s.fiscal = requiredObject(fixture, "fiscal");
    s.currentTaxRates = requiredObject(fixture, "currentTaxRates");
    checkTaxRates(s.currentTaxRates);

    const QString requestedBy = requiredText(s.fiscal, "requestedBy");
    const QString signedBy = requiredText(s.fiscal, "signedBy");
    if (requestedBy.size() != 8 || signedBy.size() != 8)
        fail("requestedBy/signedBy", "8 characters");
    requiredText(s.fiscal, "verificationUrlBase");
    // A missing counter starts at 0, but one that is present must be an integer.
    s.totalCounter = valueAt(s.fiscal, "totalCounter") ? requiredInteger(s.fiscal, "totalCounter") : 0;
    if (const Json *counters = valueAt(s.fiscal, "typeCounters")) {
        if (!counters->is_object())
            fail("typeCounters", "object");
        for (auto it = counters->begin(); it != counters->end(); ++it)
            s.typeCounters.insert(QString::fromStdString(it.key()),
                                  requiredInteger(*counters, it.key()));
    }

    s.users = Json::array();
    for (const Json &user : optionalArray(fixture, "users"))
        s.users.push_back(cashierFromFixture(user));

    const Json *status = valueAt(fixture, "deviceStatus");
    s.deviceStatus = status ? *status : Json::parse(
        R"({"hasCamera": false, "printerStatus": {"status": 0, "description": ""}})");
    // Without a fixture value the token stays a null Json; the same goes for deviceData, catalogue
    // and operations.
    if (const Json *token = valueAt(fixture, "deviceToken"))
        s.deviceToken = *token;
    if (const Json *data = valueAt(fixture, "deviceData"))
        s.deviceData = *data;
    s.allTaxRates = optionalArray(fixture, "allTaxRates");
    // A missing list and an explicitly empty one end alike: the rates in force become the sole
    // group.
    if (s.allTaxRates.empty())
        s.allTaxRates.push_back(s.currentTaxRates);
    const Json *messaging = valueAt(fixture, "messaging");
    s.messaging = messaging ? *messaging : defaultMessaging();
    s.categories = optionalArray(fixture, "categories");
    s.articles = optionalArray(fixture, "articles");
    s.clients = optionalArray(fixture, "clients");
    if (const Json *catalogue = valueAt(fixture, "catalogue"))
        s.catalogue = *catalogue;
    if (const Json *operations = valueAt(fixture, "operations"))
        s.operations = *operations;
    if (const Json *gateway = valueAt(fixture, "gateway")) {
        requireObject(*gateway, "gateway");
        s.gateway = *gateway;
    }
    return s;
}

QList<StandinTaxRate> StandinState::taxRates() const
{
    QList<StandinTaxRate> out;
    for (const Json &category : currentTaxRates.at("taxCategories")) {
        const Json *type = valueAt(category, "categoryType");
        for (const Json &rate : category.at("taxRates")) {
            out.append(StandinTaxRate{requiredText(rate, "label"), requiredNumber(rate, "rate"),
                                      requiredText(category, "name"),
                                      type && type->is_number_integer() ? type->get<qint64>() : 0,
                                      requiredInteger(category, "orderId")});
        }
    }
    // Sorting by the category's orderId must be stable, so that rates within one category, which
    // share that number, keep their fixture order.
    std::stable_sort(out.begin(), out.end(), [](const StandinTaxRate &a, const StandinTaxRate &b) {
        return a.orderId < b.orderId;
    });
    return out;
}

std::optional<StandinTaxRate> StandinState::taxRate(const QString &label) const
{
    // If two categories use the same label, the one with the lower orderId wins, since taxRates()
    // is already sorted.
    for (const StandinTaxRate &rate : taxRates()) {
        if (rate.label == label)
            return rate;
    }
    return std::nullopt;
}

// Scans from the oldest receipt and skips entries without a text number. The pointer leads into
// the journal and may dangle once a receipt is appended.
const Json *StandinState::journalEntry(const QString &invoiceNumber) const
{
    const std::string wanted = invoiceNumber.toStdString();
    for (const Json &entry : journal) {
        const Json *result = valueAt(entry, "invoiceResponse");
        const Json *number = result ? valueAt(*result, "invoiceNumber") : nullptr;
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
    // Ids 3 and 7 give 8, and an empty list gives 1. Removing the cashier with the highest id
    // makes that id available again.
    qint64 highest = 0;
    for (const Json &user : users)
        highest = std::max(highest, user.at("id").get<qint64>());
    return highest + 1;
}

void StandinState::indexArticles() const
{
    // The size check catches added or removed articles even when articlesChanged() was not called;
    // an edit that keeps the size needs that call.
    if (m_articlesIndexed && m_articlesIndexedOver == articles.size())
        return;
    m_variants.clear();
    m_articlePositions.clear();
    for (std::size_t i = 0; i < articles.size(); ++i) {
        const Json &article = articles[i];
        const Json *head = valueAt(article, "parentUuid");
        if (head && !head->is_null())
            ++m_variants[head->dump()];
        // emplace() keeps the first position when a uuid occurs twice.
        if (const Json *uuid = valueAt(article, "uuid"))
            m_articlePositions.emplace(uuid->dump(), i);
    }
    m_articlesIndexed = true;
    m_articlesIndexedOver = articles.size();
}

qint64 StandinState::variantsOf(const Json &uuid) const
{
    indexArticles();
    // Keys are JSON text, so a text uuid is looked up with its quotes, just as indexArticles()
    // stored it.
    const auto it = m_variants.find(uuid.dump());
    return it == m_variants.end() ? 0 : it->second;
}

const Json *StandinState::articleWithUuid(const Json &uuid) const
{
    indexArticles();
    const std::string key = uuid.dump();
    // The first pass may hit a stale position, which is noticed by comparing the uuid found there.
    // The index is then rebuilt and tried once more; the limit of two passes keeps this from
    // looping.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = m_articlePositions.find(key);
        if (it == m_articlePositions.end())
            return nullptr;
        // A list changed behind the index's back is indexed anew.
        const Json *found = it->second < articles.size() ? valueAt(articles[it->second], "uuid") : nullptr;
        if (found && *found == uuid)
            return &articles[it->second];
        m_articlesIndexed = false;
        indexArticles();
    }
    return nullptr;
}
