// The transactions screen (menu 1, route "transactions"): the fiscal journal and, where the
// cashier's rights and the device's API keys allow, the purchase and sales e-invoices and
// the incoming e-despatch advices, one tab each, the e-document tabs with their unread
// badges; from the app bar the search form of the selected tab, the forced
// synchronisation of the e-documents, and the manual's page. The tabs are built once.
#pragma once

#include "ui/widgets/transactions/journal_parts.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class EDocumentList;
class QTabWidget;
class QToolButton;
class TransactionList;
class UnreadBadge;
class WsUtils;

class Transactions : public QWidget
{
    Q_OBJECT
public:
    // showNavigation: the route's own bottom navigation (the shell has its own).
    // ws: the pushed unread counters (none: no badges).
    Transactions(JournalParts parts, bool showNavigation, WsUtils *ws = nullptr, QWidget *parent = nullptr);

    // The fiscal tab; none without the right to see the journal.
    TransactionList *journal() const { return m_journal; }
    QString currentTabKind() const;
    // Opens the search form of the selected tab.
    void openSearch();

    // The e-document tab of a kind ("purchase", "sales", "despatch"); none when not shown.
    EDocumentList *eDocuments(const QString &kind) const;
    // Brings the e-documents of the selected tab from the national systems, then loads
    // its list again.
    QCoro::Task<> forceSync();

    // Objects: "transactionsSearch", "transactionsSync", "transactionsTabs", the badges
    // "badge_purchase" and "badge_despatch".
Q_SIGNALS:
    // A forced synchronisation ended (ok: the middleware reported success).
    void syncEnded(bool ok);

private:
    void onTabChanged(int index);
    void updateBadges();
    void updateSyncButton();

    JournalParts m_parts;
    QStringList m_kinds;
    QTabWidget *m_tabs = nullptr;
    TransactionList *m_journal = nullptr;
    QPointer<WsUtils> m_ws;
    QToolButton *m_sync = nullptr;
    bool m_syncing = false;
    QList<EDocumentList *> m_eDocuments;
    UnreadBadge *m_purchaseBadge = nullptr;
    UnreadBadge *m_despatchBadge = nullptr;
};
