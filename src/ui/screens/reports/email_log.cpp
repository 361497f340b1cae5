/*
 * Lists sent e-mails for a date range and an optional address, and opens the document behind a
 * tapped entry. The date field, the refresh, sort and search buttons, the return key and the clear
 * button all lead to load(), which builds a query from the current fields and gives it to
 * m_search. The result comes back through showAnswer or showFailure, which update the model, and
 * refreshState then picks what is visible. A tap goes through open(), where report_rules chooses
 * the kind of document.
 */
#include "ui/screens/reports/email_log.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/rules/report_rules.h"
#include "core/text/number_texts.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/email_log_model.h"
#include "ui/screens/reports/email_log_delegate.h"
#include "ui/screens/reports/report_utils.h"
#include "ui/screens/reports/sent_documents.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/date_dropdown_item.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/utils/theme.h"
#include "ui/widgets/shell/app_bar.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScroller>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *textButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setMinimumSize(44, 44);
    button->setAutoRaise(true);
    QFont font = button->font();
    font.setPixelSize(20);
    button->setFont(font);
    return button;
}

QString sortArrow(const QString &order)
{
    // Any order other than "desc" gets the upward arrow, matching the toggle below, which turns
    // anything but "desc" into "desc".
    return order == u"desc" ? QStringLiteral("↓") : QStringLiteral("↑");
}

} // namespace

