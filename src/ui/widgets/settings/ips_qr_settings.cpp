#include "ui/widgets/settings/ips_qr_settings.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/digits_only_validator.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/print_form_parts.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

IpsQRSettings::IpsQRSettings(DataService *data, QWidget *parent)
    : SettingsPage(data, parent)
    , m_account(new QLineEdit(this))
    , m_name(new QLineEdit(this))
    , m_address(new QLineEdit(this))
    , m_city(new QLineEdit(this))
    , m_code(new QLineEdit(this))
{
    FormBuilder form(this);
    m_switch = print_form::addSwitch(this, form.column(), QStringLiteral("enableIpsQr"));
    connect(m_switch, &QCheckBox::clicked, this, &IpsQRSettings::setEnabledSwitch);

    form.add(print_form::clearableField(m_account, QStringLiteral("accountNumber"), QStringLiteral("accountNumber")));
    // Digits only, the dashes put in as they arrive; at most 18 digits.
    m_account->setInputMask(QStringLiteral("000-0000000000000-00"));
    m_account->setInputMethodHints(Qt::ImhDigitsOnly);
    m_account->setPlaceholderText(QStringLiteral("xxx-xxxxxxxxxxxxx-xx"));
    m_account->installEventFilter(this);
    FieldFrame *name = print_form::clearableField(m_name, QStringLiteral("businessName"), QStringLiteral("businessName"));
    m_name->setPlaceholderText(l10n::tr(QStringLiteral("recipientName")));
    form.add(name);
    form.add(print_form::clearableField(m_address, QStringLiteral("address"), QStringLiteral("address")));
    form.add(print_form::clearableField(m_city, QStringLiteral("city"), QStringLiteral("city")));
    for (QLineEdit *text : {m_name, m_address, m_city})
        text->setMaxLength(ips_qr::kMaxTextLength);
    form.add(print_form::clearableField(m_code, QStringLiteral("paymentCode"), QStringLiteral("paymentCode")));
    m_code->setPlaceholderText(QStringLiteral("xxx"));
    m_code->setMaxLength(3);
    m_code->setValidator(new DigitsOnlyValidator(m_code));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);

    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("IPS QR settings save")); },
                             [this] { settings_rows::closeOwnPage(this); }, QStringLiteral("ipsQrConfirm"),
                             QStringLiteral("ipsQrCancel"));
    print_form::disableConfirmWhileApplying(this, m_actions);
    readStored();
    setEnabled(allowed()); // without the right nothing can be changed
}

std::optional<std::pair<QString, QString>> IpsQRSettings::requiredRight() const
{
    return print_form::printRight();
}

QCoro::Task<> IpsQRSettings::load()
{
    readStored();
    co_return;
}

void IpsQRSettings::readStored()
{
    Preferences *prefs = state() ? state()->prefs() : nullptr;
    m_enabled = prefs && pref::kIpsQrEnabled.isOn(*prefs);
    m_loaded = ips_qr::fromStored(prefs ? pref::kIpsQrSettings.objectOrEmpty(*prefs) : Json::object());
    reset();
}

void IpsQRSettings::reset()
{
    m_switch->setChecked(m_enabled);
    m_account->setText(m_loaded.accountNumber);
    m_name->setText(m_loaded.businessName);
    m_address->setText(m_loaded.address);
    m_city->setText(m_loaded.city);
    m_code->setText(m_loaded.paymentCode);
    setEnabledSwitch(m_enabled);
}

void IpsQRSettings::setEnabledSwitch(bool on)
{
    if (on != m_enabled && allowed()) {
        Preferences *prefs = state() ? state()->prefs() : nullptr;
        if (prefs && !pref::kIpsQrEnabled.set(*prefs, on))
            settings_rows::toast(QStringLiteral("preferenceNotSaved"));
        m_enabled = on;
    }
    for (QLineEdit *field : {m_account, m_name, m_address, m_city, m_code})
        field->setReadOnly(!on);
}

bool IpsQRSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_account && event->type() == QEvent::FocusOut)
        normaliseAccount();
    // An empty mask takes digits only from its first place: a tap at its end would type
    // nothing.
    const bool entering = event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease;
    if (watched == m_account && entering && ips_qr::accountDigits(m_account->text()).isEmpty())
        m_account->setCursorPosition(0);
    return SettingsPage::eventFilter(watched, event);
}

void IpsQRSettings::normaliseAccount()
{
    const QString normalised = ips_qr::normaliseAccountNumber(m_account->text());
    if (normalised.size() == 18)
        m_account->setText(ips_qr::formatAccountNumber(normalised));
}

ips_qr::Payee IpsQRSettings::payee() const
{
    return {m_account->text(), m_name->text(), m_address->text(), m_city->text(), m_code->text()};
}

QCoro::Task<bool> IpsQRSettings::save()
{
    Preferences *prefs = state() ? state()->prefs() : nullptr;
    if (!prefs)
        co_return false;
    const ips_qr::Payee typed = payee();
    if (m_enabled) {
        if (const std::optional<QString> failure = ips_qr::firstFailure(typed)) {
            settings_rows::toast(*failure);
            co_return false;
        }
    }
    const bool kept = pref::kIpsQrEnabled.set(*prefs, m_enabled)
                   && pref::kIpsQrSettings.setObject(*prefs, ips_qr::storedObject(typed, m_enabled));
    if (!kept) {
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
        co_return false;
    }
    m_loaded = ips_qr::fromStored(ips_qr::storedObject(typed, m_enabled));
    settings_rows::closeOwnPage(this);
    co_return true;
}
