// The body of an e-document tab: the purchase or sales e-invoices, or the e-despatch
// advices, of the chosen date range (today at first) or of the search form's filter, newest
// or oldest first, one painted row per document. Only the latest search's answer is shown,
// so a slower, older answer never replaces a newer one. The held filter follows every load
// and is reported to the screen; the purchase and despatch lists can mark all as read.
#pragma once

#include "core/models/json_rules.h"
#include "ui/models/e_document_list_model.h"
#include "ui/utils/latest_search.h"
#include "ui/widgets/transactions/journal_parts.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CircularProgress;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class WsUtils;

class EDocumentList : public QWidget
{
    Q_OBJECT
public:
    struct Query
    {
        QString kind;
        Json body;
    };

    // kind: "purchase", "sales" or "despatch".
    EDocumentList(JournalParts parts, WsUtils *ws, QString kind, std::optional<Json> filter,
                  QWidget *parent = nullptr);
    ~EDocumentList() override;

    const QString &kind() const { return m_kind; }
    // Starts afresh with the screen's filter: today's date, newest first, and a load.
    void restart(std::optional<Json> filter);
    // Builds the body from the held filter (or the date range) and loads.
    void load();
    void flipOrder();
    const std::optional<Json> &filter() const { return m_filter; }
    const QString &order() const { return m_order; }
    EDocumentListModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    JournalParts parts() const { return m_parts; }
    QLineEdit *dateRange() const { return m_dateRange; }

    // Objects: "eDocumentDateRange", "eDocumentOrder", "eDocumentMarkRead", "eDocumentList",
    // "eDocumentEmpty", "eDocumentBusy".
Q_SIGNALS:
    // The filter the list now holds (none: the date range drives it).
    void filterChanged(std::optional<Json> filter);
    // A load's answer (or failure) has been shown.
    void answered();

private:
    QCoro::Task<> markAllAsRead();
    void showDocuments(const QList<EDocument> &documents);
    void showFailure(const QString &message);
    void updateButtons();

    JournalParts m_parts;
    QPointer<WsUtils> m_ws;
    QString m_kind;
    std::optional<Json> m_filter;
    QString m_order = QStringLiteral("desc");
    EDocumentListModel *m_model;
    QListView *m_view;
    QLabel *m_empty;
    QStackedWidget *m_body;
    QLineEdit *m_dateRange;
    QToolButton *m_orderButton;
    QToolButton *m_markRead = nullptr;
    CircularProgress *m_busy;
    LatestSearch<Query, QList<EDocument>> *m_search;
};
