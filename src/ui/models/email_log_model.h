// The rows of the log of sent e-mails, as the middleware answered them.
#pragma once

#include "core/models/internal/email_log_entry.h"

#include <QAbstractListModel>
#include <QList>

class EmailLogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Display: the document number ("" when absent).
    enum Role { RecipientRole = Qt::UserRole + 1, TypeLabelRole, SentAtRole, FailedRole, ErrorRole };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<EmailLogEntry> entries);
    const QList<EmailLogEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<EmailLogEntry> m_entries;
};
