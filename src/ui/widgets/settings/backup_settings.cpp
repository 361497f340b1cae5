/*
 * Runs the backup and restore actions as coroutines that ask, call the middleware under an overlay
 * and report by toast. The rows pass their coroutine to startAction(), which sends finished() when
 * it ends, even by an exception. The page can be destroyed while a coroutine waits, so each action
 * keeps a QPointer to it and checks that before using the page again. A restore from the cloud
 * takes two actions: importFromCloud() opens the list, and picking a name there starts
 * restoreFromCloud().
 */
#include "ui/widgets/settings/backup_settings.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_backup.h"
#include "core/models/api_request/error_response.h"
#include "core/platform/async_utils.h"
#include "core/platform/file_picking.h"
#include "core/platform/share_utils.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/widgets/settings/cloud_backup_list.h"

// build() is called here because, while a base constructor runs, virtual calls do not reach the
// overrides of this class.
BackupSettings::BackupSettings(DataService *data, QWidget *parent) : RowsPage(data, parent)
{
    build();
}

std::optional<std::pair<QString, QString>> BackupSettings::requiredRight() const
{
    return std::pair(QStringLiteral("settings"), QStringLiteral("backup"));
}

void BackupSettings::buildRows(SettingsRows &rows)
{
    rows.addHeading(QStringLiteral("backup"));
    const bool cloud = DataService::isCloud();
    if (!cloud)
        rows.addAction(QStringLiteral("exportToCloud"), [this] { startAction(exportToCloud(), "backup to the cloud"); });
    rows.addAction(QStringLiteral("export"), [this] { startAction(exportToFile(), "backup to a file"); });
    if (!cloud)
        rows.addAction(QStringLiteral("importFromCloud"), [this] { startAction(importFromCloud(), "restore from the cloud"); });
    rows.addAction(QStringLiteral("import"), [this] { startAction(importFromFile(), "restore from a file"); });
}

void BackupSettings::startAction(QCoro::Task<> task, const char *what)
{
    // One action at a time: a second tap while one waits would start a second backup.
    if (m_busy)
        return;
    m_busy = true;
    QPointer<BackupSettings> self(this);
    // The page and the task are parameters, not captures: parameters live in the coroutine's own
    // frame, while captures would die with the temporary lambda at the first suspension.
    async::startDetached(
        [](QPointer<BackupSettings> page, QCoro::Task<> action) -> QCoro::Task<> {
            try {
                co_await std::move(action);
            } catch (...) {
                if (page) {
                    // Cleared before the signal, so that a listener already finds the page free.
                    page->m_busy = false;
                    Q_EMIT page->finished();
                }
                // The failure is passed on to startDetached() and not swallowed here; the page has
                // only been released.
                throw;
            }
            if (page) {
                page->m_busy = false;
                Q_EMIT page->finished();
            }
        }(self, std::move(task)),
        QString::fromLatin1(what));
}

void BackupSettings::toast(const QString &key, bool success, const QString &p)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        return;
    // A null p means that the text has no placeholder to fill; an empty but non-null one is still
    // passed to the translation.
    const QString text = p.isNull() ? l10n::tr(key) : l10n::tr(key, {{QStringLiteral("p"), p}});
    ui->toast(text, success ? UiBridge::ToastKind::Success : UiBridge::ToastKind::Error);
}

// Without a bridge nobody can be asked, and that counts as a no, so nothing is overwritten
// unasked. The key is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<bool> BackupSettings::confirm(QString messageKey)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return false;
    UiBridge::Question question;
    question.text = l10n::tr(messageKey);
    question.confirmText = l10n::tr(QStringLiteral("confirm"));
    const bool confirmed = co_await ui->askYesNo(question);
    co_return confirmed;
}

QCoro::Task<> BackupSettings::exportToFile()
{
    QPointer<BackupSettings> self(this);
    std::optional<QString> path;
    // A failure to get a target is reported, whereas no path at all ends the action quietly below.
    // Other exceptions go on to startAction().
    try {
        path = co_await chooseSavePath(QStringLiteral("backup.dat"));
    } catch (const FileOutputError &) {
        if (self)
            toast(QStringLiteral("genericError"), false);
        co_return;
    }
    if (!self || !path)
        co_return;
    // The middleware writes the file (it may replace one); the toast names the chosen path.
    co_await backUp(false, path);
}

QCoro::Task<> BackupSettings::exportToCloud()
{
    QPointer<BackupSettings> self(this);
    const bool confirmed = co_await confirm(QStringLiteral("exportCloudConfirm"));
    if (!self || !confirmed)
        co_return;
    co_await backUp(true, std::nullopt);
}

