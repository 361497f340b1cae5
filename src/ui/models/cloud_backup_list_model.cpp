/*
 * Shows the listed cloud files in the order setFiles() got them, replacing all rows in one reset.
 * Nothing is formatted ahead: data() has backup_rules make the time and size texts whenever a view
 * asks.
 */
#include "ui/models/cloud_backup_list_model.h"

#include "core/rules/backup_rules.h"

CloudBackupListModel::CloudBackupListModel(QObject *parent) : QAbstractListModel(parent) {}

void CloudBackupListModel::setFiles(QList<CloudFileInfo> files)
{
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
}

int CloudBackupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant CloudBackupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_files.size())
        return {};
    const CloudFileInfo &file = m_files.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return file.name.value_or(QString());
    case DetailsRole: {
        const QString created = backup_rules::createdText(file.createdAt);
        const QString size = backup_rules::sizeText(file.size);
        // The gap is put in only between two texts; if one is empty, the sum is simply the other.
        return created.isEmpty() || size.isEmpty() ? created + size : created + QStringLiteral("    ") + size;
    }
    default:
        return {};
    }
}
