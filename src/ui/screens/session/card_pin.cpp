/*
 * Shows the page that takes the code of the security element, either four digits on a keypad or
 * six characters in a text field, and sends it for checking. The mode is read once in the
 * constructor and decides the widgets, the length and the texts. Both ways of entry store the code
 * in m_input and end in submitPin, which leaves its outcome in m_message, m_attemptsLeft and
 * m_statusCode; refresh then paints the page from that state. The data loaded by getData serves
 * only the certificate dialog. After a co_await, work goes on only if the page still exists.
 */
#include "ui/screens/session/card_pin.h"

#include "ui/screens/session/pin_dots.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/models/lpfr/status_codes.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "ui/dialogs/alert_dialog.h"
#include "core/platform/async_utils.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/primitives/numeric_keyboard.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kKeypadWidth = 450;

// The certificate when the middleware gives one as a map; nothing after any failure.
QCoro::Task<std::optional<Json>> fetchCertificate()
{
    try {
        PosMwUtils::OrError<Json> certificate = co_await PosMwUtils::getCertificate();
        // get_if returns null when the variant holds its other alternative, and is_object turns
        // away a list or a JSON null, so callers may look up keys without checking the type.
        if (Json *json = std::get_if<Json>(&certificate); json && json->is_object())
            co_return std::move(*json);
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

Preferences *prefs()
{
    return DataService::instance()->prefs();
}

} // namespace

CardPin::CardPin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cardPin"));
    const DataService *ds = DataService::instance();
    // Fixed for the life of the page. The widgets built below, pinLength() and the text keys all
    // follow it, so a change of the setting takes effect only with a new page.
    m_virtual = mw_settings::kVpfrEnabled.isOn(ds->deviceSettings());
    if (prefs())
        m_visible = pref::kCardPinIsVisible.value(*prefs());

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme::tertiary().isValid() ? theme::tertiary() : theme::secondary());
    setPalette(pal);

    m_input = new QLineEdit(this);
    m_input->setObjectName(m_virtual ? QStringLiteral("pinCodeTextField-6") : QStringLiteral("cardPinField"));

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *help = new HelpIcon(QStringLiteral("unos-pin-koda-bezbednosnog-elementa"), this);
    // The help, close, certificate and eye buttons refuse focus, so a click on one of them leaves
    // typing with the keypad or the field.
    help->setFocusPolicy(Qt::NoFocus);
    top->addWidget(help);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setIcon(theme::icon(QStringLiteral("close"), theme::secondary(), 28));
    close->setIconSize(QSize(28, 28));
    close->setMinimumSize(44, 44);
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::root(); nav && nav->top() == this)
            nav->pushReplacementNamed(QString());
    });
    top->addWidget(close);
    root->addLayout(top);

    auto *column = new QVBoxLayout;
    column->setSpacing(20);
    if (!m_virtual)
        column->addStretch();

    auto *identity = new QToolButton(this);
    identity->setObjectName(QStringLiteral("securityElement"));
    identity->setAutoRaise(true);
    identity->setFocusPolicy(Qt::NoFocus);
    identity->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    identity->setIcon(theme::icon(QStringLiteral("info"), theme::secondary(), 64));
    identity->setIconSize(QSize(64, 64));
    connect(identity, &QToolButton::clicked, this, &CardPin::showCertificate);
    m_uid = new QLabel(this);
    m_uid->setAlignment(Qt::AlignCenter);
    column->addWidget(identity, 0, Qt::AlignHCenter);
    column->addWidget(m_uid);

    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("cardPinMessage"));
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setWordWrap(true);
    QPalette sp = m_prompt->palette();
    sp.setColor(QPalette::WindowText, theme::secondary());
    m_prompt->setPalette(sp);
    QFont pf = m_prompt->font();
    pf = theme::scaledFont(pf, 1.3);
    m_prompt->setFont(pf);
    column->addWidget(m_prompt);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("cardPinStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setPalette(sp);
    column->addWidget(m_status);

    m_eye = new QToolButton(this);
    m_eye->setObjectName(QStringLiteral("eyeButton"));
    m_eye->setCheckable(true);
    // Set before toggled is connected: otherwise a stored true would run the handler during
    // construction, writing the preference back and refreshing a half-built page.
    m_eye->setChecked(m_visible);
    m_eye->setMinimumSize(44, 44);
    m_eye->setAutoRaise(true);
    m_eye->setFocusPolicy(Qt::NoFocus);
    QFont eyeFont = m_eye->font();
    eyeFont.setPixelSize(26);
    m_eye->setFont(eyeFont);
    connect(m_eye, &QToolButton::toggled, this, [this](bool on) {
        m_visible = on;
        // The new state applies even when it cannot be stored; the toast only says that it was not
        // saved.
        if (!prefs() || !pref::kCardPinIsVisible.set(*prefs(), on)) {
            ToastOptions toast;
            toast.context = this;
            showToast(l10n::tr(QStringLiteral("preferenceNotSaved")), toast);
        }
        refresh();
    });

    auto *row = new QHBoxLayout;
    row->addStretch();
    if (!m_virtual) {
        // The hidden field still holds the digits: the keypad edits it as its controller, the dots
        // are drawn from its text and submitPin clears it.
        m_input->hide();
        m_dots = new PinDots(this);
        m_dots->setObjectName(QStringLiteral("cardPinDots"));
        row->addWidget(m_dots);
        row->addSpacing(10);
        row->addWidget(m_eye);
        row->addStretch();
        column->addLayout(row);
        NumericKeyboard::Options options;
        options.controller = m_input;
        options.circular = true;
        options.hardwareKeys = true;
        options.onChange = [this](const QString &text) {
            if (m_input->text() != text)
                m_input->setText(text);
            // The fourth digit sends the PIN by itself. While an answer is awaited submitPin
            // returns at once, so a repeated trigger does not send a second check.
            if (text.size() == 4)
                async::startDetached(submitPin(text), "security element: send the PIN");
        };
        options.onSubmit = [this](const QString &) {
            async::startDetached(submitPin(m_input->text()), "security element: send the PIN");
        };
        m_keypad = new NumericKeyboard(options, this);
        m_keypad->setObjectName(QStringLiteral("cardPinKeypad"));
        m_keypad->setMaximumWidth(kKeypadWidth);
        // The navigator focuses the page it shows: typed digits must reach the keypad.
        setFocusProxy(m_keypad);
        column->addWidget(m_keypad, 0, Qt::AlignHCenter);
        column->addStretch();
    } else {
        // One field of six characters; typed letters become capitals.
        m_input->setMaxLength(6);
        m_input->setFixedWidth(208);
        m_input->setAlignment(Qt::AlignCenter);
        m_input->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        // textEdited fires for typing but not for setText, so writing the capitals back does not
        // run this handler again.
        connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                // setText moves the cursor to the end; restoring it lets a letter be corrected in
                // the middle, as in "AbC", where the cursor stays after the B.
                const int cursor = m_input->cursorPosition();
                m_input->setText(upper);
                m_input->setCursorPosition(cursor);
            }
            if (upper.size() == 6) {
                m_input->clearFocus();
                async::startDetached(submitPin(upper), "security element: send the PAK");
            }
        });
        row->addWidget(m_input);
        setFocusProxy(m_input);
        row->addSpacing(15);
        row->addWidget(m_eye);
        row->addStretch();
        column->addSpacing(20);
        column->addLayout(row);
        column->addStretch();
    }
    connect(m_input, &QLineEdit::textChanged, this, [this] { refresh(); });
    root->addLayout(column, 1);

    refresh();
    async::startDetached(getData(), "security element: certificate and state");
}

