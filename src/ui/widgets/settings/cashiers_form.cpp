/*
 * Edits one cashier's name and PIN, adding a cashier when m_cashier has no id and updating the
 * stored one otherwise. Confirm starts apply, and save then checks the PIN, works on a copy and
 * awaits the middleware; the second button starts deleteCashier, which asks first. After an
 * accepted request both emit their signal and then close the page. Both hold a QPointer across
 * their awaits, because the form can be gone when the answer comes. m_cashier is the last accepted
 * state, and load and reset bring the fields back to it.
 */
#include "ui/widgets/settings/cashiers_form.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/settings_choices.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/my_modal.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/digits_only_validator.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kNameMaxLength = 25;

// Puts the middleware's own message into the translated text as parameter p. Without a UiBridge
// nothing is shown.
void refusedToast(const QString &key, const ErrorResponse &error)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key, {{QStringLiteral("p"), error.message}}));
}

} // namespace

std::optional<QString> newCashierPin()
{
    return settings_choices::newCashierPin(EnvConfig::value(QStringLiteral("NEW_CASHIER_PIN")));
}

CashiersForm::CashiersForm(DataService *data, Cashier cashier, QWidget *parent)
    : SettingsPage(data, parent)
    , m_cashier(std::move(cashier))
    , m_name(new QLineEdit(this))
    , m_pin(new QLineEdit(this))
    , m_confirm(new QLineEdit(this))
{
    m_name->setObjectName(QStringLiteral("cashierName"));
    m_name->setMaxLength(kNameMaxLength);
    m_pin->setObjectName(QStringLiteral("cashierPin"));
    m_confirm->setObjectName(QStringLiteral("cashierPinConfirm"));
    for (QLineEdit *field : {m_pin, m_confirm}) {
        field->setEchoMode(QLineEdit::Password);
        field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        field->setValidator(new DigitsOnlyValidator(field));
        // This caps the length only. A shorter PIN can still be typed and is left to decidePin in
        // save, which asks pinLength() again.
        field->setMaxLength(pinLength());
    }
    FormBuilder form(this);
    form.add(form.field(m_name, l10n::tr(QStringLiteral("cashier")), QStringLiteral("person_search")));
    form.add(form.field(m_pin, l10n::tr(QStringLiteral("pin"))));
    form.add(form.field(m_confirm, l10n::tr(QStringLiteral("confirmPin"))));
    // The builder's cancel button carries the delete action here, which is why its text is
    // replaced below.
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("cashier save")); },
                             [this] { async::startDetached(deleteCashier(), QStringLiteral("cashier delete")); },
                             QStringLiteral("cashierConfirm"), QStringLiteral("cashierDelete"));
    m_actions->confirmButton()->setText(l10n::tr(QStringLiteral("confirm")));
    m_actions->cancelButton()->setText(l10n::tr(QStringLiteral("delete")));
    connect(this, &SettingsPage::applyingChanged, this, &CashiersForm::setBusy);
    reset();
}

int CashiersForm::pinLength() const
{
    // Without a DataService, or with no length in its settings, the default length applies.
    const std::optional<qint64> length
        = state() ? mw_settings::kPinLength.get(state()->deviceSettings()) : std::nullopt;
    return int(length.value_or(mw_settings::kDefaultPinLength));
}

bool CashiersForm::allowed() const
{
    DataService *data = state();
    if (!data || !data->cashier())
        return false;
    const Cashier &signedIn = *data->cashier();
    if (signedIn.isAdmin.value_or(false))
        return true;
    // The id is tested first because two empty optionals compare equal: without the test, a
    // signed-in cashier lacking an id would match a new, unsaved one.
    return m_cashier.id && signedIn.id == m_cashier.id;
}

QCoro::Task<> CashiersForm::load()
{
    reset();
    co_return;
}

// The PIN fields are emptied even when m_cashier carries a PIN, so a PIN preset for a new cashier
// is not shown but still counts in save.
void CashiersForm::reset()
{
    m_name->setText(m_cashier.name.value_or(QString()));
    m_pin->clear();
    m_confirm->clear();
}

// Used for saving through applyingChanged and called directly by deleteCashier, so either action
// locks both buttons.
void CashiersForm::setBusy(bool busy)
{
    m_actions->confirmButton()->setEnabled(!busy);
    m_actions->cancelButton()->setEnabled(!busy);
}

