// The one WebSocket link to the middleware and the state it pushes over it: alert lists
// and counts, unread e-document counters, queue sizes, the amount sum, the fiscal
// processor's state, the virtual fiscal processor flag and a running report's progress.
//
// The link keeps itself alive with a Ping while it is ready and reopens itself after every
// loss, without limit. Pushed values are never reset; each ready link asks for all of them.
#pragma once

#include "core/models/json_rules.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QWebSocket;

class WsUtils : public QObject
{
    Q_OBJECT

public:
    // Creating one starts its keep-alive timer.
    explicit WsUtils(QObject *parent = nullptr);
    ~WsUtils() override;

    // The installed link; one is installed on first use.
    static WsUtils *instance();
    // Installs a fresh link (tests) and returns it. The one it replaces closes its channel
    // and stops its timers; it is kept alive, as tasks may still reach it.
    static WsUtils *install(std::unique_ptr<WsUtils> fresh);

    // Opens the link unless a channel exists already.
    void connect();

    // Hands the text to the channel as one text frame. Held while the channel is still
    // opening and sent in order once it is open (lost when that opening fails); dropped
    // while no channel exists.
    static void sendMessage(const QString &text);
    // {"type":"Log","data":{"level":<level>,"message":<text>}}, compact, through sendMessage.
    static void sendLog(const QString &level, const QString &text);
    // A log message at the level "Debug". Nothing is kept for a later link.
    static void logMessage(const QString &text);

    // The link address: the middleware base URL with http -> ws, https -> wss, then
    // "messaging?s=null"; the loopback default when no base URL is set.
    static QString address(const std::optional<QString> &mwApiUrl);

    // Every received frame goes here: its effect on the state, then changed() (except for
    // progress updates). A frame that does not fit stops where it fails and goes to the
    // error capture; the link stays open.
    void processMessage(const QString &text);

    // ---- state of the link ----
    bool connected() const { return m_connected; }
    // Consecutive reconnection attempts since the last ready link.
    int retries() const { return m_retries; }
    bool hasChannel() const { return m_channel != nullptr; }
    // The wait before the next attempt, while one is scheduled.
    std::optional<std::chrono::milliseconds> pendingReconnect() const;

    // ---- pushed state ----
    // The last "AlertsUpdate" message, whole; starts with three empty lists.
    const Json &lastWsMessage() const { return m_lastWsMessage; }
    int criticalsCount() const { return m_criticalsCount; }
    int warningsCount() const { return m_warningsCount; }
    int informationsCount() const { return m_informationsCount; }
    int purchaseInvoicesUnreadCount() const { return m_purchaseInvoicesUnreadCount; }
    int despatchAdvicesUnreadCount() const { return m_despatchAdvicesUnreadCount; }
    double amountSum() const { return m_amountSum; }
    // The info page also sets it from the fiscal processor's internal status.
    void setAmountSum(double value) { m_amountSum = value; }
    int taxCoreQueueSize() const { return m_taxCoreQueueSize; }
    int fisQueueSize() const { return m_fisQueueSize; }
    // The info page also sets it from the middleware's debug information.
    void setFisQueueSize(int value) { m_fisQueueSize = value; }
    const QString &lpfrState() const { return m_lpfrState; }
    // None until its first message.
    std::optional<bool> vpfrModeEnabled() const { return m_vpfrModeEnabled; }
    // {"id", "total", "current"} of a running report; none while no report runs.
    const std::optional<Json> &progress() const { return m_progress; }

Q_SIGNALS:
    // After every received message except progress updates.
    void changed();
    // Only when the progress value changes.
    void progressChanged();

private:
    void keepAlive();
    // No channel, no timers: the link is retired.
    void retire();
    void reconnect();
    void onReady();
    void dropChannel();
    void send(const QString &text);
    void setProgress(std::optional<Json> value);
    void resetState();

    QWebSocket *m_channel = nullptr; // a child of this object
    bool m_connected = false;
    int m_retries = 0;
    QStringList m_held; // frames given while the channel is opening
    QTimer m_keepAlive;
    QTimer m_reconnectTimer;

    Json m_lastWsMessage;
    int m_criticalsCount = 0;
    int m_warningsCount = 0;
    int m_informationsCount = 0;
    int m_purchaseInvoicesUnreadCount = 0;
    int m_despatchAdvicesUnreadCount = 0;
    double m_amountSum = 0;
    int m_taxCoreQueueSize = 0;
    int m_fisQueueSize = 0;
    QString m_lpfrState;
    std::optional<bool> m_vpfrModeEnabled;
    std::optional<Json> m_progress;
};
