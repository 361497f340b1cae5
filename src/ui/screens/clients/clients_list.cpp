/*
 * Shows a searchable buyer list in which typing, a scan, the sort button and a change to the
 * client data end in search(), which builds one request from the stored filter and direction and
 * hands it to m_latest. The answer comes back through showAnswer or showFailure, and both emit
 * answered. A scan also sets m_scanPending, so that a single hit is picked without a tap. The
 * callbacks in Options, not the picker flag, decide whether a tapped or added buyer goes to the
 * caller or the form route opens.
 */
#include "ui/screens/clients/clients_list.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/platform/async_utils.h"
#include "core/rules/client_form.h"
#include "core/services/data_service.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/client_list_model.h"
#include "ui/screens/clients/buyer_row_delegate.h"
#include "ui/screens/clients/catalogue_sync_dialog.h"
#include "ui/screens/clients/client_form.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *toolButton(const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(kit::icon(icon, theme::primary(), 22));
    button->setAutoRaise(true);
    button->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    return button;
}

// Takes the same arguments as a Scanner from the options, so the scan action can call either one
// with the same callback.
void openScannerPage(QWidget *context, std::function<void(QString)> onCode)
{
    BarcodeScannerPage::Options options;
    options.onScan = std::move(onCode);
    BarcodeScannerPage::open(context, std::move(options));
}

} // namespace

