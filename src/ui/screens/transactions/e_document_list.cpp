/*
 * Shows the e-documents of one kind and keeps rows, filter, sort order and buttons in step. load()
 * turns the held filter, or the date range when none is held, into a search body, reports the
 * filter and starts m_search, which runs runSearch() and comes back through showDocuments() or
 * showFailure(). The date field, the order button, restart() and a finished markAllAsRead() lead
 * back to load(). Taps on a row arrive as the delegate's button signals or as the view's click and
 * go on to the row actions or the comment dialog.
 */
#include "ui/screens/transactions/e_document_list.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_e_documents.h"
#include "core/middleware/ws_utils.h"
#include "core/platform/async_utils.h"
#include "core/rules/e_document_rules.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/screens/transactions/e_document_actions.h"
#include "ui/screens/transactions/e_document_row_delegate.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/date_dropdown_item.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScroller>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The query is taken by value because the coroutine suspends at the request: its own copy in the
// coroutine frame stays valid after the caller's is gone.
QCoro::Task<QList<EDocument>> runSearch(EDocumentList::Query query)
{
    const bool despatch = query.kind == u"despatch";
    Json page;
    if (despatch)
        page = co_await PosMwUtils::getEDespatchAdvices(std::move(query.body));
    else
        page = co_await PosMwUtils::getETransactions(query.kind, std::move(query.body));
    // An answer that is not an array becomes an error instead of an empty list, so it cannot be
    // mistaken for "no transactions".
    if (!page.is_array())
        throw std::runtime_error(l10n::tr(QStringLiteral("eDocumentsUnreadable")).toStdString());
    QList<EDocument> documents;
    documents.reserve(qsizetype(page.size()));
    for (const Json &element : page) {
        if (despatch)
            documents.append(EDespatchAdvice::fromJson(element));
        else
            documents.append(EInvoice::fromJson(element));
    }
    co_return documents;
}

} // namespace

