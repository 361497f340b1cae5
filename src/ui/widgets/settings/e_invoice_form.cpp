/*
 * Edits the two API keys for e-invoices and e-despatch advices together with the payment days and
 * the number prefix and suffix. The keys are device settings held by the middleware, while the
 * other three values are local preferences. Loading remembers the stored keys for comparison but
 * leaves their fields empty, so an empty field on saving means no change. Saving goes in a fixed
 * order: check the days, send each key in its own request, then write the preferences and close
 * the page. A failure at any step leaves the form open.
 */
#include "ui/widgets/settings/e_invoice_form.h"

#include "core/localization/localization.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/settings_choices.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/settings_field.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// Creates the line edit, stores it in the caller's member and returns the framed field. The name
// serves both as object name and as translation key for the label, so changing it changes the text
// too.
SettingsField *makeField(QWidget *page, QLineEdit *&edit, const char *name, const char *icon,
                         Qt::InputMethodHints keyboard = Qt::ImhNone, bool secret = false)
{
    edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    SettingsField::Options options;
    options.label = l10n::tr(QLatin1String(name));
    options.prefixIcon = QLatin1String(icon);
    options.keyboardType = keyboard;
    options.obscureText = secret;
    // A key is no dictionary word: the extra hints ask an on-screen keyboard not to remember or
    // predict it, and they are added to the keyboard type, not put in its place.
    if (secret)
        edit->setInputMethodHints(keyboard | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return new SettingsField(edit, std::move(options), page);
}

// Shows the message without making the caller wait for it to be closed. When there is no UI bridge
// the message is dropped.
void alert(const QString &text)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        return;
    UiBridge::Alert request;
    request.message = text;
    request.title = l10n::tr(QStringLiteral("error"));
    async::startDetached(ui->alert(request), QStringLiteral("e-invoice settings error"));
}

} // namespace

EInvoiceForm::EInvoiceForm(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    form.add(settings_rows::heading(l10n::tr(QStringLiteral("eInvoices")), this));
    form.add(makeField(this, m_eInvoiceKey, "eInvoiceApiKey", "code", Qt::ImhNone, true));
    form.add(makeField(this, m_eDespatchKey, "eDespatchApiKey", "code", Qt::ImhNone, true));
    m_daysField = makeField(this, m_days, "eInvoiceValuta", "date_range", Qt::ImhDigitsOnly);
    form.add(m_daysField);
    form.add(makeField(this, m_prefix, "eInvoicePrefix", "text_fields"));
    form.add(makeField(this, m_suffix, "eInvoiceSuffix", "text_fields"));
    // The second button does not close the page: it loads again, which throws away what was typed
    // and shows the stored state.
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("e-invoice settings save")); },
                             [this] { async::startDetached(load(), QStringLiteral("e-invoice settings reload")); },
                             QStringLiteral("eInvoiceConfirm"), QStringLiteral("eInvoiceCancel"));
    connect(this, &SettingsPage::applyingChanged, this, &EInvoiceForm::setBusy);
    // Gives both key fields a placeholder before the first reply arrives.
    showKeyState();
    async::startDetached(load(), QStringLiteral("e-invoice settings load"));
}

std::optional<std::pair<QString, QString>> EInvoiceForm::requiredRight() const
{
    return std::pair(QStringLiteral("settings"), QStringLiteral("eInvoice"));
}

QCoro::Task<> EInvoiceForm::load()
{
    QPointer<EInvoiceForm> self(this);
    // Without the right nothing is read, shown or saved.
    if (!allowed()) {
        setEnabled(false);
        // Queued so that a listener connected right after construction still gets the signal,
        // since this path finishes inside the constructor.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT loaded(false); }, Qt::QueuedConnection);
        co_return;
    }
    PosMwUtils::OrError<Json> reply = co_await PosMwUtils::getSettings();
    if (!self)
        co_return;
    if (const ErrorResponse *error = std::get_if<ErrorResponse>(&reply)) {
        const QString status = error->statusCode ? QString::number(*error->statusCode) : QString();
        // Status 503 with the message "Busy" reads "503 Busy". Without a status the text would
        // begin with the blank, which trimmed removes.
        alert((status + u' ' + error->message).trimmed());
        Q_EMIT loaded(false);
        co_return;
    }
    const std::optional<Json> settings = std::get<Json>(reply);
    // Yields an entry even when no key is stored, with an empty value and set false. An entry thus
    // says that the settings were read, and set says whether there is a key.
    auto keyOf = [&settings](const mw_settings::Text &key) {
        StoredKey stored;
        stored.value = key.get(settings).value_or(QString());
        stored.set = !stored.value.isEmpty();
        return stored;
    };
    m_storedEInvoiceKey = keyOf(mw_settings::kEFakturaApiKey);
    m_storedEDespatchKey = keyOf(mw_settings::kEOtpremnicaApiKey);
    reset();
    Q_EMIT loaded(true);
}

