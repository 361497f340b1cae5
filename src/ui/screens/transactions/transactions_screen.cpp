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

#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCoro::Task<> applySearch(QPointer<TransactionList> journal, Json map)
{
    if (journal)
        co_await journal->applySearchMap(std::move(map));
}

} // namespace

Transactions::Transactions(JournalParts parts, bool showNavigation, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("transactions"));
    if (m_parts.state) {
        m_parts.state->setTabLength();
        m_kinds = m_parts.state->transactionTabKinds();
    }
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new AppBar(l10n::tr(QStringLiteral("transactions")), this);
    bar->setLeading(nullptr);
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
    if (m_kinds.contains(QStringLiteral("fiscal")))
        m_journal = new TransactionList(m_parts, body);
    // Only the fiscal kind is built so far: the tab bar shows once there are tabs beside it.
    const bool showTabs = m_kinds.size() > 1;
    if (showTabs) {
        m_tabs = new QTabWidget(body);
        m_tabs->setObjectName(QStringLiteral("transactionsTabs"));
        m_tabs->setMaximumWidth(600);
        for (const QString &kind : std::as_const(m_kinds)) {
            if (kind == u"fiscal" && m_journal)
                m_tabs->addTab(m_journal, l10n::tr(QStringLiteral("trTabFiscalInvoices")));
            else if (kind == u"purchase")
                m_tabs->addTab(new QWidget, l10n::tr(QStringLiteral("trTabEInvoiceIn")));
            else if (kind == u"sales")
                m_tabs->addTab(new QWidget, l10n::tr(QStringLiteral("trTabEInvoiceOut")));
            else if (kind == u"despatch")
                m_tabs->addTab(new QWidget, l10n::tr(QStringLiteral("trTabEDespatchIn")));
        }
        connect(m_tabs, &QTabWidget::currentChanged, this, &Transactions::onTabChanged);
        centring->addWidget(m_tabs);
    } else if (m_journal) {
        centring->addWidget(m_journal);
    }
    page->addWidget(body, 1);
    if (showNavigation)
        page->addWidget(new MyNavigation(1, {}, this));
}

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
    if (m_journal)
        m_journal->setFilter(std::nullopt);
}

void Transactions::openSearch()
{
    if (currentTabKind() != u"fiscal" || !m_journal)
        return; // the e-document search forms come with their tabs
    QPointer<TransactionList> journal = m_journal;
    auto *form = new NumberSearch(m_parts, m_journal->filter(),
                                  [journal](Json map) { return applySearch(journal, std::move(map)); });
    async::startDetached(myModal(this, form), QStringLiteral("journal search form"));
}
