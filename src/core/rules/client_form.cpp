/*
 * Carries a buyer between its stored record and the texts of a form, and decides where a save
 * goes. fieldsOf opens a record, check tests the typed texts and record builds the client to send,
 * taking the uuid from its caller. For that uuid, needsLookUp tells whether stored buyers of the
 * same number must be fetched first, and targetUuid then chooses among them. The list functions at
 * the end share one row limit between the request and the count shown.
 */
#include "core/rules/client_form.h"

#include "core/rules/buyer_codes.h"
#include "core/rules/invoice_details_form.h"
#include "core/rules/validators.h"
#include "core/text/number_texts.h"

#include <QRegularExpression>

namespace client_form {

BuyerId readBuyerId(const std::optional<QString> &clientNumber)
{
    const invoice_details_form::CodedValue picked = invoice_details_form::readPicked(clientNumber.value_or(QString()));
    return {picked.code, picked.value};
}

// Type 10 with " 123 " gives "10:123"; without a type the result is "123". The type alone is never
// stored.
std::optional<QString> writeBuyerId(std::optional<int> type, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return type ? QString::number(*type) + u':' + trimmed : trimmed;
}

Fields fieldsOf(const std::optional<Client> &client)
{
    Fields f;
    if (!client)
        return f;
    f.name = client->clientName;
    const BuyerId id = readBuyerId(client->clientNumber);
    f.buyerIdType = id.type;
    f.buyerIdValue = id.value;
    f.cir = client->cir;
    f.identificationNumber = client->identificationNumber.value_or(QString());
    f.street = client->street.value_or(QString());
    f.city = client->city.value_or(QString());
    f.email = client->email.value_or(QString());
    f.phone = client->phone.value_or(QString());
    f.externalId = client->externalId.value_or(QString());
    // A missing, zero or negative discount leaves the field empty instead of showing a zero.
    const double discount = client->defaultDiscount.value_or(0);
    if (discount > 0)
        f.discount = getDoubleInPriceFormat(discount);
    return f;
}

std::optional<QString> checkIdentificationNumber(const QString &value)
{
    const qsizetype length = value.size();
    // Only the length counts, not the kind of characters: 7 fails, 8 and 13 pass, 14 fails.
    if (length != 0 && (length < 8 || length > 13))
        return QStringLiteral("errorLongMbr");
    return std::nullopt;
}

std::optional<QString> checkEmail(const QString &value)
{
    if (!value.isEmpty() && !isValidEmail(value))
        return QStringLiteral("errorEmailFormat");
    return std::nullopt;
}

QList<std::pair<QString, QString>> check(const Fields &fields)
{
    QList<std::pair<QString, QString>> failed;
    if (!fields.buyerIdValue.isEmpty() && !buyer_codes::isValidValue(fields.buyerIdValue))
        failed.append({QStringLiteral("buyerId"), QStringLiteral("errorBuyerIdFormat")});
    if (const std::optional<QString> error = checkIdentificationNumber(fields.identificationNumber))
        failed.append({QStringLiteral("identificationNumber"), *error});
    if (const std::optional<QString> error = checkEmail(fields.email))
        failed.append({QStringLiteral("email"), *error});
    if (!fields.discount.isEmpty()) {
        bool ok = false;
        const double d = backToDouble(fields.discount).toDouble(&ok);
        // The range is 0 up to but not including 100. Written as a negation, the test also refuses
        // NaN, for which both comparisons are false.
        if (!ok || !(d >= 0 && d < 100))
            failed.append({QStringLiteral("discount"), QStringLiteral("errorDiscount")});
    }
    return failed;
}

// Does not check anything itself: a discount that cannot be read is simply left out, so check has
// to run before it if the user is to hear of the error.
Client record(const Fields &fields, std::optional<QString> uuid)
{
    Client c;
    c.uuid = std::move(uuid);
    c.status = 1;
    c.clientName = fields.name.trimmed();
    c.clientNumber = writeBuyerId(fields.buyerIdType, fields.buyerIdValue);
    c.street = fields.street.trimmed();
    c.city = fields.city.trimmed();
    c.email = fields.email.trimmed();
    c.phone = fields.phone.trimmed();
    c.identificationNumber = fields.identificationNumber.trimmed();
    c.cir = fields.cir;
    // An empty external id stays unset, whereas the name, address and contact texts above are set
    // even when empty.
    const QString external = fields.externalId.trimmed();
    if (!external.isEmpty())
        c.externalId = external;
    bool ok = false;
    const double discount = backToDouble(fields.discount.trimmed()).toDouble(&ok);
    if (ok && discount > 0)
        c.defaultDiscount = discount;
    return c;
}

// True in just the case where targetUuid depends on its list of stored buyers; in the other cases
// that list does not change the result.
bool needsLookUp(const std::optional<Client> &given, bool isNewClient)
{
    return given && !isNewClient && given->uuid.value_or(QString()).isEmpty()
           && !given->clientNumber.value_or(QString()).isEmpty();
}

std::optional<QString> targetUuid(const std::optional<Client> &given, bool isNewClient,
                                  const QList<Client> &sameNumber)
{
    if (!given || isNewClient)
        return std::nullopt;
    if (!given->uuid.value_or(QString()).isEmpty())
        return given->uuid;
    // The look-up is a pattern match at the middleware: only an equal number counts.
    const QString number = given->clientNumber.value_or(QString());
    if (number.isEmpty())
        return std::nullopt;
    // Counts the matches instead of stopping at the first one, because two stored buyers with the
    // same number leave no way to tell which is meant. Entries without a uuid are not counted, as
    // a save could not address them. The pointer refers into the caller's list, which outlives
    // this call.
    const Client *match = nullptr;
    int matches = 0;
    for (const Client &stored : sameNumber) {
        if (stored.clientNumber.value_or(QString()) == number && !stored.uuid.value_or(QString()).isEmpty()) {
            match = &stored;
            ++matches;
        }
    }
    if (matches == 1)
        return match->uuid;
    return std::nullopt;
}

// Values the company lacks clear what was typed. Tax id "123" with budget id "456" gives the value
// "123:456" and type 12, stored by writeBuyerId as "12:123:456"; reading splits at the first colon
// only, so both ids come back together as the value.
Fields takeOverCompany(Fields fields, const CompanySearch &company)
{
    const QString budget = company.budgetId.value_or(QString());
    const bool budgetUser = !budget.isEmpty();
    fields.buyerIdValue = company.taxId.value_or(QString());
    if (budgetUser)
        fields.buyerIdValue += u':' + budget;
    fields.name = company.name.value_or(QString());
    fields.identificationNumber = company.registrationId.value_or(QString());
    fields.street = company.address.value_or(QString());
    fields.city = company.city.value_or(QString());
    fields.buyerIdType = budgetUser ? 12 : 10;
    fields.cir = budgetUser;
    return fields;
}

Filter textFilter(const QString &text)
{
    Filter filter;
    filter.type = QString::fromLatin1(Filter::kOr);
    const QString pattern = u'%' + text + u'%';
    for (const char *property : {"clientName", "clientNumber", "identificationNumber", "email", "phone", "externalId"})
        filter.conditions.append(Condition::like(QString::fromLatin1(property), pattern));
    return filter;
}

SearchRequest listRequest(const std::optional<Filter> &filter, bool descending)
{
    SearchRequest request;
    request.filter = filter;
    Order order;
    order.property = QStringLiteral("clientName");
    order.direction = descending ? QStringLiteral("-") : QStringLiteral("+");
    request.order = QList<Order>{order};
    // The answer is cut at the limit, so a full one may stand for more rows; countText therefore
    // adds the "+" from exactly this number on.
    request.limit = kListLimit;
    return request;
}

QString countText(std::optional<int> rows)
{
    // No number means that no answer has come yet, which is different from an answer with 0 rows.
    if (!rows)
        return QStringLiteral("...");
    if (*rows >= kListLimit)
        return QString::number(kListLimit) + u'+';
    return QString::number(*rows);
}

} // namespace client_form
