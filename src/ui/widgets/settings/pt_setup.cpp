/*
 * Adds the card terminal's own rows to the serial device form: three flags and a credentials
 * field. The base drives them through its hooks: build() calls addExtraRows(), redraw() calls
 * showExtras() and save() calls addToBody(). The flags live in the base's value map, while the
 * credentials stay in their line edit, with m_credentialsTyped telling whether they go out. The
 * chosen device name decides which rows are visible.
 */
#include "ui/widgets/settings/pt_setup.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

PtSetup::PtSetup(DataService *data, QWidget *parent)
    : SerialDeviceSetup(data, serial_port::terminalKeys(), pref::kPrefPtEnabled,
                        {QStringLiteral("usePt"), QStringLiteral("selectEftPosDevice"), QStringLiteral("eftPosProtocol")},
                        parent)
{
    // Must run in this constructor's body: called from the base constructor, the virtual hooks
    // would still resolve to the base's empty versions.
    build();
}

std::optional<std::pair<QString, QString>> PtSetup::requiredRight() const
{
    return std::pair{QStringLiteral("settings"), QStringLiteral("paymentTerminal")};
}

// load() copies only listed keys, so a flag left out here would be drawn unchecked whatever is
// stored.
QStringList PtSetup::extraKeys() const
{
    // Not the credentials: the form never holds the stored secret.
    return {QString::fromLatin1(mw_settings::kEftPosKeepAlive.name()), QString::fromLatin1(mw_settings::kEftPosPrint.name()),
            QString::fromLatin1(mw_settings::kEftPosInternalPrint.name())};
}

QCheckBox *PtSetup::addBox(FormBuilder &form, const mw_settings::Flag &key)
{
    const QString name = QString::fromLatin1(key.name());
    auto *box = new QCheckBox(l10n::tr(name), this);
    box->setObjectName(name);
    box->setMinimumHeight(44);
    form.add(box);
    // The handler keeps a reference to key, so the flag must outlive the box; never pass a
    // temporary.
    connect(box, &QCheckBox::toggled, this, [this, &key](bool on) { setValue(key.name(), on); });
    return box;
}

void PtSetup::addExtraRows(FormBuilder &form)
{
    m_keepAlive = addBox(form, mw_settings::kEftPosKeepAlive);
    m_credentials = new QLineEdit(this);
    m_credentials->setObjectName(QString::fromLatin1(mw_settings::kEftPosCredentials.name()));
    m_credentials->setEchoMode(QLineEdit::Password);
    m_credentials->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase);
    FieldFrame *frame = form.field(m_credentials, l10n::tr(QStringLiteral("eftPosCredentials")), QStringLiteral("lock"));
    frame->addTrailingButton(QStringLiteral("close"), [this] {
        m_credentials->clear();
        // clear() does not emit textEdited, so the mark is set by hand; the next confirm then
        // sends the emptied field.
        m_credentialsTyped = true;
    });
    m_credentialsRow = frame;
    form.add(frame);
    connect(m_credentials, &QLineEdit::textEdited, this, [this] { m_credentialsTyped = true; });
    const bool stored = state() && mw_settings::kEftPosCredentials.isNonEmpty(state()->deviceSettings());
    if (stored)
        m_credentials->setPlaceholderText(l10n::tr(QStringLiteral("secretKept")));
    m_print = addBox(form, mw_settings::kEftPosPrint);
    m_internalPrint = addBox(form, mw_settings::kEftPosInternalPrint);
}

bool PtSetup::isInternal() const
{
    // With no device name in the map the terminal counts as not internal, and the serial rows
    // show.
    const auto it = values().find(mw_settings::kEftPosDeviceName.name());
    return it != values().end() && *it == Json(internalDevice().toStdString());
}

bool PtSetup::showsSerialRows() const
{
    return !isInternal();
}

void PtSetup::showExtras()
{
    auto show = [this](QCheckBox *box, const mw_settings::Flag &key) {
        // setChecked() would otherwise emit toggled, and the handler from addBox() would write the
        // drawn state into the value map as if it were an edit.
        const QSignalBlocker blocker(box);
        const auto it = values().find(key.name());
        box->setChecked(it != values().end() && *it == Json(true));
        box->setEnabled(switchOn());
    };
    show(m_keepAlive, mw_settings::kEftPosKeepAlive);
    show(m_print, mw_settings::kEftPosPrint);
    show(m_internalPrint, mw_settings::kEftPosInternalPrint);
    m_keepAlive->setVisible(!isInternal());
    m_credentialsRow->setVisible(isInternal());
}

void PtSetup::addToBody(Json &body) const
{
    auto flag = [&](const mw_settings::Flag &key) {
        const auto it = values().find(key.name());
        // A held boolean goes out unchanged; an absent or non-boolean value goes out as true.
        body[key.name()] = it != values().end() && it->is_boolean() ? *it : Json(true);
    };
    flag(mw_settings::kEftPosKeepAlive);
    if (m_credentialsTyped)
        body[mw_settings::kEftPosCredentials.name()] = rec::out(m_credentials->text());
    flag(mw_settings::kEftPosPrint);
    flag(mw_settings::kEftPosInternalPrint);
}

// The argument is unused because both directions post the same thing. state() must not be null
// here, which toggle() checks before it calls this.
QCoro::Task<> PtSetup::switchChanged(bool)
{
    QPointer<PtSetup> self(this);
    const MwResult<bool> result
        = co_await state()->saveDeviceSettings(mw_settings::kEftPosDeviceName.partial(rec::out(QString())));
    if (!self)
        co_return;
    if (!result.ok())
        settings_rows::toast(QStringLiteral("genericError"));
    Q_EMIT switchPosted(result.ok());
}
