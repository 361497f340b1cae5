/*
 * Builds the page's widgets once in the constructor; later changes only update them. Three
 * detached coroutines fetch the device, debug and status data, store the outcome in the screen and
 * call updateSidePanel() and refreshGeneral(), which show the same data in the secondary pane or
 * inline, depending on the window size. DataService::changed runs a full refresh(),
 * WsUtils::changed only updates the alert cards. The screen can be destroyed while a request is
 * pending, so each coroutine checks a QPointer to it before touching its members.
 */
#include "ui/screens/session/info_screen.h"

#include "ui/widgets/settings/cashiers_form.h"

#include "ui/screens/session/device_refresh.h"
#include "ui/screens/session/general_information_panel.h"
#include "ui/screens/session/info_side_panel.h"
#include "ui/screens/session/release_notes.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/support_report_dialog.h"

#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/models/api_request/error_response.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "ui/utils/help_navigation.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/utils/theme.h"
#include "core/middleware/ws_utils.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/shell/my_navigation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString txt(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// Collects the strings in the list named by kind inside the message's "data". A missing or
// non-array list gives an empty result and entries of other types are skipped: ["a", 7] yields
// just "a".
QStringList itemsOf(const Json &message, const char *kind)
{
    const Json *data = rec::find(message, "data");
    const Json *list = data ? rec::find(*data, kind) : nullptr;
    QStringList items;
    if (list && list->is_array())
        for (const Json &item : *list)
            if (item.is_string())
                items.append(QString::fromStdString(item.get<std::string>()));
    return items;
}

// The label has no parent yet; the layout or InfoSidePanel::setPanel() that receives it takes
// ownership.
QLabel *centredText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(32, 32, 32, 32);
    return label;
}

} // namespace

Info::Info(bool showNavigation, DataService *data, QWidget *parent)
    : QWidget(parent)
    , m_showNavigation(showNavigation)
    , m_data(data)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *appBar = new QHBoxLayout;
    appBar->setContentsMargins(16, 8, 8, 8);
    auto *title = new QLabel(txt("info"), this);
    QFont titleFont = title->font();
    titleFont = theme::scaledFont(titleFont, 1.4);
    title->setFont(titleFont);
    appBar->addWidget(title);
    appBar->addStretch();
    appBar->addWidget(new HelpIcon(QStringLiteral("info"), this));
    page->addLayout(appBar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *centring = new QHBoxLayout(body);
    auto *columnHost = new QWidget(body);
    // The column fills the width up to 600 pixels; beyond that the stretches on both sides share
    // the rest, which keeps it centred.
    columnHost->setMaximumWidth(600);
    centring->addStretch();
    centring->addWidget(columnHost, 1);
    centring->addStretch();
    auto *column = new QVBoxLayout(columnHost);
    column->setAlignment(Qt::AlignTop);

    auto *avatar = new QLabel(columnHost);
    avatar->setFixedSize(64, 64);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(theme::iconPixmap(QStringLiteral("account_circle"), theme::primary(), 64));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    m_name = new QLabel(columnHost);
    m_name->setAlignment(Qt::AlignCenter);
    QFont nameFont = m_name->font();
    nameFont = theme::scaledFont(nameFont, 1.6);
    m_name->setFont(nameFont);
    column->addWidget(m_name);

    m_actionsBox = new QWidget(columnHost);
    m_actionsBox->setMaximumWidth(460);
    m_actionsBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_actions = new QGridLayout(m_actionsBox);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(12);
    // Two equal columns, whatever the labels' lengths.
    m_actions->setColumnStretch(0, 1);
    m_actions->setColumnStretch(1, 1);
    auto *actionsRow = new QHBoxLayout;
    actionsRow->addStretch();
    actionsRow->addWidget(m_actionsBox, 100);
    actionsRow->addStretch();
    column->addLayout(actionsRow);
    m_alerts = new QVBoxLayout;
    column->addLayout(m_alerts);
    m_generalBox = new QVBoxLayout;
    column->addLayout(m_generalBox);
    m_generalError = centredText(QString());
    m_generalError->setObjectName(QStringLiteral("infoError"));
    m_generalError->hide();
    m_generalBox->addWidget(m_generalError);
    column->addStretch();
    // body needs its layout before this call, otherwise QScrollArea would not show it. The scroll
    // area owns body from here on.
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    if (showNavigation)
        page->addWidget(new MyNavigation(3, {}, this));

    // Buttons and cards must exist before refresh() sets their state. The requests start last, so
    // that an answer finds every widget it updates.
    buildActions();
    buildAlerts();
    connect(DataService::instance(), &DataService::changed, this, &Info::refresh);
    connect(WsUtils::instance(), &WsUtils::changed, this, &Info::refreshAlerts);
    refresh();
    getInternalStatus();
}