// Builds the widgets, connects them, then starts the first search and the camera check. m_options
// is declared before m_latest, so it is already filled when the search function is chosen from it;
// the options parameter has been moved from by then.
ClientsList::ClientsList(DataService *state, Options options, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_options(std::move(options))
    , m_revision(state ? state->clientsRevision() : 0)
    , m_model(new ClientListModel(this))
    , m_delegate(new BuyerRowDelegate(this))
    , m_debounce(new QTimer(this))
    , m_latest(
          this, m_options.search ? m_options.search : Search(&PosMwUtils::searchClients),
          [this](const QList<Client> &clients) { showAnswer(clients); },
          [this](const QString &message) { showFailure(message); })
{
    setObjectName(QStringLiteral("clientsList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("clientFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->hide();
    // The failure label and the body share the same space: showAnswer and showFailure show one and
    // hide the other.
    outer->addWidget(m_failure, 1);
    m_body = new QWidget(this);
    m_body->setMaximumWidth(600);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // At most 600 wide, centred: the stretches beside it take what is left.
    auto *centred = new QHBoxLayout;
    centred->addStretch(0);
    centred->addWidget(m_body, 1);
    centred->addStretch(0);
    outer->addLayout(centred, 1);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *searchRow = new QHBoxLayout;
    m_field = new QLineEdit(m_body);
    m_field->setObjectName(QStringLiteral("clientSearchField"));
    m_field->setPlaceholderText(l10n::tr(QStringLiteral("search")));
    m_field->setMinimumHeight(theme::kTouchTarget);
    m_field->addAction(kit::icon(QStringLiteral("search"), theme::iconColor(), 20), QLineEdit::LeadingPosition);
    m_scan = m_field->addAction(kit::icon(QStringLiteral("qr_code_scanner"), theme::primary(), 20), QLineEdit::TrailingPosition);
    m_scan->setObjectName(QStringLiteral("clientScan"));
    m_scan->setToolTip(l10n::tr(QStringLiteral("scanQr")));
    // Hidden until askCamera has its answer, so the action does not appear first and vanish later.
    m_scan->setVisible(false);
    QAction *clear = m_field->addAction(kit::icon(QStringLiteral("close"), theme::iconColor(), 20), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clientSearchClear"));
    m_sort = new QToolButton(m_body);
    m_sort->setObjectName(QStringLiteral("clientSort"));
    m_sort->setAutoRaise(true);
    m_sort->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    m_sort->setText(QStringLiteral("A–Z"));
    searchRow->addWidget(m_field, 1);
    searchRow->addWidget(m_sort);
    column->addLayout(searchRow);

    auto *header = new QHBoxLayout;
    m_count = new QLabel(m_body);
    m_count->setObjectName(QStringLiteral("clientCount"));
    header->addWidget(m_count, 1);
    QToolButton *addButton = toolButton(QStringLiteral("clientAdd"), QStringLiteral("plus"), m_body);
    addButton->setToolTip(l10n::tr(QStringLiteral("clientsNew")));
    header->addWidget(addButton);
    if (!m_options.isPicker) {
        QToolButton *sync = toolButton(QStringLiteral("clientSync"), QStringLiteral("account_tree"), m_body);
        sync->setToolTip(l10n::tr(QStringLiteral("syncData")));
        header->addWidget(sync);
        connect(sync, &QToolButton::clicked, this, [this] {
            CatalogueSyncDialog::Options sync;
            sync.kind = CatalogueSyncDialog::Kind::Buyers;
            CatalogueSyncDialog::open(this, m_state, std::move(sync));
        });
    }
    column->addLayout(header);
    auto *divider = new QFrame(m_body);
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);

    m_delegate->setShowArrow(!m_options.isPicker);
    m_view = new QListView(m_body);
    m_view->setObjectName(QStringLiteral("clientRows"));
    BuyerRowDelegate::setUp(m_view, m_model, m_delegate);
    column->addWidget(m_view, 1);
    m_noData = new QLabel(QStringLiteral("No Data"), m_body);
    m_noData->setObjectName(QStringLiteral("clientNoData"));
    m_noData->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noData->setMinimumHeight(BuyerRowDelegate::kRowHeight);
    column->addWidget(m_noData, 1);
    // Until the first answer the empty-list label stands in for the rows; showAnswer then shows
    // exactly one of the two.
    m_view->hide();

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { setSearch(m_field->text()); });
    // Each keystroke restarts the single-shot timer: keys at 0, 100 and 200 ms give one search at
    // 500 ms. textEdited reports only the user's edits, so clear() and setText() do not start the
    // timer, and code that uses them must call setSearch itself.
    connect(m_field, &QLineEdit::textEdited, m_debounce, qOverload<>(&QTimer::start));
    connect(clear, &QAction::triggered, this, [this] {
        // A keystroke's timer may still be running; stopped here, it cannot repeat the search that
        // follows.
        m_debounce->stop();
        m_field->clear();
        setSearch(QString());
    });
    connect(m_scan, &QAction::triggered, this, [this] {
        // The scanner keeps the callback for as long as it likes, so the list is held weakly and a
        // code that arrives after its destruction is dropped.
        const QPointer<ClientsList> self(this);
        const auto onCode = [self](QString code) {
            if (self)
                self->scanned(code);
        };
        if (m_options.scanner)
            m_options.scanner(this, onCode);
        else
            openScannerPage(this, onCode);
    });
    // The label names the order now in force, not the one a click would give. The filter stays as
    // it was, so the same search runs again in the other direction.
    connect(m_sort, &QToolButton::clicked, this, [this] {
        m_descending = !m_descending;
        m_sort->setText(m_descending ? QStringLiteral("Z–A") : QStringLiteral("A–Z"));
        search();
    });
    connect(addButton, &QToolButton::clicked, this, &ClientsList::add);
    BuyerRowDelegate::connectTaps(m_view, [this](const QModelIndex &row) {
        tapped(row.data(buyer_rows::RecordRole).value<Client>());
    });
    if (m_state) {
        // A stored, deleted or synchronised buyer: every open list searches again as it is.
        connect(m_state, &DataService::catalogueChanged, this, [this] {
            // The signal covers the whole catalogue; comparing revisions skips those that left the
            // buyers unchanged. The new revision is stored before searching, so one change causes
            // one search.
            if (m_state && m_state->clientsRevision() != m_revision) {
                m_revision = m_state->clientsRevision();
                search();
            }
        });
    }
    // No answer has come yet, so the count is given as nullopt, which keeps "not known" apart from
    // zero rows.
    m_count->setText(l10n::tr(QStringLiteral("clients")) + QStringLiteral(" (") + client_form::countText(std::nullopt)
                     + u')');
    search();
    async::startDetached(askCamera(), QStringLiteral("camera check"));
}

QSize ClientsList::sizeHint() const
{
    // At this width the 8-pixel side margins leave the body 584, just under its limit of 600.
    return {600, 700};
}

// Shows the scan action if there is a camera or the options bring their own scanner. Without a
// data service it returns at once and the action stays hidden, even with such a scanner.
QCoro::Task<> ClientsList::askCamera()
{
    if (!m_state)
        co_return;
    const QPointer<ClientsList> self(this);
    QCoro::Task<bool> asking = m_state->hasCamera();
    const bool camera = co_await std::move(asking);
    // The list may have been destroyed during the wait, so no member is touched before this check.
    if (self)
        m_scan->setVisible(camera || m_options.scanner);
}

void ClientsList::search()
{
    // Any new search cancels a waiting scan pick: if the order is switched before the scan's
    // answer arrives, the rows are shown but none is picked.
    m_scanPending = false;
    m_lastRequest = client_form::listRequest(m_filter, m_descending);
    m_latest.start(m_lastRequest, QStringLiteral("Buyer search"));
}

void ClientsList::setSearch(const QString &text)
{
    // The filter is kept in a member so that later searches by the sort button or a data change
    // still use the same text.
    m_filter = client_form::textFilter(text);
    search();
}

void ClientsList::scanned(const QString &code)
{
    m_debounce->stop();
    m_field->setText(code);
    setSearch(code);
    // Must follow setSearch, because search() clears the flag; set earlier, the single hit would
    // never be picked.
    m_scanPending = true;
}

// Puts the rows, the count and the empty-list label in step with one answer, and brings the body
// back if a failure had hidden it.
void ClientsList::showAnswer(const QList<Client> &clients)
{
    m_failure->hide();
    m_body->show();
    m_shownRows = int(clients.size());
    m_model->setClients(clients);
    m_view->setVisible(!clients.isEmpty());
    m_noData->setVisible(clients.isEmpty());
    m_count->setText(l10n::tr(QStringLiteral("clients")) + QStringLiteral(" (") + client_form::countText(m_shownRows)
                     + u')');
    // Exactly one hit is needed: with 0 or 2 rows the cashier sees the list and decides. The flag
    // is read into a local before it is cleared, so it serves this answer only.
    const bool pickNow = m_scanPending && m_options.onSelected && clients.size() == 1;
    m_scanPending = false;
    Q_EMIT answered();
    // The callback comes last because the caller may close the list in it; no member is used
    // afterwards.
    if (pickNow)
        m_options.onSelected(clients.first());
}

void ClientsList::showFailure(const QString &message)
{
    m_scanPending = false;
    m_body->hide();
    // A failure without a message of its own gets the general localised text, so the label is
    // never blank for that reason.
    m_failure->setText(message.isEmpty() ? l10n::tr(QStringLiteral("clientSearchError")) : message);
    m_failure->show();
    Q_EMIT answered();
}

// Without onSelected the buyer travels in the route arguments, and isNewClient is false so that
// the form edits the stored record.
void ClientsList::tapped(const Client &client)
{
    if (m_options.onSelected) {
        m_options.onSelected(client);
        return;
    }
    AdaptiveLayoutRoute::pushNamed(this, QStringLiteral("clientsForm"),
                                   {{QStringLiteral("title"), l10n::tr(QStringLiteral("edit"))},
                                    {QStringLiteral("client"), QVariant::fromValue(client)},
                                    {QStringLiteral("isNewClient"), false}});
}

void ClientsList::add()
{
    if (!m_options.onAdded) {
        AdaptiveLayoutRoute::pushNamed(this, QStringLiteral("clientsForm"),
                                       {{QStringLiteral("title"), l10n::tr(QStringLiteral("clientsNew"))},
                                        {QStringLiteral("isNewClient"), true}});
        return;
    }
    // The form gets its own copy of onAdded and passes it the stored record, so the caller hears
    // of a buyer only after a successful save. The sheet runs detached, and add() returns without
    // waiting for it.
    ClientForm::Options form;
    form.isNewClient = true;
    form.onSaved = m_options.onAdded;
    auto *page = new ClientForm(m_state, std::move(form));
    MyModalOptions options;
    options.asModalOnLarge = true;
    async::startDetached(myModal(this, page, std::move(options)), QStringLiteral("new buyer"));
}
