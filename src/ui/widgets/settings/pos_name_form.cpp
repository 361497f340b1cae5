/*
 * Reads the name from the middleware, lets the user edit it and posts it back. load keeps the name
 * it read in m_loaded and reset copies that into the field, which drops unsaved typing. Confirm
 * runs apply(), and save posts the trimmed text and moves m_loaded on once it was accepted. Load
 * and save both suspend, so they check a QPointer to the form before they touch a member again.
 */
#include "ui/widgets/settings/pos_name_form.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/print_form_parts.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QLineEdit>

PosNameForm::PosNameForm(DataService *data, QWidget *parent) : SettingsPage(data, parent), m_name(new QLineEdit(this))
{
    m_name->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    FormBuilder form(this);
    form.add(print_form::clearableField(m_name, QStringLiteral("posName"), QStringLiteral("posName")));
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("point-of-sale name save")); },
                             [this] { m_name->clear(); }, QStringLiteral("posNameConfirm"),
                             QStringLiteral("posNameClean"));
    print_form::disableConfirmWhileApplying(this, m_actions);
    setEnabled(allowed()); // without the right nothing can be changed
    if (allowed())
        async::startDetached(load(), QStringLiteral("point-of-sale name load"));
}

std::optional<std::pair<QString, QString>> PosNameForm::requiredRight() const
{
    return print_form::printRight();
}

QCoro::Task<> PosNameForm::load()
{
    QPointer<PosNameForm> self(this);
    m_actions->confirmButton()->setEnabled(false);
    const PosMwUtils::OrError<Json> settings = co_await PosMwUtils::getSettings();
    if (!self)
        co_return;
    // Enabled again before the error check, so that a name can still be typed and saved after a
    // failed read.
    m_actions->confirmButton()->setEnabled(true);
    if (const ErrorResponse *error = std::get_if<ErrorResponse>(&settings)) {
        // Also without an answer at all: the form says the name could not be read.
        const QString status = error->statusCode ? QString::number(*error->statusCode) : QString();
        // With status 404 and message "Not found" the detail reads "404 Not found"; without a
        // status trimmed() removes the leading blank and the message stands alone.
        print_form::failureToast(QStringLiteral("posNameLoadFailed"), (status + QLatin1Char(' ') + error->message).trimmed());
        Q_EMIT loaded(false);
        co_return;
    }
    m_loaded = mw_settings::kPosName.get(std::get<Json>(settings)).value_or(QString());
    reset();
    Q_EMIT loaded(true);
}

void PosNameForm::reset()
{
    m_name->setText(m_loaded);
}

QCoro::Task<bool> PosNameForm::save()
{
    QPointer<PosNameForm> self(this);
    // " Till 1 " is sent as "Till 1"; blanks alone give an empty name and end the save below.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        co_return false; // a blank name is never stored
    Json body = mw_settings::kPosName.partial(rec::out(name));
    const bool stored = co_await print_form::storeOrSay(state(), std::move(body), QStringLiteral("posNameSaveFailed"));
    // If the form closed meanwhile the result is still returned, but no member may be touched.
    if (!self || !stored)
        co_return stored;
    m_loaded = name;
    settings_rows::closeOwnPage(this);
    co_return true;
}