// No value from backupData() means failure. On success the toast names what the middleware
// returned for a cloud backup, but the chosen path for a file.
QCoro::Task<> BackupSettings::backUp(bool cloud, std::optional<QString> path)
{
    QPointer<BackupSettings> self(this);
    LoadingOverlay overlay = LoadingOverlay::of(this);
    QCoro::Task<std::optional<QString>> backup = PosMwUtils::backupData(cloud, path);
    const std::optional<QString> made = co_await overlay.during(std::move(backup));
    if (!self)
        co_return;
    if (!made)
        toast(QStringLiteral("genericError"), false);
    else
        toast(QStringLiteral("backupSuccess"), true, cloud ? *made : path.value_or(QString()));
}

QCoro::Task<> BackupSettings::importFromFile()
{
    QPointer<BackupSettings> self(this);
    const bool confirmed = co_await confirm(QStringLiteral("importConfirm"));
    if (!self || !confirmed)
        co_return;
    const QString title = l10n::tr(QStringLiteral("import"));
    const QStringList anyFile;
    const files::PickedFile picked = co_await files::pickPath(title, anyFile);
    if (!self)
        co_return;
    // Only an unavailable picker is an error worth a message; any other status but Picked ends the
    // action without one.
    if (picked.status == files::PickStatus::Unavailable) {
        toast(QStringLiteral("genericError"), false);
        co_return;
    }
    if (picked.status != files::PickStatus::Picked)
        co_return;
    // A file the platform gives without a path cannot be named to the middleware.
    if (picked.path.isEmpty()) {
        toast(QStringLiteral("backupFileWithoutPath"), false);
        co_return;
    }
    LoadingOverlay overlay = LoadingOverlay::of(this);
    // The first argument tells the source: false for a file path, true for a cloud name as in
    // restoreFromCloud().
    QCoro::Task<bool> restore = PosMwUtils::restoreData(false, picked.path);
    const bool restored = co_await overlay.during(std::move(restore));
    if (!self)
        co_return;
    if (restored)
        toast(QStringLiteral("restoreSuccess"), true, picked.path);
    else
        toast(QStringLiteral("genericError"), false);
}

QCoro::Task<> BackupSettings::importFromCloud()
{
    QPointer<BackupSettings> self(this);
    const bool confirmed = co_await confirm(QStringLiteral("importConfirm"));
    if (!self || !confirmed)
        co_return;
    QList<CloudFileInfo> files;
    try {
        // The overlay lives only inside the try block, so it is gone before the list opens or the
        // error is shown.
        LoadingOverlay overlay = LoadingOverlay::of(this);
        QCoro::Task<QList<CloudFileInfo>> list = PosMwUtils::getCloudFilesList();
        files = co_await overlay.during(std::move(list));
    } catch (const ErrorException &error) {
        UiBridge *ui = UiBridge::instance();
        if (self && ui)
            ui->toast(l10n::tr(QStringLiteral("error")) + QStringLiteral(": ") + error.errorResponse().message);
        co_return;
    }
    if (!self)
        co_return;
    auto *list = new CloudBackupList(std::move(files));
    // A QPointer, so it turns null by itself when the sheet is destroyed; restoreFromCloud()
    // relies on that.
    m_cloudList = list;
    connect(list, &CloudBackupList::picked, this,
            [this](const QString &name) { startAction(restoreFromCloud(name), "restore from the cloud"); });
    MyModalOptions options;
    options.asModalOnLarge = true;
    options.isScrollable = false; // the list scrolls by itself
    // Started detached and not awaited, so this action ends, and finished() is sent, while the
    // list is still open. Awaiting it would leave m_busy set at the moment a picked name calls
    // startAction().
    async::startDetached(myModal(this, list, std::move(options)), QStringLiteral("cloud backups"));
}

QCoro::Task<> BackupSettings::restoreFromCloud(QString name)
{
    QPointer<BackupSettings> self(this);
    LoadingOverlay overlay = LoadingOverlay::of(this);
    QCoro::Task<bool> restore = PosMwUtils::restoreData(true, name);
    const bool restored = co_await overlay.during(std::move(restore));
    if (!self)
        co_return;
    if (restored)
        toast(QStringLiteral("restoreSuccess"), true, name);
    else
        toast(QStringLiteral("genericError"), false);
    // The list is closed after a failure too, so another try begins again from the row. The user
    // may have closed it during the restore, hence the check.
    if (m_cloudList)
        settings_rows::closeOwnPage(m_cloudList);
}
