// The sheet of the backups kept in the cloud: a title, a short description and one card per
// backup; a tap on a card asks for that backup to be restored.
#pragma once

#include "core/models/internal/device_data.h"

#include <QWidget>

class CloudBackupListModel;
class QListView;

class CloudBackupList : public QWidget
{
    Q_OBJECT
public:
    // Objects: "cloudBackupList", the list "cloudBackupFiles".
    explicit CloudBackupList(QList<CloudFileInfo> files, QWidget *parent = nullptr);

    CloudBackupListModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(const QString &name);

private:
    CloudBackupListModel *m_model;
    QListView *m_view;
};
