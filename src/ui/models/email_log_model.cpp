/*
 * Turns log entries into texts for a list view, keeping the records as given and formatting them
 * on request. setEntries() replaces everything in one reset; missing fields come out as empty
 * text, not as an invalid value.
 */
#include "ui/models/email_log_model.h"

#include "core/localization/localization.h"
#include "core/rules/report_rules.h"

void EmailLogModel::setEntries(QList<EmailLogEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int EmailLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EmailLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const EmailLogEntry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry.documentNumber.value_or(QString());
    case RecipientRole:
        return entry.recipient.value_or(QString());
    case TypeLabelRole: {
        // A type with no label key is shown as received, so an unfamiliar one still appears in the
        // row.
        const std::optional<QString> key = report_rules::emailTypeLabelKey(entry.type);
        return key ? l10n::tr(*key) : entry.type.value_or(QString());
    }
    case SentAtRole:
        return report_rules::formatSentAt(entry.sentAt);
    case FailedRole:
        return entry.failed();
    case ErrorRole:
        // An error text on an entry that did not fail is held back.
        return entry.failed() ? entry.error.value_or(QString()) : QString();
    default:
        return {};
    }
}
