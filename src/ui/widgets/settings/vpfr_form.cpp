/*
 * Edits the virtual fiscal processor's settings: load() reads them, reset() copies them into the
 * edited members and redraw() shows those in the switches and the certificate button. save() posts
 * what body() builds, then updates the remembered values and reads the processor's status again.
 * m_vpfrRead and m_runLpfrRead keep the state last read or saved, which reset() returns to.
 * Separate flags mark the certificate, the password and the PAC as changed, and body() leaves out
 * the key of whatever is unmarked. Since the form can be deleted during an await, the coroutines
 * check a QPointer before using it again.
 */
#include "ui/widgets/settings/vpfr_form.h"

#include "core/localization/localization.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/file_picking.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/settings/fiscal_settings_read.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// The flag behind typed is written whenever the field is edited later, so it has to live as long
// as the field; the callers pass members of the form that owns the field.
QLineEdit *secretField(FormBuilder &form, QWidget *parent, const QString &key, const QString &icon, bool *typed)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);
    FieldFrame *frame = form.field(field, l10n::tr(key), icon);
    // clear() does not emit textEdited, so the button sets the flag itself; otherwise emptying the
    // field would not reach body().
    frame->addTrailingButton(QStringLiteral("close"), [field, typed] {
        field->clear();
        *typed = true;
    });
    // textEdited comes only from the user, so the clear() in reset() does not mark the field as
    // typed.
    QObject::connect(field, &QLineEdit::textEdited, parent, [typed] { *typed = true; });
    form.add(frame);
    return field;
}

} // namespace

VpfrForm::VpfrForm(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    m_switch = new QCheckBox(l10n::tr(QStringLiteral("useVpfr")), this);
    m_switch->setObjectName(QStringLiteral("switch_useVpfr"));
    m_switch->setMinimumHeight(44);
    form.add(m_switch);
    // Redraws because the visibility of the second box depends on this switch.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_on = on;
        redraw();
    });
    m_box = new QCheckBox(l10n::tr(QStringLiteral("disableLpfrStart")), this);
    m_box->setObjectName(QStringLiteral("disableLpfrStart"));
    m_box->setMinimumHeight(44);
    form.add(m_box);
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) { m_disableLpfrStart = on; });
    m_certButton = new KitButton(QString(), this);
    m_certButton->setObjectName(QStringLiteral("vpfrCertificate"));
    m_certButton->setKind(KitButton::Kind::Outlined);
    m_certButton->setMinimumHeight(52);
    form.add(m_certButton);
    // The file name decides what the button does: without one it opens the file choice, with one
    // it forgets the certificate.
    connect(m_certButton, &QPushButton::clicked, this, [this] {
        if (m_fileName.isEmpty()) {
            async::startDetached(chooseCertificate(), QStringLiteral("vpfr: certificate"));
            return;
        }
        // Forgotten: a save then posts null, once a file was chosen in this form.
        m_certificate.reset();
        m_fileName.clear();
        redraw();
    });
    m_password = secretField(form, this, QStringLiteral("vpfrPass"), QStringLiteral("lock"), &m_passwordTyped);
    m_pac = secretField(form, this, QStringLiteral("vpfrPac"), QStringLiteral("pin"), &m_pacTyped);
    // Cancel reads the settings again instead of only calling reset(), so it also picks up values
    // changed elsewhere.
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("vpfr: save")); },
                             [this] { async::startDetached(load(), QStringLiteral("vpfr: reload")); },
                             QStringLiteral("vpfrConfirm"), QStringLiteral("vpfrCancel"));
    connect(this, &SettingsPage::applyingChanged, this, [this](bool busy) { m_actions->confirmButton()->setEnabled(!busy); });
    // Shows the members' defaults until load() has finished; they stay if the read gives nothing.
    redraw();
    async::startDetached(load(), QStringLiteral("vpfr: load"));
}

std::optional<std::pair<QString, QString>> VpfrForm::requiredRight() const
{
    return std::pair{QStringLiteral("settings"), QStringLiteral("pfrSettings")};
}

QCoro::Task<> VpfrForm::load()
{
    QPointer<VpfrForm> self(this);
    const std::optional<Json> settings = co_await fiscal_settings::readFresh();
    if (!self || !settings)
        co_return;
    m_newCertificate = false;
    // A missing key counts as on, so this is false only when the key is present and not on.
    m_runLpfrRead = !mw_settings::kRunLpfr.isPresent(settings) || mw_settings::kRunLpfr.isOn(settings);
    m_vpfrRead = mw_settings::kVpfrEnabled.isOn(settings);
    // Tells only that a secret is stored; its text is not put into the form.
    auto placeholder = [&](QLineEdit *field, const mw_settings::Text &key) {
        field->setPlaceholderText(key.isNonEmpty(settings) ? l10n::tr(QStringLiteral("secretKept")) : QString());
    };
    placeholder(m_password, mw_settings::kVpfrClientCertificatePassword);
    placeholder(m_pac, mw_settings::kVpfrPac);
    reset();
    Q_EMIT loaded();
}

void VpfrForm::reset()
{
    // In the cloud the mode is on whatever was read, and redraw() hides the switch there. The box
    // below states the opposite of the stored value: a local processor that runs leaves it
    // unchecked.
    m_on = DataService::isCloud() || m_vpfrRead;
    m_disableLpfrStart = !m_runLpfrRead;
    m_passwordTyped = false;
    m_pacTyped = false;
    m_password->clear();
    m_pac->clear();
    redraw();
}

