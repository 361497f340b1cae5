// The log of the e-mails the middleware sent for documents, for a date range and
// optionally one address, newest or oldest first; a row opens the document that was sent.
#pragma once

#include "core/middleware/pos_mw_utils.h"
#include "ui/utils/latest_search.h"

#include <QWidget>

#include <memory>

class CircularProgress;
class DataService;
class EmailLogModel;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

class EmailLog : public QWidget
{
    Q_OBJECT
public:
    // Parts: "emailLogDates", "emailLogRefresh", "emailLogSort", "emailLogAddress",
    // "emailLogSearch", "emailLogList", "emailLogEmpty", "emailLogSpinner".
    explicit EmailLog(DataService *state, QWidget *parent = nullptr);

    EmailLogModel *model() const { return m_model; }
    QString order() const { return m_order; }
    bool isLoading() const { return m_loading; }
    // Asks for the log with the filters as they are.
    void load();

Q_SIGNALS:
    // An answer (or a failure) is shown.
    void loadFinished();

private:
    void showAnswer(const QList<EmailLogEntry> &entries);
    void showFailure(const QString &message);
    void refreshState();
    void open(const QModelIndex &index);

    DataService *m_state;
    QString m_order = QStringLiteral("desc");
    bool m_loading = false;
    QLineEdit *m_dates;
    QLineEdit *m_address;
    QToolButton *m_sort;
    EmailLogModel *m_model;
    QListView *m_view;
    QLabel *m_empty;
    CircularProgress *m_spinner;
    std::unique_ptr<LatestSearch<PosMwUtils::EmailLogQuery, QList<EmailLogEntry>>> m_search;
};
