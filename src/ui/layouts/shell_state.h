// What the shell reads of the session and the WebSocket link, in one place: the rights of
// the signed-in cashier, the configured e-documents, the pushed counters and the fiscal
// processor's state. The navigation items are computed from these facts alone.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct ShellFacts
{
    bool cashierSignedIn = false;
    // Whole areas: the cashier is an administrator or holds at least one right of it.
    bool holdsInvoice = false;
    bool holdsTransactions = false;
    bool holdsReports = false;
    bool holdsEInvoiceOverview = false;  // ("transactions", "eInvoiceOverview")
    bool hasEDespatchOverviewRight = false;
    bool hasEfakturaAndApi = false;
    bool hasEOtpremnicaAndApi = false;
    bool isCloud = false;
    bool vpfrEnabled = false;
    int taxCoreQueueSize = 0;
    int purchaseInvoicesUnreadCount = 0;
    int despatchAdvicesUnreadCount = 0;
    int criticalsCount = 0;
    int warningsCount = 0;
    int informationsCount = 0;
    std::optional<QString> lpfrState;
};

// The link between the shell and the application state.
class ShellState : public QObject
{
    Q_OBJECT
public:
    static ShellState *instance();

    ShellFacts facts() const;
    // Opens the WebSocket when no link exists; sends a text frame when one does.
    void connectWebSocket();
    void sendWsMessage(const QString &text);
    // Starts following the link's pushed state (creates the link object).
    void watchLink();
    // The print key (F10/F12 released): the bill panel runs its print action.
    void printKeyReleased();

    // The factor by which the root enlarges the size the screens see (1.2 on one small
    // device model); the width classes are taken from the enlarged width.
    double uiScale() const { return m_uiScale; }
    void setUiScale(double scale);

    // Tests and previews: replace the facts and the link with fixed ones.
    void setFactsForTests(const ShellFacts &facts);
    void setLinkForTests(std::function<void()> connect, std::function<void(const QString &)> send);

Q_SIGNALS:
    // The session or the pushed state changed: badges and rights are read again.
    void changed();
    void scaleChanged();
    // F10 or F12 was released in the shell.
    void printKeyReleasedInShell();

private:
    ShellState();
    double m_uiScale = 1.0;
    bool m_linkWatched = false;
    std::optional<ShellFacts> m_testFacts;
    std::function<void()> m_testConnect;
    std::function<void(const QString &)> m_testSend;
};
