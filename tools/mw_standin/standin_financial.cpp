// The cash side: the period's summary, cash deposits and withdrawals, reports, and the log
// of sent e-mails.
#include "mw_standin.h"
#include "standin_numbers.h"
#include "standin_operations.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace standin_json;
using namespace standin_operations;

namespace {

using Amounts = QList<std::pair<QString, double>>;

// Appends unknown keys at the end, so the rows keep the order in which cashiers or payment types
// first appeared. Refunds pass a negative value; an entry that falls to 0 stays in the list.
void addTo(Amounts &list, const QString &key, double value)
{
    for (auto &[k, amount] : list) {
        if (k == key) {
            amount += value;
            return;
        }
    }
    list.append({key, value});
}

// Rounding happens here, on the way out, so that rounding errors do not add up over many receipts.
// keyName is the property that carries the key, "name" or "paymentType".
Json amountRows(const Amounts &list, const char *keyName)
{
    Json out = Json::array();
    for (const auto &[key, amount] : list) {
        Json row = Json::object();
        row["amount"] = standinRound(amount, 2);
        row[keyName] = key.toStdString();
        out.push_back(std::move(row));
    }
    return out;
}

// The totals of the fiscal receipts since the period began.
class Summary
{
public:
    // The opening cash makes totalCash a running balance, while the total and the rows cover this
    // period alone.
    explicit Summary(double cashAtStart)
        : m_cash(cashAtStart)
    {}

    // The request supplies the types, the cashier, the items and the payments; the result supplies
    // the computed total and the tax items.
    void addReceipt(const Json &request, const Json &result)
    {
        const QString type = textAt(request, "invoiceType");
        if (type != u"Normal" && type != u"Advance")
            return; // only fiscal receipts move money
        // Refunded amounts come without a minus, so the sign takes them off: a sale of 100 and a
        // refund of 40 leave a total of 60.
        const double sign = textAt(request, "transactionType") == u"Refund" ? -1 : 1;
        const double amount = numberAt(result, "totalAmount");
        m_total += sign * amount;
        addTo(m_byCashier, textAt(request, "cashier"), sign * amount);
        addPayments(request, sign, amount);
        for (const Json &item : request.value("items", Json::array()))
            addArticle(item, sign);
        for (const Json &tax : result.value("taxItems", Json::array()))
            addTax(tax, sign);
    }

    void addMovement(const Json &movement)
    {
        // Amounts are stored positive for both kinds, so the direction comes from kind alone.
        m_cash += numberAt(movement, "amount") * (textAt(movement, "kind") == u"withdraw" ? -1 : 1);
    }

    // Call this once, after the last receipt and movement: it rounds the article and tax rows in
    // place, and anything added later would be summed onto rounded values.
    Json toJson(const Json &startOfPeriod)
    {
        for (Json &row : m_byArticle) {
            row["amount"] = standinRound(row["amount"].get<double>(), 2);
            row["quantity"] = standinRound(row["quantity"].get<double>(), 3);
        }
        for (Json &row : m_byTax)
            row["amount"] = standinRound(row["amount"].get<double>(), 2);
        Json summary = Json::object();
        summary["startOfPeriod"] = startOfPeriod;
        summary["total"] = standinRound(m_total, 2);
        summary["totalByArticle"] = m_byArticle;
        summary["totalByCashier"] = amountRows(m_byCashier, "name");
        summary["totalByPaymentType"] = amountRows(m_byPayment, "paymentType");
        summary["totalByTax"] = m_byTax;
        summary["totalCash"] = standinRound(m_cash, 2);
        return summary;
    }

private:
    // Splits what was handed over by payment type and works out the cash that stays. A receipt of
    // 80 paid with 50 by card and 50 in cash has paid 100 and change 20, so the register gains 50
    // - 20 = 30. The max matters when less than the amount is paid, as with an advance: a negative
    // difference would otherwise count the unpaid rest as cash received.
    void addPayments(const Json &request, double sign, double amount)
    {
        double paid = 0;
        double cashPaid = 0;
        for (const Json &payment : request.value("payment", Json::array())) {
            const double value = numberAt(payment, "amount");
            paid += value;
            if (textAt(payment, "paymentType") == u"Cash")
                cashPaid += value;
            addTo(m_byPayment, textAt(payment, "paymentType"), sign * value);
        }
        // Change is given in cash.
        m_cash += sign * (cashPaid - std::max(0.0, paid - amount));
    }

