// The support report: the middleware backs the device up to the cloud and names the file.
#include "mw_standin.h"

// The handler goes straight into m_routes because it uses no state: it checks the body and names a
// file, and no backup is made.
void MwStandin::addSessionRoutes()
{
    m_routes.add("POST", QStringLiteral("device/backup"), [](const StandinRequest &request, const QStringList &) {
        const std::optional<Json> body = objectBody(request);
        if (!body)
            return StandinReply::error(400, QStringLiteral("The backup request is a JSON object"));
        const Json *cloud = rec::find(*body, "cloud");
        // Must be given as true or false, though either value leads to the same reply.
        if (!cloud || !cloud->is_boolean())
            return StandinReply::error(400, QStringLiteral("The field cloud is required"));
        Json reply = Json::object();
        const Json *support = rec::find(*body, "support");
        // A missing "support", or one that is not a boolean, counts as false.
        reply["filename"] = (support && support->is_boolean() && support->get<bool>())
                                ? "support-backup.zip"
                                : "backup.zip";
        return StandinReply::json(reply);
    });
}
