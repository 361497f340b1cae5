// The stand-in middleware: the REST endpoints and the WebSocket "messaging" that the client
// calls, on one port of 127.0.0.1, with an in-memory shop seeded from a JSON fixture.
// Tests start it in-process; the mw_standin program serves it for run.sh.
#pragma once

#include "standin_delivery.h"
#include "standin_http.h"
#include "standin_idempotency.h"
#include "standin_state.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QHttpServerRequest;
class QTcpSocket;
class QWebSocket;
class StandinHttpServer;

// A fault for the next matching request(s).
// - status given: the request is not handled (lost on the way, its RequestId not kept); the
//   answer is that status with body, or the error body when no body is given.
// - body without status: the request is handled, and its answer carries body instead.
// - delayMs: the answer leaves that much later; the request itself is handled at once, so a
//   fiscalised receipt is in the journal even when the client stops waiting.
// - handleAfterMs: the request reaches the middleware that much later and is handled then,
//   whether or not the client still waits; its answer follows (after delayMs more) when the
//   connection is still open.
// - path "*" matches every request but the control endpoint's: a link that is down.
struct StandinFault
{
    QString path;      // relative path without query, e.g. "invoices"; "*" for every path
    QByteArray method; // "POST"; empty matches every method
    int delayMs = 0;
    std::optional<int> status;
    std::optional<QByteArray> body;
    int times = 1; // requests it applies to
    // The connection is closed without an answer: after the request was handled (a receipt
    // fiscalised), as a middleware that goes down mid-reply; with a status given, without
    // handling it, as a request lost on the way.
    bool drop = false;
    // The request is handled, then the connection gets only the start of the answer's head
    // and is closed.
    bool cut = false;
    std::optional<int> handleAfterMs;

    // From {"path", "method", "delayMs", "status", "body", "times", "drop", "cut",
    // "handleAfterMs"}; nothing and the reason when the object does not describe a fault.
    static std::optional<StandinFault> fromJson(const Json &object, QString *error);
};

// A fiscal request held until its payment has ended on the card terminal or the gateway
// (standin_payment_holds.cpp).
struct StandinHeldPayment
{
    qint64 id = 0;
    bool card = false; // else the gateway's transaction
    QString transactionId;
    StandinRequest request;
    StandinDelivery delivery;
    std::optional<StandinIdempotency::Key> key; // its RequestId, answered when it ends
};

class MwStandin : public QObject
{
    Q_OBJECT

public:
    // Seeded from the bundled demo shop.
    explicit MwStandin(QObject *parent = nullptr);
    // Seeded from the fixture at fixturePath (a file or a resource); stops the program when
    // it does not load, as a test without its shop would prove nothing.
    explicit MwStandin(const QString &fixturePath, QObject *parent = nullptr);
    ~MwStandin() override;

    static QString bundledFixturePath();
    // Replaces the fixture and the whole state; false with the reason when the file is
    // unreadable or not a fixture (the state then stays as it was).
    bool loadFixture(const QString &path, QString *error = nullptr);
    // Grows the fixture to a shop of that many articles and first-level tiles
    // (standin_grown_shop.h) and starts over from it, so a reset keeps the size; false with
    // the reason when the fixture cannot be grown (the state then stays as it was).
    // Fiscalises that many receipts over the last two weeks, a few of them as another
    // register's; false and why when the shop cannot issue them.
    bool fillDemoJournal(int receipts, QString *error = nullptr);
    bool growShop(int articles, int tiles, QString *error = nullptr);

    // Listens on 127.0.0.1; port 0 takes a free port.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // http://127.0.0.1:<port>/ : the middleware base URL the client is configured with.
    QUrl baseUrl() const;

    // With a key, every REST request must carry "Authorization: Bearer <key>"; an empty key
    // switches the check off. The WebSocket link is not checked: the client opens it
    // without headers.
    void setApiKey(const QString &key);

    void addFault(const StandinFault &fault);
    // Removes every pending fault; how many there were.
    int clearFaults();
    // Back to the fixture: state, journal and counters; faults and records cleared.
    void reset();

    // Sends one text frame to every open WebSocket link.
    void pushToAll(const QByteArray &text);
    // Closes every WebSocket link; returns how many were open.
    int dropWebSockets();
    int webSocketCount() const;

    // What arrived (control requests excepted), oldest first. Kept for tests; a long run
    // of the program keeps only the latest.
    static constexpr qsizetype kKeptRecords = 1000;
    QList<StandinRequest> receivedRequests() const { return m_received; }
    QList<QByteArray> receivedWebSocketMessages() const { return m_receivedWs; }
    // The upgrade requests of the WebSocket links, oldest first (their headers).
    QList<StandinRequest> webSocketHandshakes() const { return m_handshakes; }
    void clearReceived();

    // Backups to a file go to this folder and restores come from it, nowhere else: a
    // temporary folder of the stand-in's own unless one is set.
    QString backupFolder() const;
    void setBackupFolder(const QString &folder);

    StandinState &state() { return m_state; }
    // The security element's PIN state (standin_lpfr.cpp), seeded from the fixture.
    Json &lpfrState();
    // The fiscal processor answers at the address the settings hold (or the virtual one is
    // in use).
    bool processorReachable();
    const StandinState &state() const { return m_state; }

Q_SIGNALS:
    void requestReceived();
    void webSocketConnected();
    void webSocketMessageReceived(const QByteArray &text);

private:
    friend class StandinHttpServer;

