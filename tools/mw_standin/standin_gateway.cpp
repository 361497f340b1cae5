// The instant-payment gateway (zelp/...) and the card terminal's cancel (eftpos/cancel).
// Every gateway answer is the gateway's result record, failures included.
#include "mw_standin.h"
#include "standin_gateway.h"
#include "standin_operations.h"

#include <QBuffer>
#include <QImage>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace standin_json;

namespace standin_gateway {

namespace {

// Every answer carries the same five keys, and a part the caller doesn't supply stays null instead
// of missing, so a reader can look up any key without checking for it first.
Json resultJson(bool success, const Json &transaction = Json(nullptr),
                const Json &qrCode = Json(nullptr), const Json &ipsStatus = Json(nullptr))
{
    Json out = Json::object();
    out["success"] = success;
    out["errorResponse"] = nullptr;
    out["transactionPublic"] = transaction;
    out["ipsQrCodeBase64"] = qrCode;
    out["ipsStatus"] = ipsStatus;
    return out;
}

// Starts from the failed result record and fills only errorResponse. The status goes both into the
// body and onto the HTTP reply, so the two can't disagree.
StandinReply refusal(int status, const QString &message)
{
    Json out = resultJson(false);
    out["errorResponse"] = Json{{"status", status}, {"message", message.toStdString()}};
    return StandinReply::json(out, status);
}

// Copies just four fields, so the poll counter, payAfterPolls and the scanned text stay out of the
// answer. at() throws on a missing key, so each stored transaction must have all four.
Json publicOf(const Json &transaction)
{
    Json out = Json::object();
    for (const char *key : {"id", "status", "amount", "authorized"})
        out[key] = transaction.at(key);
    return out;
}

// Status changes go through here because authorized has to follow status: it is true for Paid and
// false for every other status. The string_view makes the comparison one of text, not of pointers.
void setStatus(Json &transaction, const char *status)
{
    transaction["status"] = status;
    transaction["authorized"] = std::string_view(status) == "Paid";
}

// nullptr passes as "not given"; a value that is present must be a real boolean, so 0 or "true" is
// rejected.
bool isFlag(const Json *value)
{
    return !value || value->is_boolean();
}

} // namespace

// The functions here reach the gateway's state through this one, which makes the order of calls
// irrelevant: the first call fills the gaps and later calls find nothing to add. Counters and
// transactions therefore survive, and a key explicitly set to null is kept, since contains() is
// true for it.
Json &gateway(StandinState &state)
{
    Json &g = state.gateway;
    if (!g.is_object())
        g = Json::object();
    // A fixture may set some of them; the rest take their defaults.
    const std::pair<const char *, Json> defaults[] = {
        {"allowIpsSkeniraj", true}, {"allowIpsPokazi", true}, {"withIpsStatus", true},
        {"payAfterPolls", nullptr}, {"pollMs", 200},          {"transactions", Json::array()},
        {"nextId", 1},              {"terminalCancels", 0},   {"payeeAccount", "160-0000000123456"}};
    for (const auto &[key, value] : defaults)
        if (!g.contains(key))
            g[key] = value;
    // Completed key by key like the outer object, so a fixture that sets only the mode, for
    // example, still gets the counters and the other defaults.
    Json &terminal = g["terminal"];
    if (!terminal.is_object())
        terminal = Json::object();
    const std::pair<const char *, Json> terminalDefaults[] = {
        {"enabled", false}, {"mode", "manual"}, {"afterMs", 0},
        {"declineMessage", "The card was declined by the terminal"},
        {"payments", 0},    {"approved", 0},    {"declined", 0}, {"cancelled", 0}};
    for (const auto &[key, value] : terminalDefaults)
        if (!terminal.contains(key))
            terminal[key] = value;
    return g;
}

// The pointer leads into the stored array, so changes through it are kept. Adding a transaction
// may move the elements; don't hold the pointer across a new payment.
Json *transaction(StandinState &state, const QString &id)
{
    for (Json &t : gateway(state)["transactions"])
        if (textAt(t, "id") == id)
            return &t;
    return nullptr;
}

// Asking is what moves a payment forward: each call counts, and the call that reaches the
// transaction's own payAfterPolls turns Pending into Paid. With payAfterPolls 3, polls 1 and 2
// still show Pending and the third shows Paid. With null it waits for settle() or a cancel. A
// transaction no longer Pending keeps its status, though its polls are still counted.
const Json *poll(StandinState &state, const QString &id)
{
    Json *t = transaction(state, id);
    if (!t)
        return nullptr;
    (*t)["polls"] = t->value("polls", qint64(0)) + 1;
    const Json *payAfter = valueAt(*t, "payAfterPolls");
    if (textAt(*t, "status") == u"Pending" && payAfter
        && (*t)["polls"].get<qint64>() >= payAfter->get<qint64>())
        setStatus(*t, "Paid");
    return t;
}

// All values are checked before the first is written, so a refused request leaves the settings as
// they were.
StandinReply configure(StandinState &state, const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return StandinReply::error(400, QStringLiteral("The gateway setting is a JSON object"));
    const Json *scan = valueAt(*body, "allowIpsSkeniraj");
    const Json *show = valueAt(*body, "allowIpsPokazi");
    const Json *withStatus = valueAt(*body, "withIpsStatus");
    const Json *payAfter = valueAt(*body, "payAfterPolls");
    const Json *pollMs = valueAt(*body, "pollMs");
    if (!isFlag(scan) || !isFlag(show) || !isFlag(withStatus))
        return StandinReply::error(400, QStringLiteral("The IPS flags are true, false or null"));
    if (payAfter && (!payAfter->is_number_integer() || payAfter->get<qint64>() < 1))
        return StandinReply::error(400, QStringLiteral("payAfterPolls is 1 or more, or null"));
    if (pollMs && (!pollMs->is_number_integer() || pollMs->get<qint64>() < 1))
        return StandinReply::error(400, QStringLiteral("pollMs is 1 or more"));
    Json &g = gateway(state);
    // Tested with contains() so that an explicit null is stored too: a null payAfterPolls switches
    // automatic payment off again. Payments already started keep the value they were created with.
    for (const char *key : {"allowIpsSkeniraj", "allowIpsPokazi", "payAfterPolls", "pollMs"})
        if (body->contains(key))
            g[key] = body->at(key);
    // Unlike the keys above, a null here changes nothing.
    if (withStatus)
        g["withIpsStatus"] = *withStatus;
    return StandinReply::json(g);
}

// Ends a pending payment by hand. The checks run in order: unknown id 404, unknown status word
// 400, already ended 409. The words are matched in lower case, while the stored status is
// capitalised.
StandinReply settle(StandinState &state, const StandinRequest &request, const QString &id)
{
    Json *t = transaction(state, id);
    if (!t)
        return StandinReply::error(404, QStringLiteral("No transaction %1").arg(id));
    const std::optional<Json> body = objectBody(request);
    const QString wanted = body ? textAt(*body, "status") : QString();
    const char *status = wanted == u"paid" ? "Paid"
        : wanted == u"refused"             ? "Refused"
        : wanted == u"expired"             ? "Expired"
                                           : nullptr;
    if (!status)
        return StandinReply::error(400, QStringLiteral("status is paid, refused or expired"));
    if (textAt(*t, "status") != u"Pending")
        return StandinReply::error(409, QStringLiteral("The transaction is %1").arg(textAt(*t, "status")));
    setStatus(*t, status);
    return StandinReply::json(publicOf(*t));
}

// Counts as a poll, so reading a transaction this way can itself turn it Paid. The answer is the
// whole stored record, not the four public fields.
StandinReply pollReply(StandinState &state, const QString &id)
{
    const Json *t = poll(state, id);
    if (!t)
        return StandinReply::error(404, QStringLiteral("No transaction %1").arg(id));
    return StandinReply::json(*t);
}

} // namespace standin_gateway