    // Rows merge on the article name and the first label, so one name under two tax labels gives
    // two rows. The gtin is not part of the key; a row keeps the one from the item that opened it.
    void addArticle(const Json &item, double sign)
    {
        const QString name = textAt(item, "name");
        const Json labels = item.value("labels", Json::array());
        // front() must not be called on an empty array, so an item without labels is grouped under
        // an empty label.
        const QString label = labels.empty() ? QString() : textOf(labels.front());
        bool merged = false;
        for (Json &row : m_byArticle) {
            if (textAt(row, "articleName") == name && textAt(row, "taxLabel") == label) {
                row["amount"] = row["amount"].get<double>() + sign * numberAt(item, "totalAmount");
                row["quantity"] = row["quantity"].get<double>() + sign * numberAt(item, "quantity");
                merged = true;
            }
        }
        if (merged)
            return;
        Json row = Json::object();
        row["amount"] = sign * numberAt(item, "totalAmount");
        row["articleName"] = name.toStdString();
        row["gtin"] = item.value("gtin", Json(nullptr));
        row["quantity"] = sign * numberAt(item, "quantity");
        row["taxLabel"] = label.toStdString();
        m_byArticle.push_back(std::move(row));
    }

    // Keeps one row per label. Category and rate come from the tax item that opens the row; later
    // ones add only their amount.
    void addTax(const Json &tax, double sign)
    {
        for (Json &row : m_byTax) {
            if (textAt(row, "label") == textAt(tax, "label")) {
                row["amount"] = row["amount"].get<double>() + sign * numberAt(tax, "amount");
                return;
            }
        }
        Json row = Json::object();
        row["amount"] = sign * numberAt(tax, "amount");
        row["category"] = textAt(tax, "categoryName").toStdString();
        row["label"] = textAt(tax, "label").toStdString();
        row["rate"] = numberAt(tax, "rate");
        m_byTax.push_back(std::move(row));
    }

    // These rows already have the shape of the reply; only the rounding in toJson is still to
    // come.
    Json m_byArticle = Json::array();
    Amounts m_byCashier;
    Amounts m_byPayment;
    Json m_byTax = Json::array();
    double m_total = 0;
    double m_cash = 0;
};

// Recomputes everything from the journal and the movements on each call, so there are no stored
// totals to keep in step when a receipt is added.
Json summaryOf(StandinState &state)
{
    Json &ops = operations(state);
    // periodFrom is an index into the journal, not a time. The clamp keeps it in range: 12 with a
    // journal of 5 entries becomes 5, and the loop below does not run.
    const qsizetype from =
        std::clamp<qsizetype>(ops["periodFrom"].get<qint64>(), 0, state.journal.size());
    Summary summary(ops["cashInRegister"].get<double>());
    for (qsizetype i = from; i < state.journal.size(); ++i)
        summary.addReceipt(requestOf(state.journal[i]), resultOf(state.journal[i]));
    // No start index is needed here, because closePeriod empties this list.
    for (const Json &movement : ops["cashMovements"])
        summary.addMovement(movement);
    return summary.toJson(ops["startOfPeriod"]);
}

StandinReply getSummary(StandinState &state, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(summaryOf(state));
}

// A new period; with resetCash the register starts from no cash, else it keeps it.
StandinReply closePeriod(StandinState &state, const StandinRequest &request, const QStringList &)
{
    // Only the exact text "true" resets the cash; a missing parameter or "1" keeps it.
    const bool resetCash = request.query.queryItemValue(QStringLiteral("resetCash")) == u"true";
    // This has to come before the assignments below, since summaryOf reads the very fields they
    // overwrite.
    const double cash = summaryOf(state)["totalCash"].get<double>();
    Json &ops = operations(state);
    ops["cashInRegister"] = resetCash ? 0.0 : cash;
    // The journal is not cut; the new period starts at its current end.
    ops["periodFrom"] = qint64(state.journal.size());
    ops["startOfPeriod"] = nowText().toStdString();
    ops["cashMovements"] = Json::array();
    return StandinReply::noContent();
}

// Validates and records one movement for both directions. The kind is stored as it is and
// Summary::addMovement looks for "withdraw", so that text must stay the same in both places. Field
// errors are collected and returned together, and an error reply leaves the operations without a
// new movement.
StandinReply moveCash(StandinState &state, const StandinRequest &request, const char *kind)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A cash movement"));
    StandinFieldErrors errors;
    const Json *amount = valueAt(*body, "amount");
    if (!amount)
        errors.add(QStringLiteral("amount"), QStringLiteral("2800"));
    else if (!amount->is_number() || amount->get<double>() <= 0)
        errors.add(QStringLiteral("amount"), QStringLiteral("2805"));
    const Json *cashier = valueAt(*body, "cashier");
    if (cashier && !cashier->is_string())
        errors.add(QStringLiteral("cashier"), QStringLiteral("2806"));
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid cash movement"), errors);
    // amount cannot be null here, because a missing one has added an error above. The value is
    // rounded like totalCash, so the two can be compared.
    const double value = standinRound(amount->get<double>(), 2);
    // Taking out exactly what is there is allowed: with 100 in the register, 100 passes and 100.01
    // does not.
    if (QLatin1String(kind) == u"withdraw" && value > summaryOf(state)["totalCash"].get<double>())
        return StandinReply::error(400, QStringLiteral("Not enough cash in the register"));
    Json movement = Json::object();
    movement["kind"] = kind;
    movement["cashier"] = cashier ? *cashier : Json(nullptr);
    movement["amount"] = value;
    movement["at"] = nowText().toStdString();
    operations(state)["cashMovements"].push_back(std::move(movement));
    return StandinReply::json(summaryOf(state));
}

