/*
 * Builds rows and runs saves for the print forms as free functions that keep no state of their
 * own. The row builders return the widgets so that the form can fill, connect and hide them. Both
 * save coroutines post a partial map through DataService and turn a failure into a toast:
 * storeOrSay stops there with a yes or no, while saveAndReRead goes on to fetch the settings again
 * and reports through SaveOutcome how it ended.
 */
#include "ui/widgets/settings/print_form_parts.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/printer_settings_rules.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/settings_page.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Forwards a mouse release on the watched row to the check box. A click the box takes itself is
// not passed up to its row, so the box is not toggled twice.
class RowTap : public QObject
{
public:
    RowTap(QCheckBox *box, QObject *parent) : QObject(parent), m_box(box) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_box && m_box->isEnabled()) {
            // click() emits clicked as a tap on the box would; setChecked() would leave handlers
            // of that signal uncalled.
            m_box->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QCheckBox> m_box;
};

} // namespace

namespace print_form {

Picker addPicker(QWidget *parent, QVBoxLayout *column, const QString &headingKey, const QString &objectName)
{
    Picker picker;
    picker.row = new QWidget(parent);
    auto *layout = new QVBoxLayout(picker.row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *heading = new QLabel(l10n::tr(headingKey), picker.row);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    picker.combo = new QComboBox(picker.row);
    picker.combo->setObjectName(objectName);
    picker.combo->setMinimumHeight(44);
    picker.combo->setAccessibleName(heading->text());
    layout->addWidget(picker.combo);
    column->addWidget(picker.row);
    return picker;
}

void fillPicker(QComboBox *combo, const QList<QPair<QString, QString>> &entries, const QString &current,
                const QString &hintKey)
{
    // Clearing and filling change the current index; with signals blocked, listeners do not take
    // that for a choice.
    const QSignalBlocker quiet(combo);
    combo->clear();
    int selected = -1;
    for (const auto &[value, label] : entries) {
        // count() is the index the entry is about to get: for entries A and B with current B it is
        // 1 when B is reached. Without a match selected stays -1.
        if (value == current)
            selected = combo->count();
        combo->addItem(label, value);
    }
    combo->setPlaceholderText(l10n::tr(hintKey));
    // Set even for -1, since a combo box can select its first entry by itself while it is filled;
    // -1 brings up the placeholder.
    combo->setCurrentIndex(selected);
}

QList<QPair<QString, QString>> plainEntries(const QStringList &values)
{
    QList<QPair<QString, QString>> entries;
    for (const QString &value : values)
        entries.append({value, value});
    return entries;
}

QList<QPair<QString, QString>> slotEntries(const DataService *data)
{
    const std::optional<Json> none;
    // Without data the slots are still listed, labelled from empty settings.
    const std::optional<Json> &settings = data ? data->deviceSettings() : none;
    const QString word = l10n::tr(QStringLiteral("printer"));
    QList<QPair<QString, QString>> entries;
    for (int slot = 1; slot <= printer_settings::kSlotCount; ++slot) {
        const QString value = QString::number(slot);
        entries.append({value, printer_settings::slotLabel(settings, value, word)});
    }
    return entries;
}

QCheckBox *addSwitch(QWidget *parent, QVBoxLayout *column, const QString &key, QWidget **row)
{
    auto *holder = new QWidget(parent);
    holder->setMinimumHeight(52);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(l10n::tr(key), holder);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    auto *box = new QCheckBox(holder);
    box->setObjectName(QStringLiteral("switch_") + key);
    box->setAccessibleName(label->text());
    box->setMinimumSize(44, 44);
    layout->addWidget(box);
    // A tap anywhere on the row toggles it, not only on the small box.
    holder->installEventFilter(new RowTap(box, holder));
    column->addWidget(holder);
    if (row)
        *row = holder;
    return box;
}

FieldFrame *clearableField(QLineEdit *field, const QString &labelKey, const QString &objectName)
{
    field->setObjectName(objectName);
    field->setPlaceholderText(l10n::tr(labelKey));
    auto *frame = new FieldFrame(field);
    frame->setLabel(l10n::tr(labelKey));
    // Clearing works on a read-only field too: it only empties what is shown.
    QPointer<QLineEdit> guarded(field);
    frame->addTrailingButton(QStringLiteral("close"), [guarded] {
        if (guarded)
            guarded->clear();
    });
    return frame;
}

// The body and the key are taken by value because a coroutine can outlive its caller's arguments.
QCoro::Task<bool> storeOrSay(DataService *data, Json body, QString failureKey)
{
    const MwResult<bool> stored = co_await data->saveDeviceSettings(std::move(body));
    if (!stored.ok())
        failureToast(failureKey, stored.error().message);
    co_return stored.ok();
}

std::pair<QString, QString> printRight()
{
    return {QStringLiteral("settings"), QStringLiteral("print")};
}

void disableConfirmWhileApplying(SettingsPage *page, ActionButtons *actions)
{
    // With actions as the context object the connection ends when either side is deleted.
    QObject::connect(page, &SettingsPage::applyingChanged, actions,
                     [actions](bool busy) { actions->confirmButton()->setEnabled(!busy); });
}

void failureToast(const QString &key, const QString &detail)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key, {{QStringLiteral("p"), detail}}), UiBridge::ToastKind::Error);
}

QCoro::Task<SaveOutcome> saveAndReRead(DataService *data, Json body, QPointer<QWidget> form)
{
    // The form and the data can both be deleted during an await, so both are checked after each
    // one.
    const QPointer<DataService> state(data);
    const MwResult<bool> saved = co_await data->saveDeviceSettings(std::move(body));
    if (!form || !state)
        co_return SaveOutcome::Gone;
    if (!saved.ok()) {
        failureToast(QStringLiteral("printSaveFailed"), saved.error().message);
        // Without an answer nobody knows what the middleware holds: the edits stay.
        if (saved.outcome() != HttpOutcome::answered)
            co_return SaveOutcome::NotSent;
    }
    // Reached after a refusal too, so the cached settings are then replaced by what the middleware
    // reports.
    PosMwUtils::OrError<Json> fresh = co_await PosMwUtils::getSettings();
    if (!form || !state)
        co_return SaveOutcome::Gone;
    if (Json *settings = std::get_if<Json>(&fresh))
        state->setDeviceSettings(std::move(*settings));
    else
        failureToast(QStringLiteral("printReadFailed"), std::get<ErrorResponse>(fresh).message);
    // A failed re-read has had its toast and does not change the outcome of the save.
    co_return saved.ok() ? SaveOutcome::Saved : SaveOutcome::Refused;
}

} // namespace print_form