EDocumentList::EDocumentList(JournalParts parts, WsUtils *ws, QString kind, std::optional<Json> filter,
                             QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_ws(ws)
    , m_kind(std::move(kind))
    , m_filter(std::move(filter))
{
    setObjectName(QStringLiteral("eDocumentList_") + m_kind);
    QVBoxLayout *column = journalColumn(this);
    QWidget *columnHost = column->parentWidget();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(5, 5, 5, 5);
    m_dateRange = new QLineEdit(columnHost);
    m_dateRange->setObjectName(QStringLiteral("eDocumentDateRange"));
    m_dateRange->setText(todayText());
    auto *dates = new DateDropdownItem(m_dateRange, [this](const QString &text) {
        if (text.isEmpty())
            return;
        // Without this reset load() would clear the picked dates again and search by the old
        // filter.
        m_filter.reset(); // back to the date range, told to the screen by the load
        load();
    }, columnHost);
    top->addWidget(dates, 1);
    m_busy = new CircularProgress(24, columnHost);
    m_busy->setObjectName(QStringLiteral("eDocumentBusy"));
    m_busy->hide();
    top->addWidget(m_busy);
    m_orderButton = new QToolButton(columnHost);
    m_orderButton->setObjectName(QStringLiteral("eDocumentOrder"));
    m_orderButton->setMinimumSize(44, 44);
    connect(m_orderButton, &QToolButton::clicked, this, &EDocumentList::flipOrder);
    top->addWidget(m_orderButton);
    // The sales list has no unread state to clear, so m_markRead stays null there and
    // updateButtons() has to test it.
    if (m_kind != u"sales") {
        m_markRead = new QToolButton(columnHost);
        m_markRead->setObjectName(QStringLiteral("eDocumentMarkRead"));
        m_markRead->setMinimumSize(44, 44);
        m_markRead->setIcon(theme::icon(QStringLiteral("email"), theme::onSurface()));
        m_markRead->setToolTip(l10n::tr(QStringLiteral("eDocumentsMarkAllRead")));
        connect(m_markRead, &QToolButton::clicked, this,
                [this] { async::startDetached(markAllAsRead(), QStringLiteral("e-documents: mark all as read")); });
        top->addWidget(m_markRead);
        // The unread counts can change without a load, so the button is also refreshed on the
        // socket's signal.
        if (m_ws)
            connect(m_ws, &WsUtils::changed, this, &EDocumentList::updateButtons);
    }
    column->addLayout(top);

    m_body = new QStackedWidget(columnHost);
    m_empty = new QLabel(l10n::tr(QStringLiteral("noTransactions")), m_body);
    m_empty->setObjectName(QStringLiteral("eDocumentEmpty"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 24, 0, 0);
    m_body->addWidget(m_empty);
    m_model = new EDocumentListModel(m_kind, this);
    m_view = new QListView(m_body);
    m_view->setObjectName(QStringLiteral("eDocumentList"));
    m_view->setModel(m_model);
    auto *delegate = new EDocumentRowDelegate(m_view);
    m_view->setItemDelegate(delegate);
    // Holds because the delegate gives each row the same kRowHeight; rows of differing height
    // would be laid out wrongly with this set.
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(m_view->viewport(), QScroller::LeftMouseButtonGesture);
    QScrollerProperties properties = QScroller::scroller(m_view->viewport())->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    QScroller::scroller(m_view->viewport())->setScrollerProperties(properties);
    m_body->addWidget(m_view);
    column->addWidget(m_body, 1);

    connect(delegate, &EDocumentRowDelegate::refreshPressed, this, [this](const QModelIndex &index) {
        e_document_actions::refreshRow(this, index.data(EDocumentListModel::IdRole).toString());
    });
    connect(delegate, &EDocumentRowDelegate::commentPressed, this, [this](const QModelIndex &index) {
        async::startDetached(showMyDialog(this, index.data(EDocumentListModel::CommentRole).toString(),
                                          index.data(EDocumentListModel::CommentTitleRole).toString()),
                             QStringLiteral("e-document comment"));
    });
    // takeConsumed() has to be asked first: it clears the mark even when the index turns out
    // invalid, so the mark cannot swallow a later tap.
    connect(m_view, &QListView::clicked, this, [this, delegate](const QModelIndex &index) {
        // The buttons of the row answer in the delegate; a tap elsewhere opens the document.
        if (delegate->takeConsumed() || !index.isValid())
            return;
        e_document_actions::openRow(this, index.row());
    });

    // Must exist before load() below, which starts it. Both callbacks capture this list.
    m_search = new LatestSearch<Query, QList<EDocument>>(
        this, &runSearch, [this](const QList<EDocument> &documents) { showDocuments(documents); },
        [this](const QString &message) { showFailure(message); });
    // load() returns before its own updateButtons() when no body can be built, so the icon,
    // tooltip and enabled states are set here first.
    updateButtons();
    // filterChanged sent directly from this call comes before a creator can connect to it;
    // filter() gives the held filter after construction.
    load();
}

EDocumentList::~EDocumentList()
{
    // Deleted in the destructor's body, while the members and child widgets that its callbacks use
    // still exist.
    delete m_search;
}

void EDocumentList::restart(std::optional<Json> filter)
{
    m_filter = std::move(filter);
    m_order = QStringLiteral("desc");
    // Today's date matters when no filter is given; with a filter that fits, load() clears the
    // field again.
    m_dateRange->setText(todayText());
    // The old rows go at once, so rows of the previous filter are not shown under the new one
    // while the search runs or after it fails.
    m_model->setDocuments({});
    m_body->setCurrentWidget(m_empty);
    load();
}

void EDocumentList::load()
{
    // A filter that does not fit this kind is dropped and the drop reported. The date range drives
    // the search from there, and the field is left filled because the clearing below is skipped.
    if (m_filter && !e_documents::filterFits(m_filter, m_kind)) {
        m_filter.reset();
        Q_EMIT filterChanged(std::nullopt);
    }
    if (m_filter)
        m_dateRange->clear();
    Json body;
    try {
        // Building the body can throw; the exception's text is used as a translation key. No
        // search is started then, and the held filter stays as it is.
        body = e_documents::searchBody(m_kind, m_filter, m_dateRange->text(), m_order);
    } catch (const std::exception &error) {
        showFailure(l10n::tr(QString::fromUtf8(error.what())));
        return;
    }
    // Has to run before the body is moved into the query below. The filter is reported before the
    // search starts, so the screen knows it even if the search fails.
    m_filter = e_documents::mergedFilter(m_filter, body);
    Q_EMIT filterChanged(m_filter);
    updateButtons();
    m_busy->show();
    m_search->start(Query{m_kind, std::move(body)}, QStringLiteral("e-document search"));
}

void EDocumentList::flipOrder()
{
    // Any order other than "desc" flips to "desc", so the value stays one of the two. The
    // documents are searched again rather than the shown rows reversed.
    m_order = m_order == u"desc" ? QStringLiteral("asc") : QStringLiteral("desc");
    updateButtons();
    load();
}

void EDocumentList::updateButtons()
{
    m_orderButton->setIcon(theme::icon(m_order == u"desc" ? QStringLiteral("arrow_downward")
                                                          : QStringLiteral("arrow_upward"),
                                       theme::onSurface()));
    m_orderButton->setToolTip(m_order);
    // With no rows there is nothing to reorder. The row count is read from the model, so call this
    // after changing the model.
    m_orderButton->setEnabled(m_model->rowCount() > 0);
    if (m_markRead) {
        // Without a socket object the count is taken as 0 and the button is disabled. Otherwise
        // the despatch list reads the despatch count, and the purchase list the invoice count.
        const int unread = !m_ws ? 0
            : m_kind == u"despatch" ? m_ws->despatchAdvicesUnreadCount()
                                    : m_ws->purchaseInvoicesUnreadCount();
        m_markRead->setEnabled(unread > 0);
    }
}

void EDocumentList::showDocuments(const QList<EDocument> &documents)
{
    m_busy->hide();
    m_model->setDocuments(documents);
    // The cast gives both branches a common type; a QListView and a QLabel pointer do not convert
    // to each other.
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget *>(m_view) : m_empty);
    updateButtons();
    Q_EMIT answered();
}

void EDocumentList::showFailure(const QString &message)
{
    // The rows already in the model stay as they are; a failure changes just the busy sign and
    // opens an alert.
    m_busy->hide();
    AlertOptions options;
    options.context = this;
    async::startDetached(showAlertDialog(message, std::move(options)), QStringLiteral("e-document search failed"));
    Q_EMIT answered();
}

QCoro::Task<> EDocumentList::markAllAsRead()
{
    // The list can be destroyed while the dialog or the request is awaited, so this guard is
    // tested after each wait before a member is touched.
    QPointer<EDocumentList> self(this);
    YesNoDialog::Options options;
    options.text = l10n::tr(m_kind == u"despatch" ? QStringLiteral("eDespatchMarkAllReadConfirmation")
                                                  : QStringLiteral("eInvoicesMarkAllReadConfirmation"));
    auto *dialog = new YesNoDialog(std::move(options));
    const int chosen = co_await kit::openDialog(this, dialog);
    if (!self || chosen != QDialog::Accepted)
        co_return;
    // An answer still on its way from an earlier search must not refill the list that is emptied
    // below with rows still marked unread.
    m_search->dropPending();
    m_model->setDocuments({});
    m_body->setCurrentWidget(m_empty);
    updateButtons();
    if (m_kind == u"despatch")
        co_await PosMwUtils::markAllEDespatchAdvicesAsRead();
    else
        co_await PosMwUtils::markAllETransactionsAsRead();
    // Loads with the held filter and order, which brings the rows back with their new read state.
    if (self)
        self->load();
}