EmailLog::EmailLog(DataService *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("emailLog"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new AppBar(l10n::tr(QStringLiteral("sentEmails")), this);
    if (AdaptiveLayoutRoute::isLarge())
        bar->setLeading(AdaptiveLayoutRoute::backButton(bar));
    else
        bar->setLeading(AppBar::routeBackButton(bar));
    page->addWidget(bar);

    auto *bodyHost = new QWidget(this);
    auto *centring = new QHBoxLayout(bodyHost);
    auto *body = new QWidget(bodyHost);
    body->setMaximumWidth(600);
    centring->addWidget(body);
    auto *column = new QVBoxLayout(body);

    auto *dateRow = new QHBoxLayout;
    m_dates = new QLineEdit(body);
    m_dates->setObjectName(QStringLiteral("emailLogDates"));
    m_dates->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // An emptied date field starts no search, so the list stays as it was until a date is chosen
    // or another control calls load().
    dateRow->addWidget(new DateDropdownItem(m_dates, [this](const QString &text) {
        if (!text.isEmpty())
            load();
    }, body), 1);
    QToolButton *refresh = textButton(QStringLiteral("emailLogRefresh"), QString(), body);
    refresh->setIcon(theme::icon(QStringLiteral("refresh"), theme::primary()));
    connect(refresh, &QToolButton::clicked, this, &EmailLog::load);
    dateRow->addWidget(refresh);
    m_sort = textButton(QStringLiteral("emailLogSort"), sortArrow(m_order), body);
    connect(m_sort, &QToolButton::clicked, this, [this] {
        m_order = m_order == u"desc" ? QStringLiteral("asc") : QStringLiteral("desc");
        m_sort->setText(sortArrow(m_order));
        load();
    });
    dateRow->addWidget(m_sort);
    column->addLayout(dateRow);

    auto *addressRow = new QHBoxLayout;
    m_address = new QLineEdit(body);
    m_address->setObjectName(QStringLiteral("emailLogAddress"));
    m_address->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto *frame = new FieldFrame(m_address, body);
    frame->setLabel(l10n::tr(QStringLiteral("emailLogSearchByEmail")));
    frame->setPrefixIcon(QStringLiteral("email"));
    // Clearing also searches again, so the list does not stay filtered by an address that is no
    // longer in the field.
    frame->addTrailingButton(QStringLiteral("close"), [this] {
        m_address->clear();
        load();
    });
    connect(m_address, &QLineEdit::returnPressed, this, &EmailLog::load);
    addressRow->addWidget(frame, 1);
    auto *search = new KitButton(l10n::tr(QStringLiteral("search")), body);
    search->setObjectName(QStringLiteral("emailLogSearch"));
    search->setIconName(QStringLiteral("search"));
    connect(search, &QPushButton::clicked, this, &EmailLog::load);
    addressRow->addWidget(search);
    column->addLayout(addressRow);

    m_spinner = new CircularProgress(44, body);
    m_spinner->setObjectName(QStringLiteral("emailLogSpinner"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_empty = new QLabel(l10n::tr(QStringLiteral("emailLogEmpty")), body);
    m_empty->setObjectName(QStringLiteral("emailLogEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    m_model = new EmailLogModel(this);
    m_view = new QListView(body);
    m_view->setObjectName(QStringLiteral("emailLogList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new EmailLogDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    // Scrolling by pixel lets the drag gesture below move the list smoothly; by item it would jump
    // whole rows.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    QScroller::grabGesture(m_view->viewport(), QScroller::LeftMouseButtonGesture);
    connect(m_view, &QListView::clicked, this, &EmailLog::open);
    // The empty label and the list have the same stretch, but refreshState shows at most one of
    // them, so the visible one gets the remaining height.
    column->addWidget(m_view, 1);
    page->addWidget(bodyHost, 1);

    m_search = std::make_unique<LatestSearch<PosMwUtils::EmailLogQuery, QList<EmailLogEntry>>>(
        this,
        [](PosMwUtils::EmailLogQuery query) -> QCoro::Task<QList<EmailLogEntry>> {
            co_return co_await PosMwUtils::getEmailLog(query);
        },
        [this](const QList<EmailLogEntry> &entries) { showAnswer(entries); },
        [this](const QString &message) { showFailure(message); });
    // Comes last because load() needs the search object, the model and the widgets that
    // refreshState switches.
    load();
}

void EmailLog::load()
{
    PosMwUtils::EmailLogQuery query;
    query.order = m_order;
    // One text supplies both ends of the range; the two helpers each take their end from it.
    query.fromDate = getFromDate(m_dates->text());
    query.toDate = getToDate(m_dates->text());
    query.email = m_address->text().trimmed();
    // Set before the search starts. If it were set afterwards, an answer delivered during start()
    // would be overwritten and the spinner would stay.
    m_loading = true;
    refreshState();
    m_search->start(query, QStringLiteral("E-mail log"));
}

void EmailLog::showAnswer(const QList<EmailLogEntry> &entries)
{
    m_loading = false;
    m_model->setEntries(entries);
    refreshState();
    Q_EMIT loadFinished();
}

void EmailLog::showFailure(const QString &message)
{
    m_loading = false;
    // Entries of an earlier search are dropped, so they cannot be mistaken for the result of the
    // failed one. The page then shows the empty label, with the alert giving the reason.
    m_model->setEntries({});
    refreshState();
    // Emitted before the alert is started, so a listener does not wait for the cashier to close
    // it.
    Q_EMIT loadFinished();
    async::startDetached(report_output::alert(QStringLiteral("error"), message),
                         QStringLiteral("E-mail log failure"));
}

void EmailLog::refreshState()
{
    // The three conditions exclude each other and cover every case: loading shows the spinner,
    // zero rows the label, one or more rows the list. Call this after any change to m_loading or
    // the model's entries.
    m_spinner->setVisible(m_loading);
    m_empty->setVisible(!m_loading && m_model->rowCount() == 0);
    m_view->setVisible(!m_loading && m_model->rowCount() > 0);
}

void EmailLog::open(const QModelIndex &index)
{
    // Keeps at() within range, since the row is used on the entries and not read through the
    // model.
    if (!index.isValid() || index.row() >= m_model->entries().size())
        return;
    const EmailLogEntry entry = m_model->entries().at(index.row());
    switch (report_rules::emailLogTarget(entry)) {
    case report_rules::EmailLogTarget::EInvoicePdf:
        // The identifier is dereferenced unchecked, so the rule behind emailLogTarget must choose
        // this case only for entries that have one. The number may be missing here and then
        // becomes an empty string.
        async::startDetached(sent_documents::openEInvoicePdf(this, *entry.documentId,
                                                             entry.documentNumber.value_or(QString())),
                             QStringLiteral("Sent e-invoice"));
        break;
    case report_rules::EmailLogTarget::Receipt:
        // Here the document number is the required value, with the same condition on the rule; no
        // identifier is needed.
        async::startDetached(sent_documents::openReceipt(this, m_state, *entry.documentNumber),
                             QStringLiteral("Sent receipt"));
        break;
    case report_rules::EmailLogTarget::Nothing:
        break;
    }
}