QCoro::Task<> CardPin::getData()
{
    // The page may be closed during either wait. The QPointer then reads null, and no member may
    // be touched after that.
    QPointer<CardPin> self(this);
    std::optional<Json> certificate = co_await fetchCertificate();
    if (!self)
        co_return;
    m_certificate = certificate;
    std::optional<InternalStatus> internal = co_await LpfrUtils::getInternalStatus();
    if (!self)
        co_return;
    m_internal = internal;
    refresh();
}

// Turns an ISO text into day-first form without converting the time zone: "2025-01-15T10:30:00Z"
// becomes "15.01.2025 10:30:00". A missing key, a value that is not text and an unreadable date
// all give "-".
QString CardPin::dateText(const Json &certificate, const char *key)
{
    const Json *value = rec::find(certificate, key);
    if (!value || !value->is_string())
        return QStringLiteral("-");
    QDateTime at = QDateTime::fromString(QString::fromStdString(value->get<std::string>()), Qt::ISODateWithMs);
    if (!at.isValid())
        return QStringLiteral("-");
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString CardPin::certificateText() const
{
    QStringList lines;
    const Json certificate = m_certificate.value_or(Json::object());
    auto field = [&](const char *key) {
        const Json *v = rec::find(certificate, key);
        return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
    };
    // The name decides whether the owner block appears. Once it does, all five lines are added,
    // and a missing part leaves an empty line in its place.
    if (const Json *name = rec::find(certificate, "name"); name && !name->is_null()) {
        for (const char *key : {"tin", "name", "location", "address", "city"})
            lines.append(field(key));
        lines.append(QString());
    }
    const std::optional<Status> &status = DataService::instance()->lpfrStatus();
    const QString uid = status && status->uid ? *status->uid : QStringLiteral("-");
    lines.append(uid + QLatin1String(" (") + l10n::tr(m_virtual ? QStringLiteral("vpfr") : QStringLiteral("lpfr"))
                 + QLatin1Char(')'));
    lines.append(l10n::tr(QStringLiteral("validFrom")) + QLatin1String(": ") + dateText(certificate, "validFrom"));
    lines.append(l10n::tr(QStringLiteral("validTo")) + QLatin1String(": ") + dateText(certificate, "validTo"));
    if (!m_virtual && m_internal)
        lines.append(l10n::tr(QStringLiteral("version")) + QLatin1String(": ")
                     + m_internal->appletVersion.value_or(QStringLiteral("-")));
    return lines.join(QLatin1Char('\n'));
}

void CardPin::showCertificate()
{
    AlertOptions options;
    options.context = this;
    options.title = QString();
    async::startDetached(showAlertDialog(certificateText(), options), "security element: certificate");
}

// Empty without a message. A refusal with 2 attempts and no code fills p with 2 and sw with "-"; 0
// attempts still counts as known, since the optional is tested and not its number.
QString CardPin::statusLine() const
{
    if (m_message.isEmpty())
        return QString();
    const QString sw = m_statusCode.value_or(QStringLiteral("-"));
    if (m_attemptsLeft)
        return l10n::tr(QStringLiteral("wrongPINAttemptsStatusCode"),
                        {{QStringLiteral("p"), QString::number(*m_attemptsLeft)}, {QStringLiteral("sw"), sw}});
    return l10n::tr(QStringLiteral("wrongPINStatusCode"), {{QStringLiteral("sw"), sw}});
}

// Repaints the page from the members and the field. A message stays while new digits are typed,
// because only submitPin clears it.
void CardPin::refresh()
{
    const std::optional<Status> &status = DataService::instance()->lpfrStatus();
    m_uid->setText(status && status->uid ? *status->uid : QStringLiteral("-"));
    if (m_message.isEmpty())
        m_prompt->setText(l10n::tr(m_virtual ? QStringLiteral("insertSecurePak") : QStringLiteral("insertSecurePin")));
    else
        m_prompt->setText(m_message);
    m_status->setText(statusLine());
    m_status->setVisible(!m_message.isEmpty());
    m_eye->setText(m_visible ? QStringLiteral("\u25CC") : QStringLiteral("\u25C9"));
    m_eye->setToolTip(l10n::tr(m_visible ? QStringLiteral("hidePin") : QStringLiteral("showPin")));
    if (m_dots)
        m_dots->setState(m_input->text(), m_visible, 4);
    if (m_virtual)
        m_input->setEchoMode(m_visible ? QLineEdit::Normal : QLineEdit::Password);
}

QCoro::Task<> CardPin::submitPin(QString pin)
{
    if (m_busy)
        co_return;
    QPointer<CardPin> self(this);
    // The last answer is wiped first, so attempts left from an earlier refusal cannot appear
    // beside a new message.
    m_message.clear();
    m_attemptsLeft.reset();
    m_statusCode.reset();
    bool accepted = false;
    if (pin.isEmpty()) {
        m_message = l10n::tr(m_virtual ? QStringLiteral("requiredPak") : QStringLiteral("requiredPin"));
    } else if (pin.size() != pinLength()) {
        // A wrong length, for example three digits in PIN mode, is turned away here without asking
        // the processor.
        m_message = l10n::tr(m_virtual ? QStringLiteral("wrongPAK") : QStringLiteral("wrongPIN"));
    } else {
        m_busy = true;
        VerifyPinResponse reply;
        try {
            reply = co_await LpfrUtils::verifyPin(pin);
        } catch (const std::exception &) {
            // A failed call is treated as an answer with this code and so takes the ordinary
            // refusal path below.
            reply.statusCode = status_codes::kPinCheckFailed.toString();
        }
        if (!self)
            co_return;
        m_busy = false;
        const QString code = reply.statusCode.value_or(QString());
        if (code == status_codes::kPinCorrect) {
            accepted = true;
        } else {
            // In PIN mode the code picks the text, as "wrongPIN_" followed by it; in PAK mode
            // every refusal has the same text.
            m_message = m_virtual ? l10n::tr(QStringLiteral("wrongPAK")) : l10n::tr(QStringLiteral("wrongPIN_") + code);
            m_attemptsLeft = reply.attemptsLeft;
            m_statusCode = reply.secureElementStatusCode;
        }
    }
    // Emptied after success and refusal alike, so that the code does not stay in the field. If it
    // held text, textChanged already runs refresh() here.
    m_input->clear();
    if (accepted) {
        Q_EMIT answered();
        if (Navigator *nav = Navigator::root(); nav && nav->top() == this)
            nav->pushReplacementNamed(QStringLiteral("loading"));
        co_return;
    }
    // The field gave up focus when the sixth character was typed; it is returned for the next try.
    if (m_virtual)
        m_input->setFocus();
    refresh();
    Q_EMIT answered();
}
