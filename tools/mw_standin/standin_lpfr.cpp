// The fiscal processor's own calls: status, internal status, PIN check, attention.
//
// The security element's state lives in state.fiscal["lpfr"], seeded on first use from the
// fixture's "lpfr" part: "pin" (the PIN that unlocks it), "pinRequired", "attemptsLeft"
// (5 in a row lock the card), "make", "model", "softwareVersion", "hardwareVersion",
// "serialNumber", and the release ("branch", "versionCode", "appletVersion") and the
// certificate's validity ("certificateNotValidBefore", "certificateNotValidAfter") when the
// fixture names them. A reset of the stand-in goes back to the fixture.
#include "mw_standin.h"

#include <QDateTime>

using namespace standin_json;

namespace {

constexpr qint64 kPinAttempts = 5;

Json defaultLpfr()
{
    // No PIN of its own: a fixture without one accepts none.
    Json lpfr = Json::object();
    lpfr["pinRequired"] = false;
    lpfr["attemptsLeft"] = kPinAttempts;
    lpfr["make"] = "Dunex";
    lpfr["model"] = "LPFR";
    lpfr["softwareVersion"] = "3.4.0";
    lpfr["hardwareVersion"] = "1.0";
    lpfr["serialNumber"] = "LPFR-0001";
    return lpfr;
}

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

std::string text(const Json &object, const char *key)
{
    const Json *value = valueAt(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

} // namespace

bool MwStandin::processorReachable()
{
    // The virtual processor is always there; the local one only at an address it listens
    // on: the fixture's "lpfr"."reachableUrls", else the fixture's own address.
    const Json *vpfr = valueAt(m_state.settings, "vpfrEnabled");
    if (vpfr && *vpfr == Json(true))
        return true;
    const Json *url = valueAt(m_state.settings, "lpfrUrl");
    if (!url || !url->is_string())
        return true;
    const Json &lpfr = lpfrState();
    Json reachable = Json::array();
    if (const Json *listed = valueAt(lpfr, "reachableUrls"); listed && listed->is_array())
        reachable = *listed;
    else if (const Json *settings = valueAt(m_fixture, "settings"))
        if (const Json *own = valueAt(*settings, "lpfrUrl"))
            reachable.push_back(*own);
    for (const Json &address : reachable)
        if (address == *url)
            return true;
    return false;
}

Json &MwStandin::lpfrState()
{
    Json &fiscal = m_state.fiscal;
    if (!fiscal.contains("lpfr") || !fiscal["lpfr"].is_object()) {
        Json seeded = defaultLpfr();
        if (const Json *fromFixture = valueAt(m_fixture, "lpfr"); fromFixture && fromFixture->is_object()) {
            for (auto it = fromFixture->begin(); it != fromFixture->end(); ++it)
                seeded[it.key()] = it.value();
        }
        fiscal["lpfr"] = std::move(seeded);
    }
    return fiscal["lpfr"];
}

namespace {

Json gscCodes(bool locked, bool pinRequired)
{
    return Json::array({locked ? "2110" : (pinRequired ? "1500" : "0000")});
}

StandinReply statusReply(const StandinState &state, const Json &lpfr)
{
    const bool pinRequired = lpfr.value("pinRequired", false);
    const bool locked = lpfr.value("attemptsLeft", kPinAttempts) <= 0;
    Json status = Json::object();
    status["isPinRequired"] = pinRequired || locked;
    status["auditRequired"] = false;
    status["sdcDateTime"] = now().toStdString();
    status["lastInvoiceNumber"] =
        state.journal.isEmpty()
            ? Json(nullptr)
            : Json(text(state.journal.last().value("invoiceResponse", Json::object()), "invoiceNumber"));
    status["protocolVersion"] = "2.0";
    status["secureElementVersion"] = "3.1.4";
    status["hardwareVersion"] = lpfr.value("hardwareVersion", "");
    status["softwareVersion"] = lpfr.value("softwareVersion", "");
    status["deviceSerialNumber"] = lpfr.value("serialNumber", "");
    status["make"] = lpfr.value("make", "");
    const Json *vpfr = valueAt(state.settings, "vpfrEnabled");
    status["model"] = vpfr && *vpfr == Json(true) ? Json("VPFR") : Json(lpfr.value("model", ""));
    status["mssc"] = Json::array();
    status["gsc"] = gscCodes(locked, pinRequired);
    status["supportedLanguages"] = Json::array({"sr-Cyrl-RS", "sr-Latn-RS", "en-US"});
    status["uid"] = text(state.fiscal, "signedBy");
    status["taxCoreApi"] = text(state.fiscal, "verificationUrlBase");
    status["currentTaxRates"] = state.currentTaxRates;
    status["allTaxRates"] = state.allTaxRates;
    return StandinReply::json(status);
}

StandinReply internalStatusReply(const StandinState &state, const Json &lpfr)
{
    const Json &fiscal = state.fiscal;
    const qint64 attempts = lpfr.value("attemptsLeft", kPinAttempts);
    const bool pinRequired = lpfr.value("pinRequired", false);
    Json internal = Json::object();
    internal["address"] = text(fiscal, "address");
    internal["businessName"] = text(fiscal, "businessName");
    internal["city"] = text(fiscal, "district");
    internal["country"] = "RS";
    internal["currentDateTime"] = now().toStdString();
    internal["deviceSerialNumber"] = lpfr.value("serialNumber", "");
    internal["environment"] = "Sandbox";
    internal["hardwareVersion"] = lpfr.value("hardwareVersion", "");
    internal["isInternetAvailable"] = true;
    internal["isCertificateValid"] = true;
    internal["lpfrState"] = "Running";
    internal["make"] = lpfr.value("make", "");
    internal["model"] = lpfr.value("model", "");
    internal["mrc"] = text(fiscal, "mrc");
    internal["secureElementState"] =
        attempts <= 0 ? "Locked" : (pinRequired ? "PinRequired" : "Ready");
    internal["serialNumber"] = text(fiscal, "signedBy");
    internal["shopName"] = text(fiscal, "locationName");
    internal["smartCardState"] = "Present";
    internal["softwareVersion"] = lpfr.value("softwareVersion", "");
    // The release and the certificate's validity, as far as the shop's processor has them:
    // left out where the fixture names none, as a processor that does not tell them would.
    for (const char *key : {"branch", "versionCode", "appletVersion", "certificateNotValidBefore",
                            "certificateNotValidAfter"})
        if (const auto it = lpfr.find(key); it != lpfr.end())
            internal[key] = *it;
    internal["taxCoreApiState"] = "Online";
    internal["tin"] = text(fiscal, "tin");
    internal["criticals"] = Json::array();
    internal["warnings"] = Json::array();
    internal["pinAttemptsLeft"] = attempts;
    return StandinReply::json(internal);
}

// {"pin": text}. The right PIN unlocks the security element; each wrong one uses an
// attempt, and after the last one the card stays locked, the right PIN included.
StandinReply enterPin(Json &lpfr, const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    const Json *pin = body ? valueAt(*body, "pin") : nullptr;
    if (!pin || !pin->is_string()) {
        StandinFieldErrors errors;
        errors.add(QStringLiteral("pin"), pin ? QStringLiteral("2806") : QStringLiteral("2800"));
        return fieldErrorReply(QStringLiteral("Invalid PIN request"), errors);
    }
    qint64 attempts = lpfr.value("attemptsLeft", kPinAttempts);
    Json answer = Json::object();
    if (attempts <= 0) {
        answer["statusCode"] = "2110";
        answer["secureElementStatusCode"] = "6983";
        answer["attemptsLeft"] = qint64(0);
    } else if (!text(lpfr, "pin").empty() && pin->get<std::string>() == text(lpfr, "pin")) {
        lpfr["pinRequired"] = false;
        lpfr["attemptsLeft"] = kPinAttempts;
        answer["statusCode"] = "0100";
        answer["secureElementStatusCode"] = "9000";
        answer["attemptsLeft"] = kPinAttempts;
    } else {
        attempts -= 1;
        lpfr["attemptsLeft"] = attempts;
        answer["statusCode"] = attempts <= 0 ? "2110" : "2100";
        answer["secureElementStatusCode"] =
            attempts <= 0 ? std::string("6983") : "63C" + std::to_string(attempts);
        answer["attemptsLeft"] = attempts;
    }
    return StandinReply::json(answer);
}

// Sets parts of the security element's state: {"pinRequired", "attemptsLeft", "pin"}.
StandinReply changeLpfr(Json &lpfr, const StandinRequest &request)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return StandinReply::error(400, QStringLiteral("The fiscal processor state is a JSON object"));
    for (auto it = body->begin(); it != body->end(); ++it)
        lpfr[it.key()] = it.value();
    return StandinReply::json(lpfr);
}

} // namespace

void MwStandin::addLpfrRoutes()
{
    m_routes.add("GET", QStringLiteral("status"), [this](const StandinRequest &, const QStringList &) {
        if (!processorReachable())
            return StandinReply::error(503, QStringLiteral("The fiscal processor does not answer"));
        StandinReply reply = statusReply(m_state, lpfrState());
        return reply;
    });
    m_routes.add("GET", QStringLiteral("status/internal"),
                 [this](const StandinRequest &, const QStringList &) {
                     return internalStatusReply(m_state, lpfrState());
                 });
    m_routes.add("POST", QStringLiteral("pin/internal"),
                 [this](const StandinRequest &request, const QStringList &) {
                     return enterPin(lpfrState(), request);
                 });
    m_routes.add("GET", QStringLiteral("attention"), [this](const StandinRequest &, const QStringList &) {
        if (!processorReachable())
            return StandinReply::error(503, QStringLiteral("The fiscal processor does not answer"));
        return StandinReply::json(Json::object());
    });
    m_control.add("POST", QStringLiteral("__control/lpfr"),
                  [this](const StandinRequest &request, const QStringList &) {
                      return changeLpfr(lpfrState(), request);
                  });
}
