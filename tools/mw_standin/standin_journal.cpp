// A journal that looks lived in: a control route fiscalises a number of receipts spread over
// the last days (cash, card and instant payments, refunds and copies of earlier receipts,
// advances), and keeps a few of them as receipts of another register, found only by the
// remote search. The receipts go through the fiscal endpoint like any other, so their
// numbers, counters, totals and verification links are the processor's own.
#include "mw_standin.h"
#include "standin_operations.h"

#include <QDateTime>
#include <QUrl>

using namespace standin_json;
using namespace standin_operations;

namespace {

struct Goods
{
    const char *name;
    double price;
};

// Serbian shop goods; their label comes from the shop's own tax rates.
const Goods kGoods[] = {
    {"Хлеб бели 500 г /ком", 79.99}, {"Млеко 2,8% 1 л /ком", 139.00}, {"Јогурт 1 кг /ком", 189.00},
    {"Кафа мљевена 200 г /ком", 369.00}, {"Кулен /кг", 1890.00}, {"Сир ситни /кг", 749.00},
    {"Јаја 10 ком /пак", 299.00}, {"Брашно Т-400 1 кг /ком", 99.00}, {"Шећер 1 кг /ком", 119.00},
    {"Вода 1,5 л /ком", 65.00},
};

const char *const kPayments[] = {"Cash", "Card", "MobileMoney", "Cash", "Card", "WireTransfer"};

Json goodsLine(const Goods &goods, double quantity, const QString &label)
{
    Json item = Json::object();
    item["name"] = goods.name;
    item["quantity"] = quantity;
    item["unitPrice"] = goods.price;
    item["labels"] = Json::array({label.toStdString()});
    item["totalAmount"] = std::round(quantity * goods.price * 100) / 100;
    return item;
}

Json invoiceOf(const char *type, const char *transaction, Json items, Json payments)
{
    Json invoice = Json::object();
    invoice["dateAndTimeOfIssue"] = nullptr;
    invoice["cashier"] = "Јелена Јовановић";
    invoice["buyerId"] = nullptr;
    invoice["invoiceType"] = type;
    invoice["transactionType"] = transaction;
    invoice["payment"] = std::move(payments);
    invoice["referentDocumentNumber"] = nullptr;
    invoice["referentDocumentDT"] = nullptr;
    invoice["options"] = Json{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
    invoice["items"] = std::move(items);
    return invoice;
}

double totalOf(const Json &items)
{
    double total = 0;
    for (const Json &item : items)
        total += item.value("totalAmount", 0.0);
    return std::round(total * 100) / 100;
}

StandinRequest issuingRequest(const Json &invoice)
{
    StandinRequest request;
    request.method = "POST";
    request.body = dumpBytes(Json{{"language", "sr-Cyrl-RS"}, {"invoiceRequest", invoice},
                                  {"invoiceResponse", nullptr}, {"print", false}, {"note", nullptr}});
    return request;
}

// The receipt as another register of the same taxpayer signed it.
Json asOtherRegister(Json entry, qint64 counter)
{
    static const QString kOther = QStringLiteral("R8XK4P2M");
    Json &result = entry["invoiceResponse"];
    const QString number = QStringLiteral("%1-%1-%2").arg(kOther).arg(counter);
    result["invoiceNumber"] = number.toStdString();
    result["requestedBy"] = kOther.toStdString();
    result["signedBy"] = kOther.toStdString();
    const QString link = textAt(result, "verificationUrl");
    result["verificationUrl"] = (link + QStringLiteral("R") + QString::number(counter)).toStdString();
    return entry;
}

} // namespace

StandinReply MwStandin::fillJournal(const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The journal request"));
    const Json *countValue = valueAt(*body, "receipts");
    const qint64 count = countValue && countValue->is_number_integer() ? countValue->get<qint64>() : 0;
    const Json *daysValue = valueAt(*body, "days");
    const qint64 days = daysValue && daysValue->is_number_integer() ? daysValue->get<qint64>() : 7;
    const Json *remoteValue = valueAt(*body, "remote");
    const qint64 remote = remoteValue && remoteValue->is_number_integer() ? remoteValue->get<qint64>() : 0;
    if (count < 1 || count > 100000 || days < 1 || days > 366 || remote < 0 || remote > count)
        return StandinReply::error(400, QStringLiteral("receipts 1..100000, days 1..366, remote 0..receipts"));
    if (const Json *tin = valueAt(*body, "certificateTin"); tin && tin->is_string())
        m_state.fiscal["certificateTin"] = *tin;

    const QList<StandinTaxRate> rates = m_state.taxRates();
    QStringList labels;
    for (const StandinTaxRate &rate : rates) {
        if (rate.rate > 0)
            labels << rate.label;
    }
    if (labels.isEmpty())
        return StandinReply::error(409, QStringLiteral("The shop has no tax rates"));

    const QDateTime now = QDateTime::currentDateTime();
    const qint64 spanSecs = days * 24 * 3600;
    QStringList issued;
    Json numbers = Json::array();
    QList<Json> others;
    for (qint64 i = 0; i < count; ++i) {
        const int n = int(i % 10);
        Json items = Json::array();
        const int lines = 1 + int(i % 3);
        for (int l = 0; l < lines; ++l) {
            const Goods &goods = kGoods[(i * 7 + l * 3) % std::size(kGoods)];
            items.push_back(goodsLine(goods, 1 + double((i + l) % 3), labels[(i + l) % labels.size()]));
        }
        const double total = totalOf(items);
        const char *payment = kPayments[i % std::size(kPayments)];
        Json invoice;
        if (n == 3 && !issued.isEmpty()) { // a refund of the receipt before
            invoice = invoiceOf("Normal", "Refund", items, Json::array({{{"amount", total}, {"paymentType", "Cash"}}}));
        } else if (n == 6 && !issued.isEmpty()) { // a copy
            invoice = invoiceOf("Copy", "Sale", items, Json::array({{{"amount", total}, {"paymentType", payment}}}));
        } else if (n == 8) { // an advance: a part of the order paid now
            invoice = invoiceOf("Advance", "Sale", items,
                                Json::array({{{"amount", std::round(total * 50) / 100}, {"paymentType", "Cash"}}}));
        } else {
            invoice = invoiceOf("Normal", "Sale", items, Json::array({{{"amount", total}, {"paymentType", payment}}}));
        }
        if ((n == 3 || n == 6) && !issued.isEmpty()) {
            const Json *earlier = m_state.journalEntry(issued.last());
            invoice["referentDocumentNumber"] = issued.last().toStdString();
            invoice["referentDocumentDT"] = earlier ? resultOf(*earlier).value("sdcDateTime", Json(nullptr)) : Json(nullptr);
            if (n == 3) // a refund gives back the goods of the receipt it refers to
                invoice["items"] = earlier ? requestOf(*earlier).value("items", items) : items;
            const double back = totalOf(invoice["items"]);
            invoice["payment"] = Json::array({{{"amount", back}, {"paymentType", "Cash"}}});
        }
        StandinReply reply = fiscalise(issuingRequest(invoice));
        if (reply.status != 200 && n == 8) { // an advance the shop cannot take: a plain sale
            invoice = invoiceOf("Normal", "Sale", items, Json::array({{{"amount", total}, {"paymentType", payment}}}));
            reply = fiscalise(issuingRequest(invoice));
        }
        if (reply.status != 200)
            return reply;
        // Spread over the days, oldest first, so that the journal keeps its order.
        Json &entry = m_state.journal.last();
        // The newest of this register is signed now (the other register's come last, also
        // now), so a journal opened on today shows receipts.
        const qint64 stepsBack = std::max<qint64>(0, count - 1 - remote - i);
        const QDateTime at = now.addSecs(-spanSecs * stepsBack / count);
        entry["invoiceResponse"]["sdcDateTime"] = at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
        const QString number = entryNumber(entry);
        if (i >= count - remote) {
            others.append(asOtherRegister(entry, 500 + i));
            m_state.journal.removeLast();
            numbers.push_back(entryNumber(others.last()).toStdString());
            continue;
        }
        if (n != 3 && n != 6) // later refunds and copies refer to it
            issued << number;
        numbers.push_back(number.toStdString());
    }
    Json &ops = operations(m_state);
    for (Json &other : others)
        ops["otherRegisters"].push_back(std::move(other));
    return StandinReply::json(Json{{"receipts", numbers}});
}

bool MwStandin::fillDemoJournal(int receipts, QString *error)
{
    StandinRequest request;
    request.method = "POST";
    request.body = dumpBytes(Json{{"receipts", receipts}, {"days", 14}, {"remote", std::min(receipts, 5)},
                                  {"certificateTin", ("RS" + textAt(m_state.fiscal, "tin")).toStdString()}});
    const StandinReply reply = fillJournal(request);
    if (reply.status != 200 && error)
        *error = QString::fromUtf8(reply.body);
    return reply.status == 200;
}

void MwStandin::addJournalRoutes()
{
    m_control.add("POST", QStringLiteral("__control/journal"),
                  [this](const StandinRequest &request, const QStringList &) { return fillJournal(request); });
}