bool Info::hasInfoRight()
{
    const auto &cashier = DataService::instance()->cashier();
    return cashier && cashier->hasRights(QStringLiteral("info"));
}

// The constructor's call also creates the secondary pane on large windows. A reload keeps that
// pane and the data already shown; it only clears the error and m_loaded, so that
// updateSidePanel() waits for the new status. The three requests run independently and may finish
// in any order.
void Info::getInternalStatus(bool reload)
{
    const bool allowed = hasInfoRight();
    if (reload) {
        m_loaded = false;
        m_errorText.reset();
    } else if (AdaptiveLayoutRoute::isLarge()) {
        m_sidePanel = new InfoSidePanel;
        // Without the right no request is made, so an empty panel replaces the spinner, which
        // would otherwise keep turning.
        if (!allowed)
            m_sidePanel->setPanel(new QWidget);
        QPointer<Info> self(this);
        QPointer<InfoSidePanel> panel = m_sidePanel;
        // Pushed from the event loop, once the constructor has returned. The window may have
        // become smaller by then, so the size is checked again; a pane that is not pushed has no
        // parent and is deleted here.
        QTimer::singleShot(0, this, [self, panel] {
            if (!panel)
                return;
            if (!self || !AdaptiveLayoutRoute::isLarge()) {
                delete panel;
                return;
            }
            AdaptiveLayoutRoute::push(self, panel);
        });
    }
    if (!allowed)
        return;
    async::startDetached(loadDevice(), QStringLiteral("info: device"));
    async::startDetached(loadDebugInfo(), QStringLiteral("info: debug info"));
    async::startDetached(loadStatus(), QStringLiteral("info: status"));
}

// An answer that arrives before the status changes only the inline panel, as updateSidePanel()
// does nothing until m_loaded is set; loadStatus() then passes m_device on.
QCoro::Task<> Info::loadDevice()
{
    QPointer<Info> self(this);
    Json device = co_await PosMwUtils::getDevice();
    if (!self)
        co_return;
    m_device = std::move(device);
    updateSidePanel();
    refreshGeneral();
}

QCoro::Task<> Info::loadDebugInfo()
{
    QPointer<Info> self(this);
    Json debug = co_await PosMwUtils::getDebugInfo();
    const std::optional<qint64> queue = rec::optInteger(debug, "syncQueueSize");
    // The queue size lives in WsUtils, so it is stored even when the screen is gone, and before
    // refreshGeneral(), whose panel reads it there. A missing syncQueueSize counts as 0.
    WsUtils::instance()->setFisQueueSize(int(queue.value_or(0)));
    if (!self)
        co_return;
    m_debugInfo = std::move(debug);
    updateSidePanel();
    refreshGeneral();
}

// Runs its requests one after the other; an exception ends the chain. The members are written only
// after the last request, so a failure leaves the data of an earlier load in place.
QCoro::Task<> Info::loadStatus()
{
    QPointer<Info> self(this);
    std::optional<QString> failure;
    try {
        Status status = co_await LpfrUtils::getStatus();
        DataService::instance()->setLpfrStatus(status);
        std::optional<InternalStatus> internal;
        // Other makes skip this request, and the amount sum in WsUtils then keeps its earlier
        // value.
        if (status.make == QStringLiteral("Dunex")) {
            internal = co_await LpfrUtils::getInternalStatus();
            WsUtils::instance()->setAmountSum(
                internal ? internal->secureElementAmountSum.value_or(0) : 0);
        }
        // A screen that is gone asks for nothing more.
        if (!self)
            co_return;
        PosMwUtils::OrError<Json> settings = co_await PosMwUtils::getSettings();
        if (!self)
            co_return;
        // No internal status leaves the last known one in place; likewise an error reply leaves
        // m_settings as it was.
        if (internal)
            m_internalStatus = internal;
        if (const Json *map = std::get_if<Json>(&settings))
            m_settings = *map;
    } catch (const ErrorException &error) {
        failure = error.errorResponse().message;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure)
        m_errorText = failure;
    // Set after a failure too, so that updateSidePanel() can replace the spinner with the error
    // text.
    m_loaded = true;
    updateSidePanel();
    refreshGeneral();
}

