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

    // From the facts source: the state and the link unless another source was given.
    ShellFacts facts() const;
    // The facts as the installed state and the WebSocket link give them.
    ShellFacts stateFacts() const;
    using FactsSource = std::function<ShellFacts()>;
    // Where the facts come from (previews and tests give fixed ones); empty restores the
    // state's. The shell reads them again.
    void setFactsSource(FactsSource source);

    // What opens the WebSocket and sends on it; empty members use the link object.
    struct Link
    {
        std::function<void()> connect;
        std::function<void(const QString &)> send;
    };
    void setLink(Link link);

    // Opens the WebSocket when no link exists; sends a text frame when one does.
    void connectWebSocket();
    void sendWsMessage(const QString &text);
    // Starts following the link's pushed state (creates the link object).
    void watchLink();
    // The print key (F10/F12 released): the bill panel shown runs its print action; with
    // none shown the press is dropped.
    void printKeyReleased();

    // The factor by which the root enlarges the size the screens see (1.2 on one small
    // device model); the width classes are taken from the enlarged width.
    double uiScale() const { return m_uiScale; }
    void setUiScale(double scale);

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
    FactsSource m_factsSource;
    Link m_link;
};
