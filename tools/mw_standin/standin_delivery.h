// How an answer goes out on one connection: the connection, and what a fault does to the
// answer on its way there.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpSocket>

#include <optional>

class QHttpServerRequest;

struct StandinDelivery
{
    // The server keeps one request object per connection while the connection lives; it is
    // read only while the socket is still connected.
    const QHttpServerRequest *http = nullptr;
    QPointer<QTcpSocket> socket;
    int delayMs = 0;
    bool drop = false; // closed without an answer
    bool cut = false;  // closed inside the answer's head
    std::optional<QByteArray> body; // sent in place of the answer's body
};