// An error takes precedence over the data. setPanel() deletes the panel it replaces, so the first
// successful load after an error creates a new GeneralInfo, while one already in place is updated
// through setData().
void Info::updateSidePanel()
{
    if (!m_loaded || !m_sidePanel)
        return;
    if (m_errorText) {
        m_sideGeneral = nullptr;
        m_sidePanel->setPanel(centredText(*m_errorText));
    } else if (m_sideGeneral) {
        m_sideGeneral->setData(m_settings, m_internalStatus, m_device);
    } else {
        m_sideGeneral = new GeneralInfo(m_settings, m_internalStatus, m_device);
        m_sidePanel->setPanel(m_sideGeneral);
    }
}

void Info::refresh()
{
    const auto &cashier = DataService::instance()->cashier();
    m_name->setText(cashier ? cashier->name.value_or(QString()) : QString());
    refreshActions();
    refreshAlerts();
    refreshGeneral();
}

// Creates every button whatever the state; refreshActions() picks the shown ones by key. The order
// of the add() calls is their order in the grid.
void Info::buildActions()
{
    auto add = [this](const char *key, std::function<void()> action) {
        auto *button = new KitButton(txt(key), m_actionsBox);
        button->setObjectName(QStringLiteral("infoAction_") + QLatin1String(key));
        button->setMinimumHeight(52);
        button->setMinimumWidth(0);
        // With the width ignored, a long label cannot widen its column, and the equal stretch
        // factors alone decide.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setProperty("actionKey", QString::fromLatin1(key));
        // Queued: the action may change the state or leave the page, which hides or deletes
        // this button; it runs once the click is over.
        connect(button, &QPushButton::clicked, this, std::move(action), Qt::QueuedConnection);
        m_buttons.append({QString::fromLatin1(key), button});
    };
    add("logout", [this] { logout(); });
    // The signed-in cashier changes their own name or PIN.
    add("changePin", [this] {
        if (m_data && m_data->cashier())
            openCashiersForm(this, m_data, *m_data->cashier());
    });
    add("support", [this] { openSupportReport(); });
    add("refresh", [this] { refreshDevice(); });
    add("whatsNew", [] { release_notes::openWhatsNew(); });
    add("userManual", [] {
        const QString address = EnvConfig::value(QStringLiteral("DOC_URL")).value_or(QString());
        async::startDetached(helpNavigation(address), QStringLiteral("info: user manual"));
    });
}

void Info::refreshActions()
{
    DataService *ds = DataService::instance();
    const bool signedIn = ds->cashier().has_value();
    const bool autologin = ds->prefs() && pref::kPrefAutologinEnabled.isOn(*ds->prefs());
    // Keys missing from this map count as shown, so refresh, whatsNew and userManual always
    // appear.
    const QHash<QString, bool> shown{
        {QStringLiteral("logout"), signedIn && !autologin},
        {QStringLiteral("changePin"), signedIn && !autologin},
        {QStringLiteral("support"), !DataService::isCloud() && signedIn},
    };
    QStringList keys;
    for (const auto &[key, button] : std::as_const(m_buttons))
        if (shown.value(key, true))
            keys.append(key);
    // The grid is left alone when the same buttons stay. On the first call m_shownActions is empty
    // while keys holds at least the three permanent actions, so the buttons do get placed.
    if (keys == m_shownActions)
        return;
    m_shownActions = keys;
    // The shown buttons fill the two columns in order; the same buttons move.
    int index = 0;
    for (const auto &[key, button] : std::as_const(m_buttons)) {
        const bool visible = keys.contains(key);
        m_actions->removeWidget(button);
        if (visible) {
            // A signed-in cashier with autologin, outside the cloud, gets support at row 0, column
            // 0, refresh at 0, 1, whatsNew at 1, 0 and userManual at 1, 1.
            m_actions->addWidget(button, index / 2, index % 2);
            ++index;
        }
        button->setVisible(visible);
    }
}

// The cards start hidden and without lines. refreshAlerts() pairs them with its sources by
// position, so both lists must keep the same order.
void Info::buildAlerts()
{
    struct Kind
    {
        const char *list;
        const char *title;
        QColor colour;
        QString icon;
    };
    const QList<Kind> kinds{
        {"criticals", "criticalErrors", theme::errorColor(), QStringLiteral("error")},
        {"warnings", "Warnings", QColor::fromRgba(theme::kOrangeAccent), QStringLiteral("warning")},
        {"informations", "Infos", QColor(0x81, 0xD4, 0xFA), QStringLiteral("info")},
    };
    for (const Kind &kind : kinds) {
        AlertCard card;
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("infoAlerts_") + QLatin1String(kind.list));
        frame->setFrameShape(QFrame::StyledPanel);
        card.frame = frame;
        auto *row = new QHBoxLayout(card.frame);
        QPalette tinted = card.frame->palette();
        tinted.setColor(QPalette::WindowText, kind.colour);
        auto *icon = new QLabel(card.frame);
        icon->setPixmap(theme::iconPixmap(kind.icon, kind.colour, 24));
        row->addWidget(icon, 0, Qt::AlignTop);
        card.lines = new QVBoxLayout;
        card.title = new QLabel(txt(kind.title), card.frame);
        card.title->setPalette(tinted);
        QFont bold = card.title->font();
        bold.setBold(true);
        card.title->setFont(bold);
        card.lines->addWidget(card.title);
        row->addLayout(card.lines, 1);
        card.frame->hide();
        m_alerts->addWidget(card.frame);
        m_alertCards.append(card);
    }
}

