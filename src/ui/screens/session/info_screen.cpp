#include "ui/screens/session/info_screen.h"

#include "ui/screens/session/device_refresh.h"
#include "ui/screens/session/general_information_panel.h"
#include "ui/screens/session/release_notes.h"
#include "ui/dialogs/support_report_dialog.h"

#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/models/api_request/error_response.h"
#include "core/services/data_service.h"
#include "core/services/preference_keys.h"
#include "core/utils/async_utils.h"
#include "core/utils/env_config.h"
#include "ui/utils/help_navigation.h"
#include "core/utils/lpfr_utils.h"
#include "core/utils/pos_mw_utils.h"
#include "ui/utils/theme.h"
#include "core/utils/ws_utils.h"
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

QLabel *centredText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(32, 32, 32, 32);
    return label;
}

} // namespace

InfoSidePanel::InfoSidePanel(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(64);
    m_spinner = bar;
    m_layout->setContentsMargins(32, 32, 32, 32);
    m_layout->addWidget(m_spinner, 0, Qt::AlignCenter);
}

void InfoSidePanel::setPanel(QWidget *panel)
{
    delete m_spinner;
    m_spinner = nullptr;
    delete m_panel;
    m_panel = panel;
    if (panel) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(panel);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(scroll);
        m_panel = scroll;
    }
}

Info::Info(bool showNavigation, QWidget *parent)
    : QWidget(parent)
    , m_showNavigation(showNavigation)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *appBar = new QHBoxLayout;
    appBar->setContentsMargins(16, 8, 8, 8);
    auto *title = new QLabel(txt("info"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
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
    columnHost->setMaximumWidth(600);
    centring->addStretch();
    centring->addWidget(columnHost, 1);
    centring->addStretch();
    auto *column = new QVBoxLayout(columnHost);
    column->setAlignment(Qt::AlignTop);

    auto *avatar = new QLabel(QStringLiteral("●"), columnHost);
    avatar->setFixedSize(64, 64);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 32px; font-size: 28px;")
                              .arg(theme::primary().name()));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    m_name = new QLabel(columnHost);
    m_name->setAlignment(Qt::AlignCenter);
    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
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
    column->addStretch();
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    if (showNavigation)
        page->addWidget(new MyNavigation(3, {}, this));

    connect(DataService::instance(), &DataService::changed, this, &Info::rebuild);
    connect(WsUtils::instance(), &WsUtils::changed, this, &Info::rebuildAlerts);
    rebuild();
    getInternalStatus();
}

bool Info::hasInfoRight()
{
    const auto &cashier = DataService::instance()->cashier();
    return cashier && cashier->hasRights(QStringLiteral("info"));
}

