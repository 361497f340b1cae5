// What the shell asks of the middleware beyond the device routes: tests set the device
// reply's language and version verdicts (as the real middleware learns them from its
// server) through the control endpoint.
#include "mw_standin.h"

void MwStandin::addShellRoutes()
{
    // Merges the object's keys into the GET device reply; a null value removes the key.
    // {"applicationLanguage": "en-US"}, {"belowMinAllowed": true, "minAllowedVersion": 130}
    m_control.add("POST", QStringLiteral("__control/device"),
                  [this](const StandinRequest &request, const QStringList &) {
                      const std::optional<Json> body = objectBody(request);
                      if (!body)
                          return StandinReply::error(400, QStringLiteral("The device changes are a JSON object"));
                      if (!m_state.device.is_object())
                          m_state.device = Json::object();
                      for (auto it = body->begin(); it != body->end(); ++it) {
                          if (it->is_null())
                              m_state.device.erase(it.key());
                          else
                              m_state.device[it.key()] = *it;
                      }
                      return StandinReply::json(m_state.device);
                  });
}