// Discards typed keys and the error on the days field, and takes days, prefix and suffix from the
// preferences. If there are no preferences, those three fields keep their text.
void EInvoiceForm::reset()
{
    m_eInvoiceKey->clear();
    m_eDespatchKey->clear();
    m_daysField->frame()->setErrorText({});
    if (Preferences *prefs = state() ? state()->prefs() : nullptr) {
        m_days->setText(QString::number(pref::eInvoiceValDaysInForm(*prefs)));
        m_prefix->setText(pref::kEInvoiceNrPrefix.value(*prefs));
        m_suffix->setText(pref::kEInvoiceNrSuffix.value(*prefs));
    }
    showKeyState();
}

void EInvoiceForm::showKeyState()
{
    // The field stays empty: a stored key is never shown, only that there is one.
    auto show = [](QLineEdit *field, const std::optional<StoredKey> &stored) {
        // Settings not read yet and settings without a key get the same placeholder.
        field->setPlaceholderText(l10n::tr(stored && stored->set ? QStringLiteral("apiKeySet")
                                                                 : QStringLiteral("apiKeyNotSet")));
    };
    show(m_eInvoiceKey, m_storedEInvoiceKey);
    show(m_eDespatchKey, m_storedEDespatchKey);
}

void EInvoiceForm::setBusy(bool busy)
{
    m_actions->confirmButton()->setEnabled(!busy);
    m_actions->cancelButton()->setEnabled(!busy);
}

// Sends one key and returns false if it was refused or, with the form gone, if the request failed.
// The two strings are taken by value so that they live in the coroutine across the wait. The
// stored entry is a reference into the form, so after the wait it may be used only once self has
// been checked.
QCoro::Task<bool> EInvoiceForm::saveKey(const char *settingsKey, QString labelKey, QString typed)
{
    QPointer<EInvoiceForm> self(this);
    std::optional<StoredKey> &stored = qstrcmp(settingsKey, mw_settings::kEFakturaApiKey.name()) == 0
                                           ? m_storedEInvoiceKey
                                           : m_storedEDespatchKey;
    // Nothing typed, the same key again, or the stored settings never read: nothing to send.
    if (!stored || typed.isEmpty() || typed == stored->value)
        co_return true;
    // Masked in every log line from now on, also where a reply quotes it without its key.
    HttpUtils::rememberSecrets(QStringLiteral("typed ") + QLatin1String(settingsKey), {typed});
    Json partial = Json::object();
    // The body holds this one key, so a refusal of one key does not hold back the other.
    partial[settingsKey] = typed.toStdString();
    const MwResult<bool> result = co_await state()->saveDeviceSettings(std::move(partial));
    if (!self)
        co_return result.ok();
    if (!result.ok()) {
        alert(l10n::tr(labelKey) + QStringLiteral(": ") + l10n::tr(QStringLiteral("apiKeyError")));
        co_return false;
    }
    // Recorded only after the middleware accepted the key, so typing the same key again sends
    // nothing and the placeholder can report it as set.
    StoredKey kept;
    kept.value = typed;
    kept.set = true;
    stored = kept;
    co_return true;
}

QCoro::Task<bool> EInvoiceForm::save()
{
    QPointer<EInvoiceForm> self(this);
    // The days are checked before anything is sent, so a typing slip saves nothing by half.
    const std::optional<qint64> days = settings_choices::wholeDays(m_days->text());
    if (!days) {
        m_daysField->frame()->setErrorText(l10n::tr(QStringLiteral("eInvoiceValutaError")));
        co_return false;
    }
    m_daysField->frame()->setErrorText({});
    const QString eInvoiceKey = m_eInvoiceKey->text().trimmed();
    const QString eDespatchKey = m_eDespatchKey->text().trimmed();
    // The result is kept and not acted on yet, so the second key is still tried when the first is
    // refused.
    const bool eInvoiceKept = co_await saveKey(mw_settings::kEFakturaApiKey.name(),
                                               QStringLiteral("eInvoiceApiKey"), eInvoiceKey);
    if (!self)
        co_return false;
    const bool eDespatchKept = co_await saveKey(mw_settings::kEOtpremnicaApiKey.name(),
                                                QStringLiteral("eDespatchApiKey"), eDespatchKey);
    if (!self)
        co_return false;
    // A key that was taken leaves its field; a refused one stays for another try.
    if (eInvoiceKept)
        m_eInvoiceKey->clear();
    if (eDespatchKept)
        m_eDespatchKey->clear();
    showKeyState();
    // With a key refused, the preferences stay untouched. On the next try an accepted key is not
    // sent again, because its field is empty by then.
    if (!eInvoiceKept || !eDespatchKept)
        co_return false;
    Preferences *prefs = state()->prefs();
    // The writes run from left to right and stop at the first that fails. A missing preference
    // store counts as a failure too, and either way the page stays open with a notice.
    const bool written = prefs && pref::kEInvoiceValDaysNr.set(*prefs, *days)
                         && pref::kEInvoiceNrPrefix.set(*prefs, m_prefix->text().trimmed())
                         && pref::kEInvoiceNrSuffix.set(*prefs, m_suffix->text().trimmed());
    if (!written) {
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
        co_return false;
    }
    settings_rows::closeOwnPage(this);
    co_return true;
}
