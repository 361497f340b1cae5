/*
 * Decides how electronic invoices and despatch advices are shown, which actions they offer and how
 * a search for them is sent. Colours and menus follow from the document's kind and status, with a
 * grey or a basic menu for a status that is not listed. For a search, filterFits tells whether a
 * kept filter belongs to the kind at hand, searchBody translates it into the request and
 * mergedFilter lays that request back over the filter. An amount that cannot be read ends
 * searchBody with an exception, so callers must be ready for SearchInputError.
 */
#include "core/rules/e_document_rules.h"

#include "core/text/file_names.h"
#include "core/text/number_texts.h"

#include <QHash>

namespace e_documents {

namespace {

// Exact comparison, including case; an absent status matches no name.
bool isOneOf(const std::optional<QString> &status, std::initializer_list<const char16_t *> names)
{
    if (!status)
        return false;
    for (const char16_t *name : names)
        if (*status == QStringView(name))
            return true;
    return false;
}

const QStringList &plainMenu()
{
    static const QStringList menu{QStringLiteral("email"), QStringLiteral("printSystem"),
                                  QStringLiteral("saveToFile")};
    return menu;
}

QRgb colorFrom(const QHash<QString, QRgb> &table, const std::optional<QString> &status)
{
    return status ? table.value(*status, kGrey) : kGrey;
}

// A filter text for a name or number key: an empty text or an absent entry is null.
Json partyValue(const Json &filter, const char *key)
{
    // A value that is neither absent nor an empty text is passed on unchanged, whatever its type.
    const Json *value = rec::find(filter, key);
    if (!value || (value->is_string() && value->get<std::string>().empty()))
        return nullptr;
    return *value;
}

// Three outcomes: a number is passed on, a blank text or another type gives null, and a text is
// parsed as shown to the user. Text that is not a number throws instead of giving null, since null
// would silently search without the limit.
Json amountValue(const Json &filter, const char *key)
{
    const Json *value = rec::find(filter, key);
    if (value && value->is_number())
        return *value;
    if (!value || !value->is_string() || QString::fromStdString(value->get<std::string>()).trimmed().isEmpty())
        return nullptr;
    const std::optional<double> amount = readShownNumber(QString::fromStdString(value->get<std::string>()));
    if (!amount)
        throw SearchInputError("eDocumentAmountFormat");
    return *amount;
}

} // namespace

QRgb eInvoiceColor(const QString &kind, const std::optional<QString> &status)
{
    static const QHash<QString, QRgb> sales{
        {QStringLiteral("New"), kOrange},       {QStringLiteral("Draft"), kOrangeAccent},
        {QStringLiteral("Sent"), kBlue},        {QStringLiteral("Paid"), kGreen},
        {QStringLiteral("Mistake"), kYellow},   {QStringLiteral("OverDue"), kYellow},
        {QStringLiteral("Sending"), kBlue},     {QStringLiteral("Approved"), kGreen},
        {QStringLiteral("Rejected"), kRedAccent}};
    static const QHash<QString, QRgb> purchase{
        {QStringLiteral("New"), kOrange},        {QStringLiteral("Seen"), kBlue},
        {QStringLiteral("Reminded"), kBlue},     {QStringLiteral("ReNotified"), kBlue},
        {QStringLiteral("Received"), kBlue},     {QStringLiteral("Approved"), kGreen},
        {QStringLiteral("Rejected"), kRedAccent}};
    // Any kind other than "sales" uses the purchase table. The same status can therefore differ:
    // "Seen" is blue for a purchase but grey for a sale, where it is not listed.
    return colorFrom(kind == u"sales" ? sales : purchase, status);
}

QStringList eInvoiceMenu(const QString &kind, const std::optional<QString> &status, bool imported,
                         bool hasId)
{
    // Without an id no action is offered at all, not even printing.
    if (!hasId)
        return {};
    if (kind == u"sales") {
        // "Mistake" has a colour but is not in this list, so such an invoice gets the plain menu
        // without "storno". Sales menus never offer "import", whatever the imported flag says.
        if (isOneOf(status, {u"New", u"Draft", u"Sent", u"Paid", u"OverDue", u"Sending", u"Approved",
                             u"Rejected"}))
            return {QStringLiteral("storno"), QStringLiteral("printSystem"), QStringLiteral("saveToFile"),
                    QStringLiteral("email")};
        return plainMenu();
    }
    QStringList menu;
    // An open invoice can be accepted or rejected. A rejected one can still be accepted, but
    // offers neither "reject" nor "printSystem".
    if (isOneOf(status, {u"New", u"Seen", u"Reminded", u"ReNotified", u"Received"}))
        menu = {QStringLiteral("accept"), QStringLiteral("reject"), QStringLiteral("printSystem"),
                QStringLiteral("saveToFile"), QStringLiteral("email")};
    else if (isOneOf(status, {u"Rejected"}))
        menu = {QStringLiteral("accept"), QStringLiteral("saveToFile"), QStringLiteral("email")};
    else
        menu = plainMenu();
    if (!imported)
        menu << QStringLiteral("import");
    return menu;
}

// Both conditions must hold: the goods have reached a suitable status, and no advice stands in the
// way. An advice that was rejected or cancelled counts like none, so a new one may follow.
bool canSendReceiptAdvice(const std::optional<QString> &status,
                          const std::optional<QString> &receiptAdviceStatus)
{
    if (!isOneOf(status, {u"Received", u"Delivered", u"DeliveryConfirmed"}))
        return false;
    return !receiptAdviceStatus || receiptAdviceStatus->isEmpty()
        || isOneOf(receiptAdviceStatus, {u"Rejected", u"Cancelled"});
}

QRgb despatchColor(const std::optional<QString> &status)
{
    static const QHash<QString, QRgb> table{
        {QStringLiteral("Received"), kOrange},          {QStringLiteral("Delivered"), kBlue},
        {QStringLiteral("DeliveryConfirmed"), kBlue},   {QStringLiteral("Fulfilled"), kGreen},
        {QStringLiteral("Seized"), kRedAccent}};
    return colorFrom(table, status);
}

QStringList despatchMenu(const std::optional<QString> &status,
                         const std::optional<QString> &receiptAdviceStatus, bool imported, bool hasId)
{
    if (!hasId)
        return {};
    // Built in display order from independent parts. "Received" without an advice and not yet
    // imported gives "confirm-delivery", "accept", "reject", "printSystem", "saveToFile", "email",
    // "import"; "Fulfilled" and already imported gives only the middle three, "printSystem" to
    // "email".
    QStringList menu;
    if (isOneOf(status, {u"Received"}))
        menu << QStringLiteral("confirm-delivery");
    if (canSendReceiptAdvice(status, receiptAdviceStatus))
        menu << QStringLiteral("accept") << QStringLiteral("reject");
    menu << QStringLiteral("printSystem") << QStringLiteral("saveToFile") << QStringLiteral("email");
    if (!imported)
        menu << QStringLiteral("import");
    return menu;
}

QString menuLabelKey(const QString &kind, const QString &key)
{
    // These two tests must come before the table, which holds the invoice labels for the same
    // keys.
    if (kind == u"despatch" && key == u"accept")
        return QStringLiteral("eDespatch_accept_option");
    if (kind == u"despatch" && key == u"reject")
        return QStringLiteral("eDespatch_reject_option");
    static const QHash<QString, QString> labels{
        {QStringLiteral("email"), QStringLiteral("eInvoice_email")},
        {QStringLiteral("printSystem"), QStringLiteral("printSystem")},
        {QStringLiteral("saveToFile"), QStringLiteral("saveToFile")},
        {QStringLiteral("accept"), QStringLiteral("eInvoice_accept_option")},
        {QStringLiteral("reject"), QStringLiteral("eInvoice_reject_option")},
        {QStringLiteral("storno"), QStringLiteral("eInvoice_storno_option")},
        {QStringLiteral("import"), QStringLiteral("eInvoice_import_option")},
        {QStringLiteral("confirm-delivery"), QStringLiteral("eDespatch_confirmDelivery_option")}};
    // A key without an entry is returned as its own label key.
    return labels.value(key, key);
}

bool filterFits(const std::optional<Json> &filter, const QString &kind)
{
    if (!filter || !filter->is_object())
        return false;
    const Json *type = rec::find(*filter, "type");
    return type && type->is_string() && QString::fromStdString(type->get<std::string>()) == kind;
}

// Without a usable filter the body holds only the order and the dates taken from the date text.
// With one, the date text is not used: the dates come from the filter's own range, and both are
// left out if it has none.
Json searchBody(const QString &kind, const std::optional<Json> &filter, const QString &dateText,
                const QString &order)
{
    Json body = Json::object();
    if (!filter || !filter->is_object()) {
        body["fromDate"] = getFromDate(dateText).toStdString();
        body["toDate"] = getToDate(dateText).toStdString();
        body["order"] = order.toStdString();
        return body;
    }
    const Json &map = *filter;
    const bool despatch = kind == u"despatch";
    // Despatch advices are searched without amounts, so a bad amount text in their filter cannot
    // throw.
    if (!despatch) {
        body["amountFrom"] = amountValue(map, "amountFrom");
        body["amountTo"] = amountValue(map, "amountTo");
    }
    body["order"] = order.toStdString();
    // An absent or empty status list leaves the key out of the body instead of sending an empty
    // one.
    if (const Json *statuses = rec::find(map, "statuses"); statuses && statuses->is_array() && !statuses->empty()) {
        Json names = Json::array();
        // Entries come as plain texts or as objects with a tick. "New" with isChecked true and
        // "Sent" with isChecked false give just "New"; a missing isChecked counts as not ticked.
        for (const Json &entry : *statuses) {
            if (entry.is_string())
                names.push_back(entry);
            else if (entry.is_object() && entry.value("isChecked", Json(false)) == Json(true)
                     && entry.contains("value"))
                names.push_back(entry["value"]);
        }
        body["statuses"] = std::move(names);
    }
    if (const Json *range = rec::find(map, "dateRange")) {
        const QString text = range->is_string() ? QString::fromStdString(range->get<std::string>()) : QString();
        body["fromDate"] = getFromDate(text).toStdString();
        body["toDate"] = getToDate(text).toStdString();
    }
    // Names the other party: a sale is searched by "customerName", while a purchase and a despatch
    // advice use "supplierName".
    const char *party = kind == u"sales" ? "customer" : "supplier";
    body[std::string(party) + "Name"] = partyValue(map, "name");
    body[std::string(party) + "RegistrationId"] = partyValue(map, "registrationId");
    body[std::string(party) + "TaxId"] = partyValue(map, "taxId");
    if (kind == u"sales") {
        const Json *codes = rec::find(map, "documentTypeCodes");
        // Sent as null when the filter has none, so the key is present in each filtered sales
        // search.
        body["documentTypeCodes"] = codes ? *codes : Json(nullptr);
    }
    return body;
}

// The body wins on equal keys, also with null, so a cleared amount replaces the earlier one. Keys
// the body lacks survive, among them "type", which filterFits needs later.
Json mergedFilter(const std::optional<Json> &previous, const Json &body)
{
    Json merged = previous && previous->is_object() ? *previous : Json::object();
    for (auto it = body.begin(); it != body.end(); ++it)
        merged[it.key()] = it.value();
    return merged;
}

bool commentAccepted(const QString &action, const QString &comment)
{
    // Every action except "accept" needs a comment with more than spaces in it.
    return action == u"accept" || !comment.trimmed().isEmpty();
}

QString savedFileName(const QString &title, const QString &number, const QString &extension)
{
    // The extension is added after the call, so safeFileName sees only the title and the number.
    return safeFileName(title + u' ' + number, QStringLiteral("document")) + u'.' + extension;
}

} // namespace e_documents