void Info::getInternalStatus(bool reload)
{
    const bool allowed = hasInfoRight();
    if (reload) {
        m_loaded = false;
        m_errorText.reset();
    } else if (AdaptiveLayoutRoute::isLarge()) {
        m_sidePanel = new InfoSidePanel;
        if (!allowed)
            m_sidePanel->setPanel(new QWidget);
        QPointer<Info> self(this);
        QPointer<InfoSidePanel> panel = m_sidePanel;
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

QCoro::Task<> Info::loadDevice()
{
    QPointer<Info> self(this);
    Json device = co_await PosMwUtils::getDevice();
    if (!self)
        co_return;
    m_device = std::move(device);
    updateSidePanel();
    rebuildGeneral();
}

QCoro::Task<> Info::loadDebugInfo()
{
    QPointer<Info> self(this);
    Json debug = co_await PosMwUtils::getDebugInfo();
    const std::optional<qint64> queue = rec::optInteger(debug, "syncQueueSize");
    WsUtils::instance()->setFisQueueSize(int(queue.value_or(0)));
    if (!self)
        co_return;
    m_debugInfo = std::move(debug);
    updateSidePanel();
    rebuildGeneral();
}

QCoro::Task<> Info::loadStatus()
{
    QPointer<Info> self(this);
    std::optional<QString> failure;
    try {
        Status status = co_await LpfrUtils::getStatus();
        LpfrUtils::currentStatus = status;
        std::optional<InternalStatus> internal;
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
    m_loaded = true;
    updateSidePanel();
    rebuildGeneral();
}

void Info::updateSidePanel()
{
    if (!m_loaded || !m_sidePanel)
        return;
    if (m_errorText)
        m_sidePanel->setPanel(centredText(*m_errorText));
    else
        m_sidePanel->setPanel(new GeneralInfo(m_settings, m_internalStatus, m_device));
}

void Info::rebuild()
{
    const auto &cashier = DataService::instance()->cashier();
    m_name->setText(cashier ? cashier->name.value_or(QString()) : QString());
    rebuildActions();
    rebuildAlerts();
    rebuildGeneral();
}

void Info::rebuildActions()
{
    for (const auto &entry : std::as_const(m_buttons))
        delete entry.second;
    m_buttons.clear();
    DataService *ds = DataService::instance();
    const bool signedIn = ds->cashier().has_value();
    const bool autologin = ds->prefs && pref::kPrefAutologinEnabled.isOn(*ds->prefs);
    auto add = [this](const char *key, std::function<void()> action) {
        auto *button = new KitButton(txt(key), m_actionsBox);
        button->setMinimumHeight(52);
        button->setMinimumWidth(0);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setProperty("actionKey", QString::fromLatin1(key));
        connect(button, &QPushButton::clicked, this, std::move(action));
        const int index = int(m_buttons.size());
        m_actions->addWidget(button, index / 2, index % 2);
        m_buttons.append({QString::fromLatin1(key), button});
    };
    if (signedIn && !autologin)
        add("logout", [this] { logout(); });
    if (!DataService::isCloud() && signedIn)
        add("support", [this] { openSupportReport(); });
    add("refresh", [this] { refreshDevice(); });
    add("whatsNew", [] { release_notes::openWhatsNew(); });
    add("userManual", [] {
        const QString address = EnvConfig::value(QStringLiteral("DOC_URL")).value_or(QString());
        async::startDetached(helpNavigation(address), QStringLiteral("info: user manual"));
    });
}

void Info::rebuildAlerts()
{
    while (QLayoutItem *item = m_alerts->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_alertTexts.clear();
    if (!hasInfoRight())
        return;
    WsUtils *ws = WsUtils::instance();
    const Json &message = ws->lastWsMessage();
    struct Kind
    {
        int count;
        const char *list;
        const char *title;
        QString prefix;
        QColor colour;
        QString icon;
    };
    const QList<Kind> kinds{
        {ws->criticalsCount(), "criticals", "criticalErrors", QString(), theme::errorColor(), QStringLiteral("⛔")},
        {ws->warningsCount(), "warnings", "Warnings", QStringLiteral("w"), QColor(0xFF, 0xAB, 0x40), QStringLiteral("⚠")},
        {ws->informationsCount(), "informations", "Infos", QStringLiteral("i"), QColor(0x81, 0xD4, 0xFA), QStringLiteral("ℹ")},
    };
    for (const Kind &kind : kinds) {
        if (kind.count <= 0)
            continue;
        auto *card = new QFrame;
        card->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(card);
        auto *icon = new QLabel(kind.icon, card);
        icon->setStyleSheet(QStringLiteral("color: %1; font-size: 22px;").arg(kind.colour.name()));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(txt(kind.title), card);
        title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(kind.colour.name()));
        texts->addWidget(title);
        m_alertTexts.append(title->text());
        for (const QString &item : itemsOf(message, kind.list)) {
            auto *line = new QLabel(l10n::tr(kind.prefix + item), card);
            line->setWordWrap(true);
            texts->addWidget(line);
            m_alertTexts.append(line->text());
        }
        row->addLayout(texts, 1);
        m_alerts->addWidget(card);
    }
}

void Info::rebuildGeneral()
{
    while (QLayoutItem *item = m_generalBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_general = nullptr;
    if (!hasInfoRight() || AdaptiveLayoutRoute::isLarge())
        return;
    if (m_errorText) {
        m_generalBox->addWidget(centredText(*m_errorText));
        return;
    }
    m_general = new GeneralInfo(m_settings, m_internalStatus, m_device);
    m_generalBox->addWidget(m_general);
}

void Info::logout()
{
    DataService *ds = DataService::instance();
    if (!ds->checkCanDiscardInvoice())
        return;
    // The table's bill stays stored for the next cashier: forget the table before the
    // bill is reset, so that the reset does not empty the stored bill as well.
    if (ds->isHorecaEnabled())
        ds->currentPosition.reset();
    ds->clearInvoice();
    if (Navigator *root = Navigator::root())
        root->pushNamedAndRemoveAll(QStringLiteral("login"));
}

void Info::openSupportReport()
{
    auto *dialog = new SupportReportDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void Info::refreshDevice()
{
    QPointer<Info> self(this);
    device_refresh::Reload reload = [self]() -> QCoro::Task<> {
        if (self)
            self->getInternalStatus(true);
        co_return;
    };
    async::startDetached(device_refresh::refreshDeviceConfiguration(this, reload),
                         QStringLiteral("info: device refresh"));
}

QPushButton *Info::actionButton(const QString &key) const
{
    for (const auto &entry : m_buttons)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

QStringList Info::actionKeys() const
{
    QStringList keys;
    for (const auto &entry : m_buttons)
        keys.append(entry.first);
    return keys;
}

QStringList Info::alertTexts() const
{
    return m_alertTexts;
}