StandinReply deposit(StandinState &state, const StandinRequest &request, const QStringList &)
{
    return moveCash(state, request, "deposit");
}

StandinReply withdraw(StandinState &state, const StandinRequest &request, const QStringList &)
{
    return moveCash(state, request, "withdraw");
}

// The reports the middleware renders, by endpoint name, with the title it gives them.
QString reportTitle(const QString &name, const Json &parameters)
{
    // The one report with two titles: with a fromDate it is a daily report, without one a snapshot
    // of the current state.
    if (name == u"summary")
        return valueAt(parameters, "fromDate") ? QStringLiteral("Дневни извештај") : QStringLiteral("Пресек стања");
    static const QList<std::pair<QString, QString>> titles = {
        {QStringLiteral("summaryByTax"), QStringLiteral("Извештај по пореским стопама")},
        {QStringLiteral("summaryByCashiers"), QStringLiteral("Промет по касирима")},
        {QStringLiteral("summaryByPaymentTypes"), QStringLiteral("Промет по начинима плаћања")},
        {QStringLiteral("summaryByArticles"), QStringLiteral("Промет по артиклима")},
        {QStringLiteral("summaryByCategories"), QStringLiteral("Промет по категоријама")},
        {QStringLiteral("transactions"), QStringLiteral("Трансакције")},
        {QStringLiteral("advance-receipts"), QStringLiteral("Авансни рачуни")},
        {QStringLiteral("inventory"), QStringLiteral("Стање залиха")},
    };
    for (const auto &[key, title] : titles)
        if (key == name)
            return title;
    // A name outside the table serves as its own title, so such a report still renders.
    return name;
}

// The parameters the report was asked with, so that a rendering shows what it answers.
QStringList parameterLines(const Json &parameters)
{
    QStringList lines;
    // The lines follow the order of this list, not that of the request.
    for (const char *key : {"fromDate", "toDate", "cashier", "posName", "status", "articleUuid",
                            "articleName", "categoryUuid", "onlyWithQuantity"}) {
        const Json *value = valueAt(parameters, key);
        if (!value || value->is_null())
            continue;
        // Texts print without quotes and other values as JSON, so a boolean gives
        // "onlyWithQuantity: true".
        lines.append(QStringLiteral("%1: %2").arg(QLatin1String(key),
                                                  value->is_string() ? textOf(*value)
                                                                     : QString::fromStdString(value->dump())));
    }
    const Json *types = valueAt(parameters, "invoiceTypes");
    if (types && types->is_array()) {
        QStringList names;
        for (const Json &type : *types)
            names.append(textOf(type));
        lines.append(QStringLiteral("invoiceTypes: ") + names.join(u','));
    }
    return lines;
}

