// The fiscal tab of the transactions screen: the journal of a date range (today at first)
// or of the number-search form's criteria, newest or oldest first, one painted row per
// receipt. A tap on a row opens the receipt's preview; closing it searches again, so a copy
// issued from it shows up. Only the latest search's answer is shown.
#pragma once

#include "core/models/json_rules.h"
#include "ui/utils/latest_search.h"
#include "ui/widgets/transactions/journal_parts.h"

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CircularProgress;
class JournalListModel;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

class TransactionList : public QWidget
{
    Q_OBJECT
public:
    struct Query
    {
        Json filter;
        QString order;
        bool emptyOnFailure = false; // a reload by date; a search keeps the rows
    };

    explicit TransactionList(JournalParts parts, QWidget *parent = nullptr);
    ~TransactionList() override;

    // The date range's journal ({"fromDate", "toDate"}); a failure empties the list.
    void reloadByDate();
    // The journal for the filter, which becomes the tab's filter.
    void search(Json filter);
    // The search again with the tab's filter ({} when there is none).
    void refresh();
    // The number-search form's map: a whole receipt number opens that receipt, anything
    // else searches with the criteria (the date range is then emptied).
    QCoro::Task<> applySearchMap(Json map);

    const std::optional<Json> &filter() const { return m_filter; }
    void setFilter(std::optional<Json> filter) { m_filter = std::move(filter); }
    const QString &order() const { return m_order; }
    QString toggleOrder();

    JournalListModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    QLineEdit *dateRange() const { return m_dateRange; }

    // Objects: "journalDateRange", "journalRefresh", "journalOrder", "journalList",
    // "journalEmpty", "journalBusy".
Q_SIGNALS:
    // A search's answer (or failure) has been shown.
    void answered();

private:
    void start(Query query);
    void showLines(const QStringList &lines);
    void showFailure(const QString &message);
    void openRow(int row);
    void updateOrderIcon();

    JournalParts m_parts;
    std::optional<Json> m_filter;
    QString m_order = QStringLiteral("desc");
    bool m_lastEmptiesOnFailure = false;
    JournalListModel *m_model;
    QListView *m_view;
    QLabel *m_empty;
    QStackedWidget *m_body;
    QLineEdit *m_dateRange;
    QToolButton *m_orderButton;
    CircularProgress *m_busy;
    LatestSearch<Query, QStringList> *m_search;
};
