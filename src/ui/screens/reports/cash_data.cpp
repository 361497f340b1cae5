/*
 * Shows the figures of the running cash period and starts the actions on it, as a card with a menu
 * or as a page with a list. Both forms pass the position of the chosen key to runAction, which
 * starts handle; that awaits the action and then decides whether to load the figures again.
 * initData fetches the summary and show stores it in m_summary, which the next action receives.
 * The loading and action coroutines can outlive the widget, so they check a guarded pointer after
 * waiting before they touch members.
 */
#include "ui/screens/reports/cash_data.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/rules/report_rules.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "ui/screens/reports/report_row_delegate.h"
#include "ui/utils/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kReloadAfterResetMs = 350;

QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setMinimumHeight(32);
    return label;
}

} // namespace

CashData::CashData(DataService *state, bool fullView, ReportUtils utils, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_fullView(fullView)
    , m_utils(std::move(utils))
{
    setObjectName(fullView ? QStringLiteral("cashDataPage") : QStringLiteral("cashDataCard"));
    // The right governs the actions alone: without it the menu or list is left out, while the
    // figures are still loaded and shown. A null state is passed on as a missing cashier.
    const bool allowed = report_rules::hasCashRegisterRight(state ? state->cashier() : std::nullopt);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);

    if (!fullView) {
        auto *header = new QHBoxLayout;
        auto *title = new QLabel(l10n::tr(QStringLiteral("cashRegister")), this);
        QFont font = title->font();
        font.setPixelSize(20);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        header->addWidget(title, 1);
        if (allowed) {
            auto *menuButton = new QToolButton(this);
            menuButton->setObjectName(QStringLiteral("cashActions"));
            menuButton->setIcon(theme::icon(QStringLiteral("more"), theme::primary()));
            menuButton->setMinimumSize(44, 44);
            menuButton->setPopupMode(QToolButton::InstantPopup);
            auto *menu = new QMenu(menuButton);
            const QStringList &keys = ReportUtils::actionKeys();
            for (int i = 0; i < keys.size(); ++i) {
                QAction *action = menu->addAction(l10n::tr(keys[i]));
                action->setObjectName(QStringLiteral("cashAction_") + keys[i]);
                // The index is captured by value and serves as the action's number, so the order
                // of actionKeys() is part of the contract with handle().
                connect(action, &QAction::triggered, this, [this, i] { runAction(i); });
            }
            menuButton->setMenu(menu);
            header->addWidget(menuButton);
        }
        column->addLayout(header);
    }

    auto *grid = new QGridLayout;
    m_periodStart = new QLabel(this);
    m_total = new QLabel(this);
    m_totalCash = new QLabel(this);
    m_periodStart->setObjectName(QStringLiteral("cashPeriodStart"));
    m_total->setObjectName(QStringLiteral("cashTotal"));
    m_totalCash->setObjectName(QStringLiteral("cashTotalCash"));
    const QList<QPair<QString, QLabel *>> rows = {{QStringLiteral("periodStart"), m_periodStart},
                                                  {QStringLiteral("totalState"), m_total},
                                                  {QStringLiteral("totalCash"), m_totalCash}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rowLabel(l10n::tr(rows[i].first), this), i, 0);
        rows[i].second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(rows[i].second, i, 1);
    }
    column->addLayout(grid);

    if (fullView && allowed) {
        auto *model = new QStandardItemModel(this);
        const QStringList &keys = ReportUtils::actionKeys();
        for (int i = 0; i < keys.size(); ++i) {
            auto *item = new QStandardItem(l10n::tr(keys[i]));
            // The row carries its number as data, so a click needs no lookup by translated text.
            item->setData(i, Qt::UserRole);
            item->setEditable(false);
            model->appendRow(item);
        }
        auto *actions = new QListView(this);
        actions->setObjectName(QStringLiteral("cashActionList"));
        actions->setModel(model);
        actions->setItemDelegate(new ReportRowDelegate(actions));
        actions->setFrameShape(QFrame::NoFrame);
        actions->setSelectionMode(QAbstractItemView::NoSelection);
        actions->setMouseTracking(true);
        // The height follows the number of keys: five keys give 5 * 52 + 4 = 264 pixels. The
        // stretch added below takes the rest of the page.
        actions->setFixedHeight(int(keys.size()) * 52 + 4);
        connect(actions, &QListView::clicked, this,
                [this](const QModelIndex &index) { runAction(index.data(Qt::UserRole).toInt()); });
        column->addWidget(actions);
    }
    if (fullView)
        column->addStretch();

    // Started last, because show() writes to the three labels and they must exist by then.
    async::startDetached(initData(), QStringLiteral("Cash summary"));
}

QCoro::Task<> CashData::initData()
{
    QPointer<CashData> self(this);
    std::optional<SummaryStatus> summary;
    try {
        const Json reply = co_await PosMwUtils::getSummary();
        summary = SummaryStatus::fromJson(reply);
    } catch (const std::exception &) {
        // Left as shown: nothing to tell the cashier about a summary that did not come.
    }
    // The summary is still empty if either the request or the parsing threw. In that case loaded()
    // is not emitted, so its absence is the only sign of a failed read.
    if (!self || !summary)
        co_return;
    show(*summary);
    Q_EMIT loaded();
}

void CashData::show(const SummaryStatus &summary)
{
    m_summary = summary;
    // Shown in the till's own time zone: a period begun at 22:30 UTC reads 00:30 of the next day
    // at UTC+2.
    m_periodStart->setText(summary.startOfPeriod.dateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    m_total->setText(getDoubleInPriceFormat(summary.total));
    m_totalCash->setText(getDoubleInPriceFormat(summary.totalCash));
}

void CashData::runAction(int number)
{
    async::startDetached(handle(number), QStringLiteral("Cash summary action"));
}

QCoro::Task<> CashData::handle(int number)
{
    QPointer<CashData> self(this);
    // Local copies live in the coroutine's frame, so the helper and the figures it was given stay
    // valid even if the widget is deleted while the action runs. The summary is empty when none
    // has been loaded yet.
    const ReportUtils utils = m_utils;
    const std::optional<SummaryStatus> summary = m_summary;
    co_await utils.actionsHandler(this, number, summary);
    if (!self)
        co_return;
    // The card reloads as soon as the action returns, whichever it was.
    if (!m_fullView) {
        co_await initData();
        co_return;
    }
    // Numbers count from zero, so these are the fourth and fifth entries of actionKeys();
    // reordering that list would attach the delayed reload to other actions. The timer has this
    // widget as its context, so it does not fire once the widget is gone.
    if (number == 3 || number == 4)
        QTimer::singleShot(kReloadAfterResetMs, this, [this] {
            async::startDetached(initData(), QStringLiteral("Cash summary"));
        });
}