// Builds the text that the renderings share. The summary must come from Summary::toJson, because
// totalByPaymentType is read without checking that it exists.
QStringList reportLines(const QString &name, const Json &parameters, const Json &summary)
{
    QStringList lines{
        reportTitle(name, parameters), name.toUpper(), textAt(summary, "startOfPeriod"),
        QStringLiteral("TOTAL %1").arg(standinFixed(numberAt(summary, "total"), 2)),
        QStringLiteral("CASH %1").arg(standinFixed(numberAt(summary, "totalCash"), 2))};
    lines.append(parameterLines(parameters));
    for (const Json &row : summary["totalByPaymentType"])
        lines.append(QStringLiteral("%1 %2").arg(textAt(row, "paymentType"),
                                                 standinFixed(numberAt(row, "amount"), 2)));
    return lines;
}

// The cloud USB printers' types, in the case their reply key carries.
const QStringList &printerTypes()
{
    static const QStringList types{QStringLiteral("EscPos"), QStringLiteral("Cpcl"),
                                   QStringLiteral("StarGraphic")};
    return types;
}

// A spreadsheet of the lines as tab-separated rows (the stand-in writes no zip).
QByteArray renderSheet(const QStringList &lines)
{
    return lines.join(u'\n').toUtf8() + '\n';
}

// Text for a receipt printer: reset, the lines, a cut.
QByteArray renderPrinterData(const QString &type, const QStringList &lines)
{
    const QByteArray text = lines.join(u'\n').toUtf8();
    // CPCL states the label height in its first line, so it is counted beforehand at 30 per line:
    // 10 lines give 300.
    if (type == u"Cpcl")
        return "! 0 200 200 " + QByteArray::number(lines.size() * 30) + " 1\r\n" + text + "\r\nPRINT\r\n";
    // EscPos and StarGraphic both take this form. The length 2 covers the escape byte and "@",
    // which is no hex digit and so ends the hex escape.
    return QByteArray("\x1b@", 2) + text + "\n\x1dV\x01";
}

// The message is not addressed to one client; the id ties it to the request that named it.
void pushProgress(MwStandin &standin, const QString &progressId, int total, int current)
{
    standin.pushToAll(dumpBytes(Json{
        {"type", "ProgressUpdate"},
        {"data", {{"id", progressId.toStdString()}, {"total", total}, {"current", current}}}}));
}

// A report's run: "reportRunMs" in the operations, 0 answers at once.
qint64 reportRunMs(StandinState &state)
{
    // A missing, non-integer or negative value counts as 0, so callers only compare with 0.
    const Json *run = valueAt(operations(state), "reportRunMs");
    return run && run->is_number_integer() ? std::max<qint64>(0, run->get<qint64>()) : 0;
}

