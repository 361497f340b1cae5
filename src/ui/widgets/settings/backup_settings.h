// Backup and restore of the middleware's data, to and from a file or the cloud. The
// middleware writes and reads the backup; this section only names the target or the source
// and says how it ended. Each action runs under the blocking overlay; a restore is asked
// first, as is a backup to the cloud.
#pragma once

#include "ui/widgets/settings/cloud_backup_list.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

class BackupSettings : public RowsPage
{
    Q_OBJECT
public:
    // Objects: the rows "row_exportToCloud", "row_export", "row_importFromCloud",
    // "row_import" (the cloud rows not in cloud mode).
    explicit BackupSettings(DataService *data, QWidget *parent = nullptr);

    QCoro::Task<> exportToFile();
    QCoro::Task<> exportToCloud();
    QCoro::Task<> importFromFile();
    QCoro::Task<> importFromCloud();
    // The cloud list's sheet while it is open.
    CloudBackupList *cloudList() const { return m_cloudList; }

Q_SIGNALS:
    // An action ended (whatever its outcome).
    void finished();

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    void buildRows(SettingsRows &rows) override;

private:
    QCoro::Task<bool> confirm(QString messageKey);
    // Backs up to the cloud, or to the path, under the overlay, and says how it ended.
    QCoro::Task<> backUp(bool cloud, std::optional<QString> path);
    QCoro::Task<> restoreFromCloud(QString name);
    void startAction(QCoro::Task<> task, const char *what);
    void toast(const QString &key, bool success, const QString &p = {});

    QPointer<CloudBackupList> m_cloudList;
    bool m_busy = false;
};
