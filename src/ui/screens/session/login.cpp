/*
 * Turns a PIN typed on the keypad into a signed-in cashier or, in temporary mode, into a temporary
 * cashier who may unlock a bill. A hidden line edit holds the digits: the keypad writes to it, its
 * change signal redraws the dots, and a PIN of the expected length is submitted without a
 * confirming key. The cashier list arrives asynchronously and sets the selection and the expected
 * length, which the drop-down can change later. submitPin passes all of this to the sign-in rules
 * and acts on their outcome with a message, a dialog or a change of page.
 */
#include "ui/screens/session/login.h"

#include "ui/screens/session/device_refresh.h"
#include "ui/screens/session/pin_dots.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "ui/dialogs/alert_dialog.h"
#include "core/platform/async_utils.h"
#include "core/rules/pin_sign_in.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/primitives/numeric_keyboard.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kKeypadWidth = 450;

// A missing cashier and one without a name both give an empty string, so callers need no check of
// their own.
QString nameOf(const std::optional<Cashier> &cashier)
{
    return cashier && cashier->name ? *cashier->name : QString();
}

Preferences *prefs()
{
    return DataService::instance()->prefs();
}

// A separate coroutine rather than a coroutine lambda: the pointer is a parameter and is copied
// into the frame, while captures would vanish with the lambda object. Does nothing once the page
// is gone.
QCoro::Task<> reloadCashiers(QPointer<Login> login)
{
    if (login)
        co_await login->getCashiers();
}

} // namespace