// Checks the name, format and dates first, so a refused request pushes no progress and leaves no
// log or print entry. It is reached both directly through the route and from the last timer of
// runReport.
StandinReply report(MwStandin &standin, const StandinRequest &request, const QStringList &args)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // The name goes into the file name, hence the narrow character set. It is not held to a list
    // of known reports.
    if (!name.match(args[0]).hasMatch())
        return StandinReply::error(404, QStringLiteral("No report %1").arg(args[0]));
    Json parameters = Json::object();
    // A body of JSON null stands for a report without parameters.
    if (request.body.trimmed() != "null") {
        const std::optional<Json> body = objectBody(request);
        if (!body)
            return notAnObject(QStringLiteral("The report parameters"));
        parameters = *body;
    }
    const Json *formatValue = valueAt(parameters, "format");
    if (formatValue && !formatValue->is_null() && !formatValue->is_string())
        return StandinReply::error(400, QStringLiteral("format is a text"));
    const QString format = textAt(parameters, "format").isEmpty() ? QStringLiteral("png")
                                                                  : textAt(parameters, "format").toLower();
    QString printerType;
    // The comparison ignores case, but the reply key needs the listed spelling: "escpos" leads to
    // "reportImageEscPosBase64". An empty printerType afterwards means the format is not a
    // printer's.
    for (const QString &type : printerTypes())
        if (type.toLower() == format)
            printerType = type;
    if (format != u"png" && format != u"pdf" && format != u"xlsx" && printerType.isEmpty())
        return StandinReply::error(400, QStringLiteral("Unsupported format %1").arg(format));
    for (const char *key : {"fromDate", "toDate"}) {
        const Json *date = valueAt(parameters, key);
        if (date && !date->is_null() && !QDate::fromString(textAt(parameters, key), Qt::ISODate).isValid())
            return StandinReply::error(400, QStringLiteral("%1 is yyyy-MM-dd").arg(QLatin1String(key)));
    }
    StandinState &state = standin.state();
    const QStringList lines = reportLines(args[0], parameters, summaryOf(state));
    // Progress for the overlay of the request that named an id; a report that runs for a
    // while pushes it as it goes (MwStandin::runReport).
    const QString progressId = textAt(parameters, "progressId");
    // With a run time set, runReport has already scheduled its own steps, and pushing three more
    // here would repeat the progress.
    if (!progressId.isEmpty() && reportRunMs(state) == 0) {
        for (int step = 1; step <= 3; ++step)
            pushProgress(standin, progressId, 3, step);
    }
    Json &ops = operations(state);
    const QString email = textAt(parameters, "email");
    if (!email.isEmpty())
        emailLogEntry(ops, QStringLiteral("REPORT"), args[0], email, format);
    // Only the JSON value true counts, not 1 or the text "true".
    if (parameters.value("print", Json(false)) == Json(true))
        keepLast(ops["printed"], Json{{"kind", "report"}, {"name", args[0].toStdString()}});
    const QString from = textAt(parameters, "fromDate");
    const QString base = args[0] + (from.isEmpty() ? QString() : u'_' + from);
    const QString extension = printerType.isEmpty() ? format : QStringLiteral("bin");
    Json reply = Json::object();
    reply["reportName"] = reportTitle(args[0], parameters).toStdString();
    reply["filename"] = (base + u'.' + extension).toStdString();
    reply["reportText"] = lines.join(u'\n').toStdString();
    // The image, PDF and sheet keys are always present, null when another format was asked for;
    // the printer key is added only for a printer format.
    reply["reportImagePngBase64"] = format == u"png" ? Json(base64(renderPng(lines))) : Json(nullptr);
    const Json pdf = format == u"pdf" ? Json(base64(renderPdf(lines))) : Json(nullptr);
    reply["reportPdfBase64"] = pdf;
    reply["reportImagePdfBase64"] = pdf;
    reply["reportXlsxBase64"] = format == u"xlsx" ? Json(base64(renderSheet(lines))) : Json(nullptr);
    if (!printerType.isEmpty())
        reply[("reportImage" + printerType + "Base64").toStdString()] = base64(renderPrinterData(printerType, lines));
    return StandinReply::json(reply);
}

// Both bounds are inclusive and compare whole days, so a mail sent late on the last day still
// matches. An empty email or number does not filter.
bool emailRowMatches(const Json &row, const std::optional<QDate> &from, const std::optional<QDate> &to,
                     const QString &email, const QString &number)
{
    const QDate sent = QDateTime::fromString(textAt(row, "sentAt"), Qt::ISODateWithMs).date();
    if ((from && sent < *from) || (to && sent > *to))
        return false;
    if (!email.isEmpty() && !textAt(row, "recipient").contains(email, Qt::CaseInsensitive))
        return false;
    return number.isEmpty() || textAt(row, "documentNumber").contains(number, Qt::CaseInsensitive);
}

StandinReply emailLog(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const QUrlQuery &query = request.query;
    const QString order = query.queryItemValue(QStringLiteral("order"));
    // There is no default order; a request without the parameter is refused.
    if (order != u"asc" && order != u"desc")
        return StandinReply::error(400, QStringLiteral("order must be asc or desc"));
    std::optional<QDate> from, to;
    // The loop writes through pointers, so an absent parameter leaves its optional empty, which
    // emailRowMatches takes as no bound.
    for (const auto &[key, date] : {std::pair{QStringLiteral("fromDate"), &from},
                                    std::pair{QStringLiteral("toDate"), &to}}) {
        if (!query.hasQueryItem(key))
            continue;
        *date = QDate::fromString(query.queryItemValue(key), Qt::ISODate);
        if (!(*date)->isValid())
            return StandinReply::error(400, QStringLiteral("%1 is yyyy-MM-dd").arg(key));
    }
    // Full decoding turns an escape such as %40 into "@", so that the text can match a stored
    // address.
    const QString email = query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
    const QString number = query.queryItemValue(QStringLiteral("documentNumber"), QUrl::FullyDecoded);
    QList<Json> rows;
    for (const Json &row : operations(state)["emailLog"]) {
        // The rows are copied, so the sorting and moving below leave the log as it was.
        if (emailRowMatches(row, from, to, email, number))
            rows.append(row);
    }
    // Comparing as text follows the time while the entries share one ISO form. The stable sort
    // keeps entries with equal times in log order, in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&order](const Json &a, const Json &b) {
        return order == u"asc" ? textAt(a, "sentAt") < textAt(b, "sentAt")
                               : textAt(a, "sentAt") > textAt(b, "sentAt");
    });
    Json out = Json::array();
    for (Json &row : rows)
        out.push_back(std::move(row));
    return StandinReply::json(out);
}

} // namespace

