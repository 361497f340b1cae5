// The backups kept in the cloud as the middleware lists them, in the order received: the
// name, and beneath it the creation time and the size.
#pragma once

#include "core/models/internal/device_data.h"

#include <QAbstractListModel>
#include <QList>

class CloudBackupListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { DetailsRole = Qt::UserRole + 1, NameRole };

    explicit CloudBackupListModel(QObject *parent = nullptr);

    void setFiles(QList<CloudFileInfo> files);
    const QList<CloudFileInfo> &files() const { return m_files; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<CloudFileInfo> m_files;
};
