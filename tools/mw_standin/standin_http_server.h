// The HTTP side of the stand-in: QAbstractHttpServer hands it every request, and a
// WebSocket upgrade only when the stand-in says the path is its own.
#pragma once

#include "mw_standin.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

class StandinHttpServer : public QAbstractHttpServer
{
public:
    explicit StandinHttpServer(MwStandin *owner)
        : m_owner(owner)
    {}

    static QHttpServerResponder responderFor(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        return makeResponder(request, socket);
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        return m_owner->handleHttp(request, socket);
    }

    // Only an upgrade to a path other than "messaging" ends here.
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket)
            .write(standin_json::dumpBytes(errorBody(QStringLiteral("No WebSocket here"), 404)),
                   "application/json", QHttpServerResponder::StatusCode::NotFound);
    }

private:
    MwStandin *m_owner;
};