namespace {

using namespace standin_gateway;

// Has two modes: with ipsPokaziData the buyer's code was already scanned, without it the buyer
// scans a code made here. The number is taken only after every check has passed, so refused
// requests leave no gaps in the ids.
StandinReply startPayment(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return refusal(400, QStringLiteral("The payment request is a JSON object"));
    const Json *amount = valueAt(*body, "amount");
    if (!amount || !amount->is_number() || amount->get<double>() <= 0)
        return refusal(400, QStringLiteral("amount must be a number above 0"));
    const Json *shown = valueAt(*body, "ipsPokaziData");
    if (shown && (!shown->is_string() || shown->get<std::string>().empty()))
        return refusal(400, QStringLiteral("ipsPokaziData must be the scanned text or null"));
    Json &g = gateway(state);
    const char *mode = shown ? "allowIpsPokazi" : "allowIpsSkeniraj";
    // Only an explicit false blocks the mode; a null flag lets the payment through.
    if (g[mode] == Json(false))
        return refusal(403, QStringLiteral("The terminal does not allow %1").arg(QLatin1String(mode)));

    const qint64 number = g["nextId"].get<qint64>();
    g["nextId"] = number + 1;
    Json t = Json::object();
    // Padded to six digits, so number 1 gives IPS-000001. ipsQrText() uses the part after the last
    // dash as the payment reference.
    t["id"] = QStringLiteral("IPS-%1").arg(number, 6, 10, QLatin1Char('0')).toStdString();
    t["status"] = "Pending";
    t["amount"] = amount->get<double>();
    t["authorized"] = false;
    t["ipsPokaziData"] = shown ? *shown : Json(nullptr);
    t["polls"] = 0;
    // Copied at creation, so a later configure() affects new payments only.
    t["payAfterPolls"] = g["payAfterPolls"];
    g["transactions"].push_back(t);
    // The register shows a code only when the buyer scans it.
    Json qr = nullptr;
    if (!shown)
        qr = standin_operations::base64(qrCodePng(ipsQrText(state, t)));
    return StandinReply::json(resultJson(true, publicOf(t), qr));
}

// Cancelling is repeatable: a payment already cancelled, refused or expired keeps its status and
// still gets a successful answer showing it. Only a paid one is refused, with 409.
StandinReply cancelPayment(StandinState &state, const StandinRequest &, const QStringList &args)
{
    Json *t = transaction(state, args[0]);
    if (!t)
        return refusal(404, QStringLiteral("No transaction %1").arg(args[0]));
    const QString status = textAt(*t, "status");
    if (status == u"Paid")
        return refusal(409, QStringLiteral("The transaction is already paid"));
    if (status == u"Pending")
        setStatus(*t, "Cancelled");
    return StandinReply::json(resultJson(true, publicOf(*t)));
}

// When withIpsStatus is false the answer is still a success, but its ipsStatus is null.
StandinReply ipsStatus(StandinState &state, const StandinRequest &, const QStringList &)
{
    Json &g = gateway(state);
    Json status = nullptr;
    if (g["withIpsStatus"] != Json(false))
        status = Json{{"allowIpsSkeniraj", g["allowIpsSkeniraj"]},
                      {"allowIpsPokazi", g["allowIpsPokazi"]}};
    return StandinReply::json(resultJson(true, nullptr, nullptr, status));
}

} // namespace