std::optional<QString> CashiersForm::savedNotice() const
{
    return l10n::tr(QStringLiteral("cashierSaved"));
}

QCoro::Task<bool> CashiersForm::save()
{
    QPointer<CashiersForm> self(this);
    const settings_choices::PinDecision pin
        = settings_choices::decidePin(m_pin->text(), m_confirm->text(), pinLength());
    if (pin.kind == settings_choices::PinDecision::Kind::Wrong) {
        settings_rows::toast(QStringLiteral("wrongPIN"));
        co_return false;
    }
    // Worked on a copy: the cashier of the form changes only once the middleware took it.
    Cashier edited = m_cashier;
    edited.name = m_name->text();
    // Any other decision leaves the PIN the copy came with.
    if (pin.kind == settings_choices::PinDecision::Kind::Use)
        edited.pin = pin.pin;
    const bool adding = !edited.id;
    // Can be true with nothing typed: a new cashier opened with a preset PIN and left with empty
    // PIN fields is added with that preset.
    const bool hasPin = edited.pin && !edited.pin->isEmpty();
    if (adding && !hasPin) {
        settings_rows::toast(QStringLiteral("newCashierPinMissing"));
        co_return false;
    }
    if (adding && !edited.accessRights)
        edited.accessRights = Cashier::getDefaultAccessRights();
    // Only a starting value, so that both branches can assign to one variable.
    MwResult<Cashier> result = MwResult<Cashier>::failure({});
    if (adding) {
        result = co_await PosMwUtils::addUser(edited);
    } else {
        // The signed-in cashier is held without the PIN: unless one was typed, the stored
        // PIN is not sent over.
        QStringList properties{QStringLiteral("name")};
        if (hasPin)
            properties.append(QStringLiteral("pin"));
        // The list names the fields to update, ["name"] or ["name", "pin"]. Access rights are not
        // in it, although the copy carries them.
        result = co_await PosMwUtils::updateUser(edited, properties);
    }
    // The form went away during the request: the outcome is still returned, but no member, toast
    // or signal is used.
    if (!self)
        co_return result.ok();
    if (!result.ok()) {
        refusedToast(QStringLiteral("cashierSaveFailed"), result.error());
        co_return false;
    }
    // Taken over before stored is emitted. With an id in the answer, another save from this form
    // would be an update and not a second add.
    m_cashier = result.value();
    Q_EMIT stored(m_cashier);
    settings_rows::closeOwnPage(this);
    co_return true;
}

QCoro::Task<bool> CashiersForm::deleteCashier()
{
    QPointer<CashiersForm> self(this);
    // A delete does not start during a save or another delete request. allowed() is asked here as
    // well because the method is public and can be called without the button.
    if (m_deleting || isApplying() || !allowed())
        co_return false;
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return false;
    const UiBridge::Question question; // "areYouSure", "confirm", "back"
    const bool confirmed = co_await ui->askYesNo(question);
    // The form may have been closed while the question stood open, so self is tested before
    // m_cashier is read.
    if (!self || !confirmed)
        co_return false;
    // The page closes but the result is false, since true is kept for a delete the middleware
    // confirmed.
    if (!m_cashier.id) {
        settings_rows::closeOwnPage(this); // never stored: nothing to delete
        co_return false;
    }
    if (m_cashier.isAdmin.value_or(false)) {
        settings_rows::toast(QStringLiteral("cashierDeleteCheck"));
        co_return false;
    }
    m_deleting = true;
    setBusy(true);
    // Copied before the await, so the request and the deleted signal carry the same id.
    const qint64 id = *m_cashier.id;
    const MwResult<bool> result = co_await PosMwUtils::deleteUser(id);
    if (!self)
        co_return result.ok();
    // Undone before the result is looked at, so after a refusal the buttons work again for another
    // try.
    m_deleting = false;
    setBusy(false);
    if (!result.ok()) {
        refusedToast(QStringLiteral("cashierDeleteFailed"), result.error());
        co_return false;
    }
    Q_EMIT deleted(id);
    settings_rows::closeOwnPage(this);
    co_return true;
}

CashiersForm *openCashiersForm(QWidget *context, DataService *data, Cashier cashier, std::function<void()> onClose)
{
    MyModalOptions options;
    options.onClose = std::move(onClose);
    auto *form = new CashiersForm(data, std::move(cashier));
    async::startDetached(myModal(context, form, std::move(options)), QStringLiteral("cashier form"));
    return form;
}
