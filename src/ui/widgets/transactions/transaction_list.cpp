/*
 * Turns the date field, the refresh and order buttons and the number-search form into queries, and
 * their answers into rows. reloadByDate(), search() and refresh() each build a Query and pass it
 * to start(), which hands it to m_search; the answer comes back to showLines() or showFailure(),
 * and both end with answered(). m_filter and m_order are the shared state: refresh() repeats them,
 * so a change of order or a closed preview needs no new criteria. Opening one receipt goes past
 * this path, through ReceiptPreview.
 */
#include "ui/widgets/transactions/transaction_list.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/rules/journal_rules.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/models/journal_list_model.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/date_dropdown_item.h"
#include "ui/widgets/transactions/journal_row_delegate.h"
#include "ui/widgets/transactions/receipt_preview.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScroller>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The query is taken by value, so it lives in the coroutine's frame until the answer comes. Only
// filter and order are sent; emptyOnFailure matters to showFailure() alone.
QCoro::Task<QStringList> runSearch(TransactionList::Query query)
{
    QStringList lines = co_await PosMwUtils::searchTransactions(query.filter, query.order);
    co_return lines;
}

} // namespace

TransactionList::TransactionList(JournalParts parts, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("transactionList"));
    QVBoxLayout *column = journalColumn(this);
    QWidget *columnHost = column->parentWidget();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(5, 5, 5, 5);
    m_dateRange = new QLineEdit(columnHost);
    m_dateRange->setObjectName(QStringLiteral("journalDateRange"));
    // Today is written before the dropdown item is attached, so this text cannot call its callback
    // while m_search does not exist yet.
    m_dateRange->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // applySearchMap() clears this field, and an empty text must not start a search by date in
    // place of the form's.
    auto *dates = new DateDropdownItem(m_dateRange, [this](const QString &text) {
        if (!text.isEmpty())
            reloadByDate();
    }, columnHost);
    top->addWidget(dates, 1);
    m_busy = new CircularProgress(24, columnHost);
    m_busy->setObjectName(QStringLiteral("journalBusy"));
    m_busy->hide();
    top->addWidget(m_busy);
    auto *refreshButton = new QToolButton(columnHost);
    refreshButton->setObjectName(QStringLiteral("journalRefresh"));
    refreshButton->setIcon(theme::icon(QStringLiteral("refresh"), theme::onSurface()));
    refreshButton->setMinimumSize(44, 44);
    connect(refreshButton, &QToolButton::clicked, this, &TransactionList::refresh);
    top->addWidget(refreshButton);
    m_orderButton = new QToolButton(columnHost);
    m_orderButton->setObjectName(QStringLiteral("journalOrder"));
    m_orderButton->setMinimumSize(44, 44);
    connect(m_orderButton, &QToolButton::clicked, this, [this] {
        toggleOrder();
        refresh();
    });
    top->addWidget(m_orderButton);
    column->addLayout(top);
    updateOrderIcon();

    m_body = new QStackedWidget(columnHost);
    m_body->setContentsMargins(15, 0, 15, 0);
    m_empty = new QLabel(l10n::tr(QStringLiteral("noTransactions")), m_body);
    m_empty->setObjectName(QStringLiteral("journalEmpty"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 24, 0, 0);
    m_body->addWidget(m_empty);
    m_model = new JournalListModel(this);
    m_view = new QListView(m_body);
    m_view->setObjectName(QStringLiteral("journalList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new JournalRowDelegate(m_view));
    // The view measures one row and uses that size for the whole list, so the delegate must give
    // every row the same height.
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSpacing(0);
    QScroller::grabGesture(m_view->viewport(), QScroller::LeftMouseButtonGesture);
    QScrollerProperties properties = QScroller::scroller(m_view->viewport())->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    QScroller::scroller(m_view->viewport())->setScrollerProperties(properties);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    m_body->addWidget(m_view);
    column->addWidget(m_body, 1);

    m_search = new LatestSearch<Query, QStringList>(
        this, &runSearch, [this](const QStringList &lines) { showLines(lines); },
        [this](const QString &message) { showFailure(message); });

    // Without the right, nothing is asked here and the stack stays on its first page, the label.
    if (m_parts.state && m_parts.state->cashierHasRights(QStringLiteral("transactions"), QStringLiteral("invoiceOverview")))
        reloadByDate();
}

TransactionList::~TransactionList()
{
    // Goes before the child widgets, which the QWidget base destroys after this body: the
    // callbacks write to the model, the busy sign and the stack.
    delete m_search;
}

void TransactionList::reloadByDate()
{
    Json body;
    try {
        body = journal::dateRangeBody(m_dateRange->text());
    } catch (const std::exception &error) {
        showFailure(QString::fromUtf8(error.what()));
        return;
    }
    // Stored only once the range has been read, so a range that cannot be read leaves the former
    // filter for refresh().
    m_filter = body;
    start(Query{body, m_order, true});
}

void TransactionList::search(Json filter)
{
    m_filter = filter;
    start(Query{std::move(filter), m_order, false});
}

void TransactionList::refresh()
{
    // A failed refresh keeps the rows even when the filter came from a date range, since the flag
    // is false here.
    start(Query{m_filter.value_or(Json::object()), m_order, false});
}

QString TransactionList::toggleOrder()
{
    m_order = m_order == u"desc" ? QStringLiteral("asc") : QStringLiteral("desc");
    updateOrderIcon();
    return m_order;
}

void TransactionList::updateOrderIcon()
{
    m_orderButton->setIcon(theme::icon(m_order == u"desc" ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"),
                                       theme::onSurface()));
    m_orderButton->setToolTip(m_order);
}

void TransactionList::start(Query query)
{
    // showFailure() receives a message and no query, so the flag of the newest query is kept for
    // it.
    m_lastEmptiesOnFailure = query.emptyOnFailure;
    m_busy->show();
    m_search->start(std::move(query), QStringLiteral("journal search"));
}

void TransactionList::showLines(const QStringList &lines)
{
    m_busy->hide();
    m_model->setAnswer(lines);
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget *>(m_view) : m_empty);
    Q_EMIT answered();
}

void TransactionList::showFailure(const QString &message)
{
    m_busy->hide();
    if (m_lastEmptiesOnFailure) {
        m_model->setLines({});
        m_body->setCurrentWidget(m_empty);
    }
    async::startDetached(journalAlert(this, message), QStringLiteral("journal search failed"));
    Q_EMIT answered();
}

void TransactionList::openRow(int row)
{
    // An invalid index has row -1.
    if (row < 0 || row >= m_model->lines().size())
        return;
    // The number is copied out, because a new search may replace the model's lines while the
    // preview is open.
    const QString number = m_model->lines().at(row).number();
    // The callback given to the preview may run after this tab is gone.
    QPointer<TransactionList> self(this);
    async::startDetached(ReceiptPreview::open(this, m_parts, {number, false}, [self] {
                             if (self)
                                 self->refresh();
                         }),
                         QStringLiteral("journal row"));
}

QCoro::Task<> TransactionList::applySearchMap(Json map)
{
    QPointer<TransactionList> self(this);
    // A missing number, or one that is no JSON string such as 12, counts as empty; reading it as a
    // string would throw. Spaces around the number are dropped.
    const QString number = map.is_object() && map.contains("invoiceNumber") && map["invoiceNumber"].is_string()
        ? QString::fromStdString(map["invoiceNumber"].get<std::string>()).trimmed()
        : QString();
    switch (journal::numberIntent(number)) {
    case journal::NumberIntent::Refused:
        // Never sent: it is no receipt number this journal can hold.
        showToast(l10n::tr(QStringLiteral("noTransaction"), {{QStringLiteral("p"), number}}), {this});
        co_return;
    case journal::NumberIntent::LookUp: {
        // Read once, so the receipt is fetched and shown with the same settings even if they
        // change during the request.
        const journal_prefs::Rendering rendering = journal_prefs::rendering(m_parts.state);
        std::optional<TransactionResponse> receipt;
        try {
            LoadingOverlay overlay = LoadingOverlay::of(this);
            const ReceiptPreview::Source source{number, false};
            receipt = co_await overlay.during(ReceiptPreview::fetch(source, rendering));
        } catch (const std::exception &) {
            receipt.reset();
        }
        // The tab may have been destroyed during the request; the lines below use it as parent and
        // read m_parts.
        if (!self)
            co_return;
        if (!receipt) {
            showToast(l10n::tr(QStringLiteral("noTransaction"), {{QStringLiteral("p"), number}}),
                      {this, std::nullopt, ToastType::Error});
            co_return;
        }
        ReceiptPreview::show(this, m_parts, {number, false}, std::move(*receipt), rendering);
        co_return;
    }
    case journal::NumberIntent::Search:
        break;
    }
    // The criteria replace the date range, so the field must not go on naming one. The body is
    // built from the whole map, not just from the number.
    m_dateRange->clear();
    search(journal::searchBody(map));
}