namespace standin_gateway {

// A third part of the account is ignored, as the control digits are always worked out anew.
QString payeeAccount(StandinState &state)
{
    // Bank code, account padded to 13 digits, and the MOD 97-10 control digits.
    const QStringList parts = textAt(gateway(state), "payeeAccount").split(u'-');
    if (parts.size() != 3 && parts.size() != 2)
        return QStringLiteral("160000000012345656");
    const QString digits = parts[0] + parts[1].rightJustified(13, u'0');
    int rest = 0;
    // The two zeros hold the place of the control digits. Taking the remainder at each digit keeps
    // the number small, where the full 18 digits would overflow an int. For the default account
    // 160-0000000123456 the rest is 44, so the control digits are 98 - 44 = 54.
    for (const QChar c : digits + QStringLiteral("00"))
        rest = (rest * 10 + c.digitValue()) % 97;
    return digits + QStringLiteral("%1").arg(98 - rest, 2, 10, QLatin1Char('0'));
}

QString ipsQrText(StandinState &state, const Json &transaction)
{
    // The National Bank's IPS payment code: payee account and name, amount in RSD with a
    // decimal comma, payment code 221, and the transaction's number as the reference after
    // the two-digit model ("00": a reference without a control number).
    QString amount = QString::number(numberAt(transaction, "amount"), 'f', 2);
    amount.replace(u'.', u',');
    QString payee = textAt(state.fiscal, "businessName");
    if (payee.isEmpty())
        payee = QStringLiteral("Prodavnica");
    // The bar separates the fields of the code, so one inside the name would split it.
    payee.replace(u'|', u' ');
    const QString reference = textAt(transaction, "id").section(u'-', -1);
    // The arguments are filled in a single pass, so a "%1" inside the business name is not
    // replaced again. An amount of 1500.5 and id IPS-000001 give I:RSD1500,50 and RO:00000001.
    return QStringLiteral("K:PR|V:01|C:1|R:%1|N:%2|I:RSD%3|SF:221|RO:00%4")
        .arg(payeeAccount(state), payee.left(70), amount, reference);
}

QByteArray qrCodePng(const QString &text)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(4)
                                        .encode(text.toStdString(), 300, 300);
    // Sized from the matrix, not from the 300 asked for, so the loops stay within both. Pixels are
    // written through scanLine() because QImage pads its rows to 4 bytes.
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            row[x] = matrix.get(x, y) ? 0 : 255;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace standin_gateway

// The three payment routes are plain functions that get the state. The terminal's cancel needs the
// object itself for cancelHeldCards(), so it is a lambda on m_routes; it counts the request even
// when no payment was waiting.
void MwStandin::addGatewayRoutes()
{
    addStateRoute("POST", QStringLiteral("zelp/payment"), startPayment);
    addStateRoute("GET", QStringLiteral("zelp/cancel/{}"), cancelPayment);
    addStateRoute("GET", QStringLiteral("zelp/status/ips"), ipsStatus);
    // The terminal stops the payment it waits for; the held fiscal request then ends as
    // cancelled.
    m_routes.add("GET", QStringLiteral("eftpos/cancel"), [this](const StandinRequest &, const QStringList &) {
        Json &g = gateway(m_state);
        g["terminalCancels"] = g["terminalCancels"].get<qint64>() + 1;
        const int ended = cancelHeldCards();
        return StandinReply::json(Json{{"cancelled", true}, {"payments", ended}});
    });
}