// The counters in WsUtils decide whether a card shows, while its lines come from the last message;
// a positive count with an empty list shows the title alone.
void Info::refreshAlerts()
{
    const bool allowed = hasInfoRight();
    WsUtils *ws = WsUtils::instance();
    const Json &message = ws->lastWsMessage();
    struct Source
    {
        int count;
        const char *list;
        // Put before an item to form its translation key: the item "12" is looked up as "12" for
        // criticals, "w12" for warnings and "i12" for informations.
        QString prefix;
    };
    const Source sources[] = {
        {ws->criticalsCount(), "criticals", QString()},
        {ws->warningsCount(), "warnings", QStringLiteral("w")},
        {ws->informationsCount(), "informations", QStringLiteral("i")},
    };
    for (qsizetype k = 0; k < m_alertCards.size(); ++k) {
        AlertCard &card = m_alertCards[k];
        const Source &source = sources[k];
        const bool visible = allowed && source.count > 0;
        card.frame->setVisible(visible);
        if (!visible)
            continue;
        const QStringList items = itemsOf(message, source.list);
        // Lines are kept for the next message; only the needed ones show.
        while (card.items.size() < items.size()) {
            auto *line = new QLabel(card.frame);
            line->setWordWrap(true);
            card.lines->addWidget(line);
            card.items.append(line);
        }
        // After a message with three items, one with a single item reuses the first label and
        // hides the other two.
        for (qsizetype i = 0; i < card.items.size(); ++i) {
            QLabel *line = card.items.at(i);
            const bool used = i < items.size();
            if (used)
                line->setText(l10n::tr(source.prefix + items.at(i)));
            line->setVisible(used);
        }
    }
}

// The inline area shows either the error or the panel, and neither when the cashier lacks the
// right or the window is large. The panel is created when first needed and from then on hidden
// rather than deleted.
void Info::refreshGeneral()
{
    const bool inline_ = hasInfoRight() && !AdaptiveLayoutRoute::isLarge();
    const bool failed = inline_ && m_errorText.has_value();
    m_generalError->setText(m_errorText.value_or(QString()));
    m_generalError->setVisible(failed);
    if (inline_ && !failed) {
        if (m_general) {
            m_general->setData(m_settings, m_internalStatus, m_device);
        } else {
            m_general = new GeneralInfo(m_settings, m_internalStatus, m_device);
            m_generalBox->addWidget(m_general);
        }
    }
    if (m_general)
        m_general->setVisible(inline_ && !failed);
}

// When the bill may not be discarded, nothing changes and the cashier stays signed in.
void Info::logout()
{
    DataService *ds = DataService::instance();
    if (!ds->checkCanDiscardInvoice())
        return;
    // The table's bill stays stored for the next cashier: forget the table before the
    // bill is reset, so that the reset does not empty the stored bill as well.
    if (ds->isHorecaEnabled())
        ds->forgetPosition();
    ds->clearInvoice();
    // The login screen must not run with the last cashier's rights; the next sign-in
    // selects the default table again (the loader).
    ds->signOut();
    if (Navigator *root = Navigator::root())
        root->pushNamedAndRemoveAll(QStringLiteral("login"));
}

void Info::openSupportReport()
{
    async::startDetached(kit::openDialog(this, new SupportReportDialog), QStringLiteral("info: support report"));
}

void Info::refreshDevice()
{
    // The device refresh can outlast the screen, so the callback holds a QPointer and does nothing
    // once the screen is gone.
    QPointer<Info> self(this);
    device_refresh::Reload reload = [self]() -> QCoro::Task<> {
        if (self)
            self->getInternalStatus(true);
        // The requests started above are detached, so this task ends without waiting for their
        // answers.
        co_return;
    };
    async::startDetached(device_refresh::refreshDeviceConfiguration(this, reload),
                         QStringLiteral("info: device refresh"));
}