    bool handleHttp(const QHttpServerRequest &request, QTcpSocket *socket);
    // The request as it reaches the middleware: a repeat of a known RequestId is answered
    // with the first one's answer, anything else is handled. mayHold: a card or gateway
    // payment may hold it.
    void handleArrived(const StandinRequest &request, const StandinDelivery &delivery, bool mayHold);
    // The answer of a handled request: kept for repeats of its RequestId, sent to the repeats
    // that wait for it and to its own connection.
    void answerHandled(const std::optional<StandinIdempotency::Key> &key, const StandinReply &reply,
                       const StandinDelivery &to);
    void deliver(const StandinDelivery &to, StandinReply reply);
    void respond(const QHttpServerRequest &request, QTcpSocket *socket, StandinReply reply,
                 int delayMs);
    bool authorised(const StandinRequest &request) const;
    std::optional<StandinFault> takeFault(const StandinRequest &request);

    // The routes of each area, in the file of the area's name (standin_<area>.cpp).
    void addDeviceRoutes();
    void addUserRoutes();
    void addAdvanceLookupRoutes(); // standin_advance_lookup.cpp
    void addInvoiceRoutes();
    void addControlRoutes();
    void addMessagingRoutes();
    void addCatalogueRoutes(); // sync, categories, shortcuts, articles, clients, in that order
    void addCatalogueSyncRoutes();
    void addCategoryRoutes();
    void addShortcutRoutes();
    void addArticleRoutes();
    void addClientRoutes();
    void addPositionRoutes();
    void addOrderRoutes();
    void addPromotionRoutes();
    void addFinancialRoutes();
    // standin_financial.cpp: a report that runs a while pushes its progress and answers at
    // the end; true when it was taken.
    bool runReport(const StandinRequest &request, const StandinDelivery &delivery);
    void addEInvoiceRoutes();
    void addEInvoiceSendRoutes();
    void addLpfrRoutes();
    void addGatewayRoutes();       // standin_gateway.cpp
    void addBackupRoutes();        // standin_backup.cpp
    void addRemoteReceiptRoutes(); // standin_remote_receipts.cpp, before the invoice routes
    void addJournalRoutes();       // standin_journal.cpp
    void addGatewayControlRoutes();
    void addTerminalRoutes(); // standin_payment_holds.cpp

    // standin_payment_holds.cpp: a fiscal request with a card payment (terminal switched on)
    // or a gateway transaction waits here; true when it was taken.
    bool holdPayment(const StandinRequest &request, const StandinDelivery &delivery,
                     const std::optional<StandinIdempotency::Key> &key);
    // Handles the held request as usual, or answers it with the refusal.
    void releaseHeld(qint64 id, std::optional<StandinReply> refusal);
    void pollHeldTransaction(qint64 id);
    // Ends the oldest held card payment: approved, or declined with the message. False when
    // none is held.
    bool settleHeldCard(bool approved, const QString &message);
    // eftpos/cancel: every held card payment ends as cancelled; how many there were.
    int cancelHeldCards();

    // A route whose handler needs only the shop's state.
    using StateHandler = StandinReply (*)(StandinState &, const StandinRequest &,
                                          const QStringList &args);
    void addStateRoute(const QByteArray &method, const QString &pattern, StateHandler handler);
    // The same for the catalogue, whose state is seeded and brought up to the journal first.
    void addCatalogueRoute(const QByteArray &method, const QString &pattern, StateHandler handler);
    void prepareCatalogue();

    // standin_invoices.cpp
    StandinReply fiscalise(const StandinRequest &request);
    StandinReply fiscaliseFinal(const StandinRequest &request);
    // {"receipts", "days", "remote", "certificateTin"}: fiscalises that many receipts.
    StandinReply fillJournal(const StandinRequest &request);
    // standin_ws.cpp
    void acceptWebSockets();
    void handleWebSocketMessage(QWebSocket *socket, const QString &text);
    QList<Json> stateMessages(const QString &request) const;
    Json amountSumMessage() const;
    // standin_messaging.cpp
    StandinReply changeMessagingState(const StandinRequest &request);
    StandinReply setWebSocketDelay(const StandinRequest &request);
    StandinReply pushRawFrame(const StandinRequest &request);
    StandinReply pushInvalidUtf8();
    Json stateMessage(const QString &key) const;
    void replyOnWebSocket(QWebSocket *socket, const QList<Json> &replies);
    QTcpSocket *connectionOf(QWebSocket *socket) const;

    std::unique_ptr<StandinHttpServer> m_server;
    StandinRouter m_routes;
    StandinRouter m_control;
    Json m_fixture;
    StandinState m_state;
    QString m_apiKey;
    QList<StandinFault> m_faults;
    QList<StandinRequest> m_received;
    QList<QByteArray> m_receivedWs;
    QList<StandinRequest> m_handshakes;
    int m_wsReplyDelayMs = 0;
    QList<QPointer<QWebSocket>> m_sockets;
    std::unique_ptr<QTemporaryDir> m_backupTemp;
    QString m_backupFolder;
    QList<StandinHeldPayment> m_held;
    qint64 m_nextHeldId = 1;
    StandinIdempotency m_idempotency;
    // Moves on with every reset, so that a request held on its way in from before a reset
    // is not handled against the fresh shop.
    quint64 m_generation = 0;
};
