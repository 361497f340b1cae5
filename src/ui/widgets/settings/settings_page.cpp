/*
 * Runs the apply cycle around a subclass's save(): the right is checked, the busy flag goes up,
 * save() is awaited, the flag goes down, and only then do the notice and applied() follow. The
 * flag both blocks a second run and is what applyingChanged() reports.
 */
#include "ui/widgets/settings/settings_page.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"

#include <QPointer>

SettingsPage::SettingsPage(DataService *data, QWidget *parent) : QWidget(parent), m_data(data) {}

std::optional<std::pair<QString, QString>> SettingsPage::requiredRight() const
{
    return std::nullopt;
}

bool SettingsPage::allowed() const
{
    if (!m_data || !m_data->cashier())
        return false;
    const std::optional<std::pair<QString, QString>> right = requiredRight();
    return !right || m_data->cashierHasRights(right->first, right->second);
}

std::optional<QString> SettingsPage::savedNotice() const
{
    return l10n::tr(QStringLiteral("settingsSaved"));
}

DataService *SettingsPage::state() const
{
    return m_data;
}

void SettingsPage::setApplying(bool applying)
{
    if (m_applying == applying)
        return;
    m_applying = applying;
    Q_EMIT applyingChanged(applying);
}

QCoro::Task<bool> SettingsPage::apply()
{
    // The page can be deleted while save() is suspended, so no member is touched after the await
    // until this pointer is checked.
    const QPointer<SettingsPage> self(this);
    if (m_applying)
        co_return false;
    if (!allowed()) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(l10n::tr(QStringLiteral("settingsNotAllowed")));
        co_return false;
    }
    setApplying(true);
    bool saved = false;
    try {
        // An exception leaves saved false, so it ends like a refusal, with its text in a toast.
        saved = co_await save();
    } catch (const std::exception &error) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(l10n::tr(QStringLiteral("settingsSaveFailed"), {{QStringLiteral("p"), QString::fromUtf8(error.what())}}));
    }
    if (!self)
        co_return saved;
    // Lowered before applied() is emitted, so a slot there can start another apply().
    setApplying(false);
    if (saved) {
        const std::optional<QString> notice = savedNotice();
        UiBridge *ui = UiBridge::instance();
        if (notice && ui)
            ui->toast(*notice, UiBridge::ToastKind::Success);
        Q_EMIT applied();
    }
    co_return saved;
}
