// The transactions screen (menu 1, route "transactions"): the fiscal journal in its own tab,
// the search form of the selected tab from the app bar, and the manual's page. The tabs of
// the e-documents take their places beside the fiscal one as they come.
#pragma once

#include "ui/widgets/transactions/journal_parts.h"

#include <QWidget>

class QTabWidget;
class TransactionList;

class Transactions : public QWidget
{
    Q_OBJECT
public:
    // showNavigation: the route's own bottom navigation (the shell has its own).
    Transactions(JournalParts parts, bool showNavigation, QWidget *parent = nullptr);

    // The fiscal tab; none without the right to see the journal.
    TransactionList *journal() const { return m_journal; }
    QString currentTabKind() const;
    // Opens the search form of the selected tab.
    void openSearch();

    // Objects: "transactionsSearch", "transactionsTabs".

private:
    void onTabChanged(int index);

    JournalParts m_parts;
    QStringList m_kinds;
    QTabWidget *m_tabs = nullptr;
    TransactionList *m_journal = nullptr;
};
