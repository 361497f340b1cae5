/*
 * Builds the transactions page once from the tab kinds the shared state reports, then answers tab
 * changes, searches and forced syncs. When there is a tab widget, its tabs follow the order of
 * m_kinds, one per kind, so the current tab index is also an index into m_kinds; currentTabKind()
 * rests on that, and the handlers choose the journal or an e-document list by its result. Search
 * forms hand their filter map to the matching list through the helpers at the top. Searches and
 * syncs are coroutines that may outlast the widgets they act on, hence the QPointers.
 */
#include "ui/screens/transactions/transactions_screen.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/shell/app_bar.h"
#include "ui/widgets/shell/my_navigation.h"
#include "ui/widgets/transactions/number_search.h"
#include "ui/widgets/transactions/transaction_list.h"
#include "core/middleware/pos_mw_e_documents.h"
#include "core/middleware/ws_utils.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/transactions/e_document_list.h"
#include "ui/screens/transactions/e_document_search.h"
#include "ui/screens/transactions/unread_badge.h"

#include <QTabBar>

#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The form may hand over its map after the journal has been destroyed; the pointer is then null
// and the map is dropped.
QCoro::Task<> applySearch(QPointer<TransactionList> journal, Json map)
{
    if (journal)
        co_await journal->applySearchMap(std::move(map));
}

QCoro::Task<> applyEDocumentSearch(QPointer<EDocumentList> list, Json map)
{
    if (list)
        list->restart(std::move(map));
    // restart() is not awaited, so this co_return is what makes the function a coroutine and gives
    // the form's callback its Task.
    co_return;
}

// Purchase and sales share one e-invoice sync, so every kind but "despatch" takes the second call.
// forceSync() turns "fiscal" away before it gets here.
QCoro::Task<bool> syncOf(QString kind)
{
    if (kind == u"despatch")
        co_return co_await PosMwUtils::syncEDespatchAdvices();
    co_return co_await PosMwUtils::syncEInvoices();
}

} // namespace

Transactions::Transactions(JournalParts parts, bool showNavigation, WsUtils *ws, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_ws(ws)
{
    setObjectName(QStringLiteral("transactions"));
    // Without a state m_kinds stays empty: no tabs, no journal and no search button are made, and
    // currentTabKind() answers "fiscal".
    if (m_parts.state) {
        m_parts.state->setTabLength();
        m_kinds = m_parts.state->transactionTabKinds();
    }
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new AppBar(l10n::tr(QStringLiteral("transactions")), this);
    bar->setLeading(nullptr);
    // One kind other than "fiscal" is enough for tabs and a sync button. With "fiscal" alone the
    // journal sits in the page without a tab bar; with "purchase" alone there is a tab widget
    // holding one tab.
    const bool eDocumentTabs = std::any_of(m_kinds.begin(), m_kinds.end(), [](const QString &kind) { return kind != u"fiscal"; });
    if (eDocumentTabs) {
        m_sync = new QToolButton(bar);
        m_sync->setObjectName(QStringLiteral("transactionsSync"));
        m_sync->setIcon(theme::icon(QStringLiteral("refresh"), theme::onSurface()));
        m_sync->setToolTip(l10n::tr(QStringLiteral("forceSync")));
        m_sync->setMinimumSize(44, 44);
        connect(m_sync, &QToolButton::clicked, this,
                [this] { async::startDetached(forceSync(), QStringLiteral("e-documents: forced sync")); });
        bar->addAction(m_sync);
    }
    if (!m_kinds.isEmpty()) {
        auto *search = new QToolButton(bar);
        search->setObjectName(QStringLiteral("transactionsSearch"));
        search->setIcon(theme::icon(QStringLiteral("search"), theme::onSurface()));
        search->setMinimumSize(44, 44);
        connect(search, &QToolButton::clicked, this, &Transactions::openSearch);
        bar->addAction(search);
    }
    bar->addAction(new HelpIcon(QStringLiteral("transakcije"), bar));
    page->addWidget(bar);

    auto *body = new QWidget(this);
    auto *centring = new QHBoxLayout(body);
    centring->setContentsMargins(0, 15, 0, 0);
    // Made before the tab loop, which puts it in at the place "fiscal" has among the kinds.
    if (m_kinds.contains(QStringLiteral("fiscal")))
        m_journal = new TransactionList(m_parts, body);
    const bool showTabs = eDocumentTabs;
    if (showTabs) {
        m_tabs = new QTabWidget(body);
        m_tabs->setObjectName(QStringLiteral("transactionsTabs"));
        m_tabs->setMaximumWidth(600);
        for (const QString &kind : std::as_const(m_kinds)) {
            if (kind == u"fiscal" && m_journal) {
                m_tabs->addTab(m_journal, l10n::tr(QStringLiteral("trTabFiscalInvoices")));
                continue;
            }
            auto *list = new EDocumentList(m_parts, m_ws, kind, std::nullopt);
            m_eDocuments.append(list);
            const QString label = kind == u"purchase" ? QStringLiteral("trTabEInvoiceIn")
                : kind == u"sales"                    ? QStringLiteral("trTabEInvoiceOut")
                                                      : QStringLiteral("trTabEDespatchIn");
            const int index = m_tabs->addTab(list, l10n::tr(label));
            // Only these two kinds have an unread counter in WsUtils; a sales tab gets no badge.
            if (kind == u"purchase" || kind == u"despatch") {
                auto *badge = new UnreadBadge(m_tabs->tabBar());
                badge->setObjectName(QStringLiteral("badge_") + kind);
                m_tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, badge);
                (kind == u"purchase" ? m_purchaseBadge : m_despatchBadge) = badge;
            }
        }
        // Connected after the tabs are added: QTabWidget emits currentChanged when its first tab
        // goes in, and onTabChanged() would then run on a half-built page.
        connect(m_tabs, &QTabWidget::currentChanged, this, &Transactions::onTabChanged);
        centring->addWidget(m_tabs);
    } else if (m_journal) {
        centring->addWidget(m_journal);
    }
    page->addWidget(body, 1);
    if (showNavigation)
        page->addWidget(new MyNavigation(1, {}, this));
    if (m_ws)
        connect(m_ws, &WsUtils::changed, this, &Transactions::updateBadges);
    // The changed signal only tells of later changes, so the first counts and the button's first
    // state are set here.
    updateBadges();
    updateSyncButton();
}