void VpfrForm::redraw()
{
    const bool pc = !DataService::isCloud();
    {
        // Without the blockers setChecked() would emit toggled, and the switch's slot would call
        // redraw() again from within itself.
        const QSignalBlocker b1(m_switch), b2(m_box);
        m_switch->setChecked(m_on);
        m_box->setChecked(m_disableLpfrStart);
    }
    m_switch->setVisible(pc);
    m_box->setVisible(pc && m_on);
    m_certButton->setText(m_fileName.isEmpty() ? QStringLiteral("\n") + l10n::tr(QStringLiteral("addCert")) + QStringLiteral("\n")
                                               : m_fileName);
    m_certButton->setIconName(m_fileName.isEmpty() ? QStringLiteral("attach_file") : QStringLiteral("delete"));
}

QCoro::Task<> VpfrForm::chooseCertificate()
{
    QPointer<VpfrForm> self(this);
    const QString title = l10n::tr(QStringLiteral("addCert"));
    const files::PickedFile file = co_await files::pickFile(title, {}, kMaxCertificateBytes);
    if (!self)
        co_return;
    // Only a picked file goes on to the assignments below, so a cancelled or failed choice leaves
    // the certificate members unchanged. Cancelling is silent, the other outcomes show a toast.
    switch (file.status) {
    case files::PickStatus::Picked:
        break;
    case files::PickStatus::Cancelled:
        co_return;
    case files::PickStatus::TooLarge:
        settings_rows::toast(QStringLiteral("fileTooLarge"));
        co_return;
    default:
        settings_rows::toast(QStringLiteral("fileUnreadable"));
        co_return;
    }
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing. It grows the data by a
    // third: the largest file, 1048576 bytes, becomes 1398104 characters.
    m_certificate = QString::fromLatin1(file.bytes.toBase64());
    m_fileName = QFileInfo(file.path).fileName();
    m_newCertificate = true;
    redraw();
}

Json VpfrForm::body() const
{
    using namespace mw_settings;
    Json body = Json::object();
    body[kVpfrEnabled.name()] = m_on;
    // With the virtual processor off, the local one is told to run whatever the hidden box holds:
    // m_on false with m_disableLpfrStart true posts true, while both true post false. In the cloud
    // the key is left out.
    if (!DataService::isCloud())
        body[kRunLpfr.name()] = m_on ? !m_disableLpfrStart : true;
    // Three cases reach the middleware: no key for an untouched certificate, null for one chosen
    // and then forgotten, and text for a new file.
    if (m_newCertificate)
        body[kVpfrClientCertificateBase64.name()] = m_certificate ? rec::out(*m_certificate) : Json(nullptr);
    if (m_passwordTyped)
        body[kVpfrClientCertificatePassword.name()] = rec::out(m_password->text().trimmed());
    if (m_pacTyped)
        body[kVpfrPac.name()] = rec::out(m_pac->text().trimmed());
    return body;
}

QCoro::Task<bool> VpfrForm::save()
{
    QPointer<VpfrForm> self(this);
    const Json posted = body();
    UiBridge *ui = UiBridge::instance();
    const MwResult<bool> result = co_await state()->saveDeviceSettings(posted);
    // The form is gone, but the caller still learns whether the save was accepted.
    if (!self)
        co_return result.ok();
    if (!result.ok()) {
        UiBridge::Alert alert;
        alert.message = l10n::tr(QStringLiteral("vpfrError"));
        alert.details = result.error().message;
        if (ui)
            co_await ui->alert(alert);
        co_return false;
    }
    // Typed secrets were sent; the next save sends them only when typed again.
    m_passwordTyped = m_pacTyped = m_newCertificate = false;
    m_vpfrRead = m_on;
    // The restart notice appears only when the posted value differs from the remembered one: after
    // true, posting false shows it, and posting false once more does not. In the cloud the key is
    // absent and the step is skipped.
    const auto run = posted.find(mw_settings::kRunLpfr.name());
    if (run != posted.end() && run->get<bool>() != m_runLpfrRead) {
        m_runLpfrRead = run->get<bool>();
        UiBridge::Alert alert;
        alert.title = l10n::tr(QStringLiteral("info"));
        alert.message = l10n::tr(QStringLiteral("restartToApplyNewSettings"));
        if (ui)
            co_await ui->alert(alert);
        if (!self)
            co_return true;
    }
    // C++ allows no co_await inside a catch handler, so the text is carried out of it and the
    // alert is shown below. A non-empty text is also the sign of failure, hence the "?" for an
    // exception without a message.
    QString failure;
    try {
        Status status = co_await LpfrUtils::getStatus();
        if (!self)
            co_return true;
        state()->setLpfrStatus(std::move(status));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("?");
    }
    if (!self)
        co_return true;
    if (!failure.isEmpty()) {
        UiBridge::Alert alert;
        alert.message = l10n::tr(QStringLiteral("unavailablePfr"));
        alert.details = failure;
        if (ui)
            co_await ui->alert(alert);
        // The new mode is saved; only the status could not be read.
        co_return true;
    }
    // Reached only when the status was read too; otherwise the form stays open. No member is used
    // after this call, as closing may take the form with it.
    settings_rows::closeOwnPage(this);
    co_return true;
}
