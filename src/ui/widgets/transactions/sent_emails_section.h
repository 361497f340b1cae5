// The e-mails the middleware sent for a document, above the document in its preview: to
// whom, when (the clock as the log wrote it) and whether sending failed. It loads once and
// takes no space while there is nothing to show; a failed load shows nothing.
#pragma once

#include "core/models/internal/email_log_entry.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

class SentEmailsSection : public QWidget
{
    Q_OBJECT
public:
    // An empty number sends no request.
    explicit SentEmailsSection(QString documentNumber, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<EmailLogEntry> &entries() const { return m_entries; }

    // "sentAt" as shown: an ISO 8601 time as "dd.MM.yyyy HH:mm" of its own clock (not
    // turned into local time), any other text unchanged.
    static QString sentAtText(const std::optional<QString> &sentAt);

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load(QString number);
    void show(QList<EmailLogEntry> entries);

    QList<EmailLogEntry> m_entries;
    bool m_loading = true;
    QVBoxLayout *m_rows;
};