// Gives null for "fiscal" as well, which is how openSearch() and onTabChanged() tell the journal
// tab from the e-document tabs.
EDocumentList *Transactions::eDocuments(const QString &kind) const
{
    for (EDocumentList *list : m_eDocuments)
        if (list->kind() == kind)
            return list;
    return nullptr;
}

// Counters that were never given, or are destroyed by now, count as 0, and 0 hides the badge.
void Transactions::updateBadges()
{
    if (m_purchaseBadge)
        m_purchaseBadge->setCount(m_ws ? m_ws->purchaseInvoicesUnreadCount() : 0);
    if (m_despatchBadge)
        m_despatchBadge->setCount(m_ws ? m_ws->despatchAdvicesUnreadCount() : 0);
}

// The button is hidden on the fiscal tab, which has nothing to sync, and disabled while a sync
// runs.
void Transactions::updateSyncButton()
{
    if (!m_sync)
        return;
    m_sync->setVisible(currentTabKind() != u"fiscal");
    m_sync->setEnabled(!m_syncing);
}

QCoro::Task<> Transactions::forceSync()
{
    // Read before the wait, because another tab may be selected by the time the sync ends.
    const QString kind = currentTabKind();
    // m_syncing also stops callers that do not come through the disabled button.
    if (m_syncing || kind == u"fiscal")
        co_return;
    QPointer<Transactions> self(this);
    m_syncing = true;
    updateSyncButton();
    bool ok = false;
    QString failure;
    // An exception leaves ok false and keeps its text for the alert. A plain false from the sync
    // leaves failure empty, so the alert shows no details.
    try {
        LoadingOverlay overlay = LoadingOverlay::of(this);
        ok = co_await overlay.during(syncOf(kind));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The page may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    m_syncing = false;
    updateSyncButton();
    // What the national systems hold now, in every e-document tab.
    for (EDocumentList *list : std::as_const(m_eDocuments))
        list->restart(std::nullopt);
    // Emitted before the alert, so listeners need not wait until the cashier closes it.
    Q_EMIT syncEnded(ok);
    if (!ok) {
        // A refusal of the middleware is no success either.
        AlertOptions options;
        options.context = this;
        if (!failure.isEmpty())
            options.details = failure;
        co_await showAlertDialog(l10n::tr(QStringLiteral("forceSyncFailed")), std::move(options));
    }
}

// With kinds "fiscal", "purchase" and tab index 1 this gives "purchase". No kinds, or "fiscal"
// alone, gives "fiscal" without asking the tabs, and an index out of range (-1 when no tab is
// current) falls back to the first kind.
QString Transactions::currentTabKind() const
{
    const bool others = m_kinds.size() > 1 || (m_kinds.size() == 1 && m_kinds.first() != u"fiscal");
    if (!others)
        return QStringLiteral("fiscal");
    const int index = m_tabs ? m_tabs->currentIndex() : 0;
    if (index >= 0 && index < m_kinds.size())
        return m_kinds.at(index);
    return m_kinds.isEmpty() ? QStringLiteral("fiscal") : m_kinds.first();
}

void Transactions::onTabChanged(int)
{
    AdaptiveLayoutRoute::cleanHistory();
    // The journal's filter is dropped on every tab change, so a search does not survive leaving
    // its tab.
    if (m_journal)
        m_journal->setFilter(std::nullopt);
    // A tab shown again starts from today, as a fresh list would.
    if (EDocumentList *list = eDocuments(currentTabKind()))
        list->restart(std::nullopt);
    updateSyncButton();
}

void Transactions::openSearch()
{
    if (EDocumentList *list = eDocuments(currentTabKind())) {
        // The form's callback keeps this guard and not the raw pointer, as the list may go while
        // the form is open.
        QPointer<EDocumentList> guard(list);
        auto *form = new EDocumentSearch(list->kind(), list->filter(),
                                         [guard](Json map) { return applyEDocumentSearch(guard, std::move(map)); });
        async::startDetached(myModal(this, form), QStringLiteral("e-document search form"));
        return;
    }
    // Reached when no e-document list matches; without a journal there is nothing to search.
    if (currentTabKind() != u"fiscal" || !m_journal)
        return;
    QPointer<TransactionList> journal = m_journal;
    auto *form = new NumberSearch(m_parts, m_journal->filter(),
                                  [journal](Json map) { return applySearch(journal, std::move(map)); });
    async::startDetached(myModal(this, form), QStringLiteral("journal search form"));
}