Login::Login(bool temporary, QWidget *parent) : QWidget(parent), m_temporary(temporary)
{
    setObjectName(QStringLiteral("login"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x75, 0x75, 0x75));
    setPalette(pal);

    if (Preferences *p = prefs())
        m_pinOnly = pref::kPinOnlyLogin.isOn(*p);

    // The field the keypad types into; the dots show it.
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("loginPinField"));
    m_field->hide();
    m_field->setEchoMode(QLineEdit::Password);
    // Typing and clearing both reach the dots through this signal, so code that changes the field
    // need not redraw them itself.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &) { refresh(); });

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto *top = new QHBoxLayout;
    auto *corner = new QToolButton(this);
    corner->setObjectName(m_temporary ? QStringLiteral("closeButton") : QStringLiteral("refreshButton"));
    corner->setToolTip(l10n::tr(m_temporary ? QStringLiteral("close") : QStringLiteral("refresh")));
    if (m_temporary)
        corner->setIcon(theme::icon(QStringLiteral("close"), Qt::white, 28));
    else
        corner->setIcon(theme::icon(QStringLiteral("refresh"), Qt::white, 28));
    corner->setIconSize(QSize(28, 28));
    corner->setMinimumSize(44, 44);
    corner->setAutoRaise(true);
    corner->setFocusPolicy(Qt::NoFocus);
    {
        QPalette cp = corner->palette();
        cp.setColor(QPalette::Window, theme::surface());
        corner->setPalette(cp);
    }
    connect(corner, &QToolButton::clicked, this, [this] {
        if (m_temporary) {
            // Pops only while this page is on top; otherwise the click would close some other
            // page. No temporary cashier is set on this way out.
            if (Navigator *nav = Navigator::root(); nav && nav->top() == this)
                nav->pop();
            return;
        }
        QPointer<Login> self(this);
        device_refresh::Reload reload = [self]() -> QCoro::Task<> { return reloadCashiers(self); };
        async::startDetached(device_refresh::refreshDeviceConfiguration(this, reload), "login: device refresh");
    });
    top->addWidget(corner);
    top->addStretch();
    auto *help = new HelpIcon(QStringLiteral("prijava-prodavca"), this);
    help->setFocusPolicy(Qt::NoFocus);
    top->addWidget(help);
    root->addLayout(top);

    auto *column = new QVBoxLayout;
    column->setSpacing(16);
    column->addStretch();
    if (m_temporary) {
        auto *title = new QLabel(l10n::tr(QStringLiteral("editInvoiceLoginTitle")), this);
        title->setObjectName(QStringLiteral("title"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        QPalette tp = title->palette();
        tp.setColor(QPalette::WindowText, Qt::white);
        title->setPalette(tp);
        QFont f = title->font();
        f = theme::scaledFont(f, 1.4);
        title->setFont(f);
        column->addWidget(title);
        column->addStretch();
    }
    auto *avatar = new QLabel(this);
    avatar->setPixmap(theme::iconPixmap(QStringLiteral("account_circle"), theme::primary(), 96));
    avatar->setAlignment(Qt::AlignCenter);
    column->addWidget(avatar);
    column->addStretch();

    m_dropdown = new QComboBox(this);
    m_dropdown->setObjectName(QStringLiteral("cashierDropdown"));
    // Typed digits keep going to the keypad.
    m_dropdown->setFocusPolicy(Qt::NoFocus);
    m_dropdown->setMinimumHeight(44);
    m_dropdown->setMinimumWidth(260);
    {
        QPalette dp = m_dropdown->palette();
        dp.setColor(QPalette::Button, theme::primary());
        dp.setColor(QPalette::ButtonText, Qt::white);
        // Its outline is drawn from the window colour: the light one, not this page's grey.
        dp.setColor(QPalette::Window, theme::surface());
        m_dropdown->setPalette(dp);
    }
    m_dropdown->installEventFilter(this);
    // activated comes only from a choice by the user, not from setCurrentIndex. The list can thus
    // be rebuilt in refresh without choosing a cashier again.
    connect(m_dropdown, &QComboBox::activated, this, &Login::chooseInDropdown);
    column->addWidget(m_dropdown, 0, Qt::AlignHCenter);
    column->addStretch();

    m_dots = new PinDots(this);
    m_dots->setObjectName(QStringLiteral("loginPinDots"));
    column->addWidget(m_dots);
    column->addStretch();

    NumericKeyboard::Options options;
    options.keyWidth = 60;
    options.keyHeight = 40;
    options.controller = m_field;
    options.circular = true;
    options.hardwareKeys = true;
    options.showLetters = false;
    // Runs on input from the keypad. With an expected length of 4, the fourth digit submits the
    // PIN at once, while three digits only update the field.
    options.onChange = [this](const QString &text) {
        if (m_field->text() != text)
            m_field->setText(text);
        if (text.size() == m_pinLength)
            submitPin(text);
    };
    // Submits whatever the field holds, even if it is shorter than the expected length, and leaves
    // the verdict to the sign-in rules.
    options.onSubmit = [this](const QString &) { submitPin(m_field->text()); };
    m_keypad = new NumericKeyboard(options, this);
    m_keypad->setObjectName(QStringLiteral("loginKeypad"));
    // The keypad keeps the focus for the PIN; the arrow keys reach the cashier list there.
    m_keypad->installEventFilter(this);
    m_keypad->setMaximumWidth(kKeypadWidth);
    // The navigator focuses the page it shows: typed digits must reach the keypad.
    setFocusProxy(m_keypad);
    column->addWidget(m_keypad, 0, Qt::AlignHCenter);
    column->addStretch();
    root->addLayout(column, 1);

    // A refusal stays until the cashier closes it.
    m_messageBar = new QWidget(this);
    m_messageBar->setObjectName(QStringLiteral("messageBar"));
    m_messageBar->setAutoFillBackground(true);
    {
        QPalette bp = m_messageBar->palette();
        bp.setColor(QPalette::Window, theme::errorColor());
        bp.setColor(QPalette::WindowText, Qt::white);
        bp.setColor(QPalette::ButtonText, Qt::white);
        m_messageBar->setPalette(bp);
    }
    auto *barLayout = new QHBoxLayout(m_messageBar);
    m_messageLabel = new QLabel(m_messageBar);
    m_messageLabel->setObjectName(QStringLiteral("messageText"));
    m_messageLabel->setWordWrap(true);
    barLayout->addWidget(m_messageLabel, 1);
    auto *barClose = new QToolButton(m_messageBar);
    barClose->setObjectName(QStringLiteral("messageBarClose"));
    barClose->setText(l10n::tr(QStringLiteral("close")));
    barClose->setAutoRaise(true);
    barClose->setMinimumHeight(44);
    barClose->setFocusPolicy(Qt::NoFocus);
    connect(barClose, &QToolButton::clicked, m_messageBar, &QWidget::hide);
    barLayout->addWidget(barClose);
    m_messageBar->hide();
    root->addWidget(m_messageBar);

    // Shows the page as it is before the cashiers are known: the list is empty, so the drop-down
    // is hidden.
    refresh();
    // Starts running at this call and ends in refresh, so the drop-down, field and dots must have
    // been created before it.
    async::startDetached(getCashiers(), "login: fetch the cashiers");
}

// The choices on offer, not the full list. In temporary mode cashiers who may not unlock the bill
// are left out, so the result can be empty although m_cashiers is not.
QList<Cashier> Login::dropdownCashiers() const
{
    if (!m_temporary)
        return m_cashiers;
    QList<Cashier> allowed;
    for (const Cashier &c : m_cashiers)
        if (canUnlockInvoiceEdit(c))
            allowed.append(c);
    return allowed;
}

namespace {

// Built anew on each call, so it follows the data service: the id of the current cashier, or none
// when nobody is signed in, and the rights missing for editing the bill.
pin_sign_in::TemporaryUnlock temporaryUnlock()
{
    const DataService *ds = DataService::instance();
    const std::optional<Cashier> &current = ds->cashier();
    return {current ? current->id : std::nullopt, ds->missingInvoiceEditRights()};
}

} // namespace

bool Login::canUnlockInvoiceEdit(const std::optional<Cashier> &cashier)
{
    return cashier && pin_sign_in::mayUnlock(*cashier, temporaryUnlock());
}

// Replaces the list, then derives the selection and the PIN length from it. It runs at
// construction and again after a device refresh, so an earlier choice in the drop-down gives way
// to the default selection.
QCoro::Task<> Login::getCashiers()
{
    QPointer<Login> self(this);
    QList<Cashier> cashiers = co_await PosMwUtils::getUsers();
    if (!self)
        co_return;
    m_cashiers = cashiers;
    m_loaded = true;
    const std::optional<QString> last =
        prefs() ? pref::kLastLoggedIn.get(*prefs()) : std::nullopt;
    std::optional<Cashier> selected;
    if (m_temporary) {
        const QList<Cashier> candidates = dropdownCashiers();
        // Nobody is selected when no cashier may unlock the bill, and refresh then hides the
        // drop-down.
        if (!candidates.isEmpty())
            selected = candidates.first();
    } else if (!m_cashiers.isEmpty()) {
        // The first cashier is the fallback. If the stored name belongs to the third in the list,
        // the third is selected; a stored name that matches nobody leaves the first.
        selected = m_cashiers.first();
        if (last) {
            for (const Cashier &c : m_cashiers)
                if (c.name && *c.name == *last) {
                    selected = c;
                    break;
                }
        }
    }
    m_selected = selected;
    // The length of the stored PIN decides when the keypad submits by itself. Without a selection,
    // as in temporary mode when nobody qualifies, the first cashier's PIN gives the length; a
    // missing PIN counts as 0.
    if (m_selected)
        m_pinLength = int(m_selected->pin.value_or(QString()).size());
    else if (!m_cashiers.isEmpty())
        m_pinLength = int(m_cashiers.first().pin.value_or(QString()).size());
    refresh();
    // Emitted after refresh, so a receiver finds the drop-down already rebuilt.
    Q_EMIT cashiersChanged();
}

// The items carry only names, so the cashier is found by the item's text among the same candidates
// that filled the list. The expected PIN length changes along with the selection, and refresh
// redraws the dots to match. Digits already typed stay in the field.
void Login::chooseInDropdown(int index)
{
    const QString name = m_dropdown->itemText(index);
    for (const Cashier &c : dropdownCashiers()) {
        if (nameOf(c) == name) {
            m_selected = c;
            m_pinLength = int(c.pin.value_or(QString()).size());
            break;
        }
    }
    refresh();
    m_keypad->setFocus();
}

bool Login::eventFilter(QObject *watched, QEvent *event)
{
    // The drop-down never keeps the focus: typed digits go on to the keypad.
    if (watched == m_dropdown && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(m_keypad, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    // As on a focused list: Up and Down choose the cashier before or after, Alt+Down and F4
    // open the list, where the arrows and Enter choose.
    if (watched == m_keypad && event->type() == QEvent::KeyPress && m_dropdown->isVisible()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        // Tested before the plain arrows, since Alt+Down would otherwise count as Down and move
        // the selection instead of opening the list.
        if (key->key() == Qt::Key_F4 || (alt && key->key() == Qt::Key_Down)) {
            m_dropdown->showPopup();
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            const int next = m_dropdown->currentIndex() + (key->key() == Qt::Key_Down ? 1 : -1);
            // The selection stops at the ends: with three cashiers, Up at index 0 gives -1 and
            // Down at index 2 gives 3, and both are ignored. The key is consumed all the same and
            // does not reach the keypad.
            if (next >= 0 && next < m_dropdown->count()) {
                m_dropdown->setCurrentIndex(next);
                // Called directly because setCurrentIndex does not emit activated.
                chooseInDropdown(next);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the drop-down and the dots in line with the members. It rebuilds the list each time, so
// it can be called after any change to the cashiers, the selection, the PIN-only mode or the
// field.
void Login::refresh()
{
    const QList<Cashier> candidates = dropdownCashiers();
    const bool showDropdown = !candidates.isEmpty() && m_selected && !m_pinOnly;
    {
        // clear() and addItem() move the current index; the blocker keeps these passing changes
        // from being signalled.
        const QSignalBlocker block(m_dropdown);
        m_dropdown->clear();
        for (const Cashier &c : candidates)
            m_dropdown->addItem(nameOf(c));
        // findText gives -1 when the selected cashier is not among the candidates, which leaves
        // the box without a current item.
        if (m_selected)
            m_dropdown->setCurrentIndex(m_dropdown->findText(nameOf(m_selected)));
    }
    // Hiding the list also turns off its arrow keys, because eventFilter handles them only while
    // it is visible.
    m_dropdown->setVisible(showDropdown);
    m_dots->setState(m_field->text(), false, m_pinLength);
}

void Login::showMessageBar(const QString &text)
{
    m_messageLabel->setText(text);
    m_messageBar->show();
}

void Login::clearPin()
{
    m_field->clear();
    // The field signals only a real change of text. This call updates the page even when the field
    // was empty already, for instance after submitPin changed the mode or the selection.
    refresh();
}

// Takes one attempt from request to result. A refusal empties the field and keeps the page open; a
// success stores the cashier and leaves the page.
void Login::submitPin(const QString &pin)
{
    m_message.clear();
    m_messageBar->hide();
    pin_sign_in::Request request;
    // The full list goes in even in temporary mode, where the drop-down shows fewer. The unlock
    // conditions travel separately in request.unlock.
    request.cashiers = m_cashiers;
    request.pinOnly = m_pinOnly;
    // In PIN-only mode chosen stays empty, so the rules have only the PIN to tell the cashiers
    // apart.
    if (!m_pinOnly)
        request.chosen = m_selected;
    request.pin = pin;
    request.pinLength = m_pinLength;
    if (m_temporary)
        request.unlock = temporaryUnlock();
    const pin_sign_in::Outcome outcome = pin_sign_in::signIn(request);

    switch (outcome.result) {
    case pin_sign_in::Result::PinRequired:
        m_message = l10n::tr(QStringLiteral("requiredPin"));
        break;
    case pin_sign_in::Result::WrongPin:
        m_message = l10n::tr(QStringLiteral("wrongPIN"));
        break;
    case pin_sign_in::Result::SeveralCashiers:
        // Let the cashier say who they are instead of guessing.
        m_message = l10n::tr(QStringLiteral("pinMatchesSeveralCashiers"));
        // With PIN-only off, the refresh in clearPin shows the drop-down and the next attempt
        // carries the chosen cashier. Only this page changes its mode; the stored preference keeps
        // its value.
        m_pinOnly = false;
        if (!m_cashiers.isEmpty())
            m_selected = m_temporary ? std::optional<Cashier>(dropdownCashiers().value(0))
                                     : std::optional<Cashier>(m_cashiers.first());
        break;
    case pin_sign_in::Result::MissingRight: {
        clearPin();
        QStringList rights;
        // The names of the rights double as translation keys, and the dialog lists them joined by
        // commas.
        for (const QString &r : request.unlock ? request.unlock->missingRights : QStringList())
            rights.append(l10n::tr(r));
        AlertOptions options;
        options.context = this;
        async::startDetached(showAlertDialog(l10n::tr(QStringLiteral("temporaryCashierNotAllowed"),
                                                      {{QStringLiteral("p"), nameOf(outcome.cashier)},
                                                       {QStringLiteral("r"), rights.join(QStringLiteral(", "))}}),
                                             options),
                             "login: the cashier may not unlock the bill");
        // Has to return here: m_message is still empty, and the code below would take that for a
        // successful sign-in.
        return;
    }
    case pin_sign_in::Result::SignedIn:
        break;
    }
    // An empty message now stands for SignedIn, as the other outcomes have set a text or returned.
    if (!m_message.isEmpty()) {
        showMessageBar(m_message);
        clearPin();
        return;
    }
    // Relies on the rules filling in the cashier for SignedIn. Being a copy, it stays usable after
    // the list is emptied below.
    const Cashier cashier = *outcome.cashier;
    m_field->clear();
    if (m_temporary) {
        // Set before the page closes, so that the page underneath already finds the temporary
        // cashier. The regular sign-in below is skipped.
        DataService::instance()->setTemporaryCashier(cashier);
        if (Navigator *nav = Navigator::root(); nav && nav->top() == this)
            nav->pop();
        return;
    }
    DataService *ds = DataService::instance();
    m_cashiers.clear();
    ds->signIn(cashier);
    // The conditions run left to right: a cashier without a name has nothing to store and causes
    // no message, while missing preferences or a failed write both show the toast.
    if (cashier.name && (!prefs() || !pref::kLastLoggedIn.set(*prefs(), *cashier.name))) {
        // Signed in all the same; only the next login will not preselect this cashier.
        ToastOptions toast;
        toast.context = this; // on this window, which outlives the page
        showToast(l10n::tr(QStringLiteral("preferenceNotSaved")), toast);
    }
    // The cashier is signed in before the loader opens, because the loader picks the first menu
    // from that cashier's rights.
    if (Navigator *nav = Navigator::root(); nav && nav->top() == this)
        nav->pushReplacementNamed(QStringLiteral("loading"));
}
