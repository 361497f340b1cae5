#include "ui/widgets/settings/lpfr_url_form.h"

#include "core/localization/localization.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/settings/fiscal_settings_read.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

QLineEdit *textField(FormBuilder &form, QWidget *parent, const QString &key, const QString &icon)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(key);
    FieldFrame *frame = form.field(field, l10n::tr(key), icon);
    frame->addTrailingButton(QStringLiteral("close"), [field] { field->clear(); });
    form.add(frame);
    return field;
}

// The reader and folder go after the window may have closed: the state reports a failure.
QCoro::Task<> postLpfrSettings(DataService *state, Json body)
{
    QPointer<DataService> data(state);
    const MwResult<bool> result = co_await state->saveDeviceSettings(std::move(body));
    if (data && !result.ok())
        settings_rows::toast(QStringLiteral("lpfrSettingsNotSaved"));
}

} // namespace

LpfrUrlForm::LpfrUrlForm(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    form.add(new QLabel(l10n::tr(QStringLiteral("smartCardReaderName")), this));
    m_readers = new QComboBox(this);
    m_readers->setObjectName(QStringLiteral("choice_smartCardReaderName"));
    m_readers->setMinimumHeight(44);
    m_readers->setPlaceholderText(l10n::tr(QStringLiteral("smartCardReaderName")));
    form.add(m_readers);
    connect(m_readers, &QComboBox::activated, this, [this](int index) { m_reader = m_readers->itemText(index); });
    m_folder = textField(form, this, QStringLiteral("externalStorageFolder"), QStringLiteral("folder"));
    m_url = textField(form, this, QStringLiteral("lpfrUrl"), QStringLiteral("link"));
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    auto *help = new QLabel(l10n::tr(QStringLiteral("lpfrUrlHelp1")) + QLatin1Char(' ')
                                + l10n::tr(QStringLiteral("lpfrUrlHelp2")),
                            this);
    help->setWordWrap(true);
    form.add(help);
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("lpfr: save")); },
                             [this] { reset(); }, QStringLiteral("lpfrConfirm"), QStringLiteral("lpfrCancel"));
    connect(this, &SettingsPage::applyingChanged, this, [this](bool busy) { m_actions->confirmButton()->setEnabled(!busy); });

    const std::optional<Json> settings = data ? data->deviceSettings() : std::nullopt;
    const Json *available = mw_settings::kLpfrAvailableSmartCardReaders.find(settings);
    if (available && available->is_array())
        for (const Json &reader : *available)
            if (reader.is_string())
                m_readers->addItem(QString::fromStdString(reader.get<std::string>()));
    m_reader = mw_settings::kLpfrSmartCardReaderName.text(settings);
    if (m_reader && m_reader->isEmpty())
        m_reader.reset();
    m_readers->setCurrentIndex(m_reader ? m_readers->findText(*m_reader) : -1);
    async::startDetached(load(), QStringLiteral("lpfr: load"));
}

std::optional<std::pair<QString, QString>> LpfrUrlForm::requiredRight() const
{
    return std::pair{QStringLiteral("settings"), QStringLiteral("pfrSettings")};
}

QCoro::Task<> LpfrUrlForm::load()
{
    QPointer<LpfrUrlForm> self(this);
    const std::optional<Json> settings = co_await fiscal_settings::readFresh();
    if (!self || !settings)
        co_return;
    m_previous = mw_settings::kLpfrUrl.get(settings).value_or(QString());
    m_url->setText(*m_previous);
    if (const std::optional<QString> folder = mw_settings::kLpfrExternalStorageFolder.text(state()->deviceSettings()))
        m_folder->setText(*folder);
    // The fresh map is the local copy from now on.
    state()->setDeviceSettings(settings);
    Q_EMIT loaded();
}

void LpfrUrlForm::reset()
{
    m_url->clear();
}

QCoro::Task<> LpfrUrlForm::restore()
{
    QPointer<LpfrUrlForm> self(this);
    if (!m_previous) {
        // Nothing known to go back to: say so rather than post a guess.
        settings_rows::alertError(QStringLiteral("lpfrRestoreUnknown"));
        co_return;
    }
    const QString previous = *m_previous;
    const MwResult<bool> result = co_await state()->saveDeviceSettings(mw_settings::kLpfrUrl.partial(rec::out(previous)));
    if (self && !result.ok())
        settings_rows::alertError(QStringLiteral("lpfrRestoreFailed"), result.error().message);
}

QCoro::Task<bool> LpfrUrlForm::save()
{
    QPointer<LpfrUrlForm> self(this);
    UiBridge *ui = UiBridge::instance();
    const QString address = m_url->text().trimmed();
    if (address.isEmpty()) {
        UiBridge::Alert alert;
        alert.message = l10n::tr(QStringLiteral("lpfrUrlRequired"));
        if (ui)
            co_await ui->alert(alert);
        co_return false;
    }
    const MwResult<bool> posted = co_await state()->saveDeviceSettings(mw_settings::kLpfrUrl.partial(rec::out(address)));
    if (!self)
        co_return false;
    if (!posted.ok()) {
        settings_rows::toast(QStringLiteral("errorUrlFormat"));
        co_await restore();
        co_return false;
    }
    const bool answered = co_await LpfrUtils::getAttention();
    if (!self)
        co_return false;
    if (!answered) {
        UiBridge::Alert alert;
        alert.message = l10n::tr(QStringLiteral("errorUrlFormat"));
        if (ui)
            co_await ui->alert(alert);
        if (!self)
            co_return false;
        co_await restore();
        co_return false;
    }
    m_previous = address;
    std::optional<Status> status;
    QString failure;
    try {
        status = co_await LpfrUtils::getStatus();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return false;
    if (!status) {
        // The address stays in force; the reader and folder wait for a readable processor.
        UiBridge::Alert alert;
        alert.message = l10n::tr(QStringLiteral("unavailablePfr"));
        alert.details = failure;
        if (ui)
            co_await ui->alert(alert);
        co_return false;
    }
    const bool pinRequired = status->isPinRequired.value_or(false);
    state()->setLpfrStatus(std::move(*status));
    Json lpfr = Json::object();
    lpfr[mw_settings::kLpfrExternalStorageFolder.name()] = rec::out(m_folder->text().trimmed());
    lpfr[mw_settings::kLpfrSmartCardReaderName.name()] = m_reader ? rec::out(*m_reader) : Json(nullptr);
    Json body = Json::object();
    body[mw_settings::kLpfr.name()] = std::move(lpfr);
    async::startDetached(postLpfrSettings(state(), std::move(body)), QStringLiteral("lpfr: reader and folder"));
    if (pinRequired && ui)
        async::startDetached(ui->openPage(QStringLiteral("cardPin")), QStringLiteral("lpfr: PIN entry"));
    settings_rows::closeOwnPage(this);
    co_return true;
}