// Handlers that work on the state alone go through addStateRoute. The report also pushes progress
// and so needs the whole object, which its lambda captures. The "{}" in its path arrives as
// args[0].
void MwStandin::addFinancialRoutes()
{
    addStateRoute("GET", QStringLiteral("financial/summary"), getSummary);
    addStateRoute("DELETE", QStringLiteral("financial/summary"), closePeriod);
    addStateRoute("POST", QStringLiteral("financial/deposit"), deposit);
    addStateRoute("POST", QStringLiteral("financial/withdraw"), withdraw);
    m_routes.add("POST", QStringLiteral("financial/report/{}"),
                 [this](const StandinRequest &request, const QStringList &args) {
                     return report(*this, request, args);
                 });
    addStateRoute("GET", QStringLiteral("email-log"), emailLog);
    // {"runMs": n}: reports run n ms, pushing their progress meanwhile; 0 answers at once.
    m_control.add("POST", QStringLiteral("__control/reports"),
                  [this](const StandinRequest &request, const QStringList &) {
                      // An unusable body and a missing runMs both end as a null pointer, so one
                      // check covers them.
                      const std::optional<Json> body = objectBody(request);
                      const Json *run = body ? valueAt(*body, "runMs") : nullptr;
                      if (!run || !run->is_number_integer() || run->get<qint64>() < 0)
                          return StandinReply::error(400, QStringLiteral("runMs must be 0 or more"));
                      operations(m_state)["reportRunMs"] = run->get<qint64>();
                      return StandinReply::json(Json{{"runMs", run->get<qint64>()}});
                  });
}

// Takes over a report request when a run time is set. False means nothing was scheduled and the
// request is still to be answered; true means the reply will go out later through delivery.
bool MwStandin::runReport(const StandinRequest &request, const StandinDelivery &delivery)
{
    const qint64 runMs = reportRunMs(m_state);
    if (request.method != "POST" || !request.path.startsWith(QLatin1String("financial/report/")) || runMs == 0)
        return false;
    const std::optional<Json> body = objectBody(request);
    const QString progressId = body ? textAt(*body, "progressId") : QString();
    constexpr int kSteps = 5;
    // The timers compare this copy with m_generation when they fire, so a change in between
    // cancels what they would have done.
    const quint64 generation = m_generation;
    for (int step = 1; step <= kSteps; ++step) {
        // The steps leave one interval before the reply: with 6000 ms they fire at 1000 to 5000
        // and the reply follows at 6000. Values are captured by copy because this function has
        // returned by then, and passing this as context makes Qt drop the timer when the object is
        // destroyed.
        QTimer::singleShot(int(runMs * step / (kSteps + 1)), this, [this, delivery, progressId, step, generation] {
            // A client that gave up sees no more progress.
            if (generation != m_generation || progressId.isEmpty() || !delivery.socket
                || delivery.socket->state() != QAbstractSocket::ConnectedState)
                return;
            pushProgress(*this, progressId, kSteps, step);
        });
    }
    QTimer::singleShot(int(runMs), this, [this, request, delivery, generation] {
        if (generation != m_generation) {
            // No reply is sent for an earlier generation; closing the connection keeps the client
            // from waiting for one.
            if (delivery.socket)
                delivery.socket->disconnectFromHost();
            return;
        }
        // The report is computed now, so its figures are those at the end of the run. This happens
        // even if the client has gone, and its log and print entries are still made.
        const StandinReply reply = m_routes.dispatch(request).value_or(
            StandinReply::error(404, QStringLiteral("No endpoint")));
        answerHandled(std::nullopt, reply, delivery);
    });
    return true;
}
