/*
 * Shows the reports menu and takes a chosen report from its row to its display. The constructor
 * lays out the page and fills the tree for the current cashier; a click goes through
 * getReportParams, which opens another page, starts getReport at once or lets a parameter form
 * start it. getReport is a coroutine that builds the body, requests the report under an overlay
 * and ends in the PDF viewer, the image preview, the spreadsheet save or a message. The screen can
 * be destroyed while a request runs, so the coroutine works with local copies and a guarded
 * pointer.
 */
#include "ui/screens/reports/reports_screen.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/report_loading_overlay.h"
#include "ui/dialogs/report_progress_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/screens/reports/cash_data.h"
#include "ui/screens/reports/email_log.h"
#include "ui/screens/reports/print_params.h"
#include "ui/screens/reports/report_preview.h"
#include "ui/screens/reports/report_row_delegate.h"
#include "ui/screens/reports/report_utils.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/shell/app_bar.h"
#include "ui/widgets/shell/my_navigation.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 52;
// The row that opens the cash summary's page on large windows.
constexpr int kCashRegisterRow = -1;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setContentsMargins(10, 0, 10, 0);
    return line;
}

// Gives group, report and cash rows the same height hint, which the tree's uniform row heights
// depend on.
QStandardItem *row(const QString &title)
{
    auto *item = new QStandardItem(title);
    item->setEditable(false);
    item->setSizeHint(QSize(0, kRowHeight));
    QFont font = item->font();
    font.setPixelSize(18);
    item->setFont(font);
    return item;
}

} // namespace

Reports::Reports(DataService *state, bool showBottomNavigation,
                 std::weak_ptr<const ScreenCatalog> screens, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_screens(std::move(screens))
{
    setObjectName(QStringLiteral("reportsScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new AppBar(l10n::tr(QStringLiteral("reports")), this);
    bar->setLeading(nullptr);
    bar->addAction(new HelpIcon(QStringLiteral("blagajna"), bar));
    page->addWidget(bar);

    auto *bodyHost = new QWidget(this);
    auto *centring = new QHBoxLayout(bodyHost);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(bodyHost);
    // The layout centres the capped column: in a window 1000 pixels wide, 200 stay free on either
    // side.
    body->setMaximumWidth(600);
    centring->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    // On large windows the cash summary is the list's first row, its page in the pane.
    if (!AdaptiveLayoutRoute::isLarge()
        && report_rules::hasCashRegisterRight(state ? state->cashier() : std::nullopt)) {
        column->addWidget(new CashData(state, false, ReportUtils(state, m_screens), body));
        column->addWidget(divider(body));
    }

    m_model = new QStandardItemModel(this);
    m_list = new QTreeView(body);
    m_list->setObjectName(QStringLiteral("reportList"));
    m_list->setModel(m_model);
    m_list->setHeaderHidden(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A single click already toggles a group in the handler below; expanding on double click as
    // well would toggle it once more.
    m_list->setExpandsOnDoubleClick(false);
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(24);
    m_list->setMouseTracking(true);
    m_list->setItemDelegate(new ReportRowDelegate(m_list));
    // The row's Qt::UserRole value decides: no value means a group, which opens or closes; -1
    // opens the cash summary; any other number is a report kind, started with the row's text as
    // the form's title.
    connect(m_list, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        const QVariant kind = index.data(Qt::UserRole);
        if (!kind.isValid()) {
            m_list->setExpanded(index, !m_list->isExpanded(index));
            return;
        }
        if (kind.toInt() == kCashRegisterRow) {
            async::startDetached(myModal(this, new CashData(m_state, true, ReportUtils(m_state, m_screens))),
                                 QStringLiteral("Cash summary page"));
            return;
        }
        getReportParams(kind.toInt(), index.data(Qt::DisplayRole).toString());
    });
    column->addWidget(m_list, 1);
    page->addWidget(bodyHost, 1);
    if (showBottomNavigation)
        page->addWidget(new MyNavigation(2, {}, this));
    // Needs m_model, so it runs after the tree is set up.
    buildList();
}

// Appends to the model without clearing it, so a second call would double the rows.
void Reports::buildList()
{
    const std::optional<Cashier> cashier = m_state ? m_state->cashier() : std::nullopt;
    if (AdaptiveLayoutRoute::isLarge() && report_rules::hasCashRegisterRight(cashier)) {
        QStandardItem *cash = row(l10n::tr(QStringLiteral("cashRegister")));
        // Shares the role with the report kinds, so no kind may be numbered -1.
        cash->setData(kCashRegisterRow, Qt::UserRole);
        cash->setAccessibleText(QStringLiteral("cashRegisterRow"));
        m_model->appendRow(cash);
    }
    for (const report_rules::ListEntry &entry : report_rules::offeredReports(cashier)) {
        // Dereferences the result of kindOf unchecked: each kind that offeredReports lists must be
        // known there.
        const auto kindRow = [](int kind) {
            QStandardItem *item = row(l10n::tr(report_rules::kindOf(kind)->key));
            item->setData(kind, Qt::UserRole);
            return item;
        };
        // An entry without a group key stands for a single report: its first kind becomes a
        // top-level row and further kinds would not show.
        if (!entry.groupKey) {
            m_model->appendRow(kindRow(entry.kinds.first()));
            continue;
        }
        QStandardItem *group = row(l10n::tr(*entry.groupKey));
        for (const int kind : entry.kinds)
            group->appendRow(kindRow(kind));
        m_model->appendRow(group);
    }
}

// Unknown kinds are ignored. The sent e-mails open their log without a report request, and kinds
// without parameters run at once with default parameters and no form to close.
void Reports::getReportParams(int kind, const QString &title)
{
    const std::optional<report_rules::ReportKind> k = report_rules::kindOf(kind);
    if (!k)
        return;
    if (kind == report_rules::kind::kSentEmails) {
        AdaptiveLayoutRoute::push(this, new EmailLog(m_state), true);
        return;
    }
    if (k->form == report_rules::ParamsForm::None) {
        async::startDetached(getReport(kind, {}, {}), QStringLiteral("Report"));
        return;
    }
    PrintParams::Options options;
    options.title = title;
    options.isTransactions = k->form == report_rules::ParamsForm::Transactions;
    options.isArticles = k->form == report_rules::ParamsForm::Articles;
    options.isCategories = k->form == report_rules::ParamsForm::Categories;
    // The submit callback has to be in the options before the form exists, so both share this
    // holder, which is filled once the form is made. Capturing a plain QPointer by value here
    // would leave the callback with a null form for good.
    auto form = std::make_shared<QPointer<QWidget>>();
    QPointer<Reports> self(this);
    options.onSubmit = [self, kind, form](report_rules::ReportParams params) {
        if (self)
            async::startDetached(self->getReport(kind, params, *form), QStringLiteral("Report"));
    };
    auto *params = new PrintParams(m_state, std::move(options));
    *form = params;
    async::startDetached(myModal(this, params), QStringLiteral("Report parameters"));
}

// Tolerates a null form, as passed for reports without parameters, and one that was destroyed
// during the request.
void Reports::closeParams(const QPointer<QWidget> &form)
{
    // On large windows the form stays in the pane beside the report.
    if (form && !AdaptiveLayoutRoute::isLarge())
        report_output::closeHolder(form);
}

// Takes its parameters by value because they must outlive the caller across the suspensions. Once
// the request has started, the normal ways out emit reportFinished; an unknown kind or one without
// an endpoint returns before that, silently.
QCoro::Task<> Reports::getReport(int kind, report_rules::ReportParams params, QPointer<QWidget> form)
{
    QPointer<Reports> self(this);
    const std::optional<report_rules::ReportKind> k = report_rules::kindOf(kind);
    if (!k || k->endpoint.isEmpty())
        co_return;
    // Copied out of the members because these are needed after the request, when reading them
    // through the screen would depend on it still being there.
    DataService *state = m_state;
    const std::weak_ptr<const ScreenCatalog> screens = m_screens;
    const bool autologin = state && state->prefs() && pref::kPrefAutologinEnabled.isOn(*state->prefs());
    report_rules::ReportContext context;
    context.cashier = report_rules::reportCashier(state ? state->cashier() : std::nullopt, autologin);
    context.posName = report_rules::posNameOf(state ? state->deviceSettings() : std::nullopt);
    const Json body = report_rules::reportBody(kind, params, context);
    const QString name = k->endpoint;
    // Read once, so that the body sent, the reply field read and the display chosen agree even if
    // the window is resized during the request. A run started on a large window asks for a PDF and
    // shows a PDF.
    const bool large = AdaptiveLayoutRoute::isLarge();
    const Json sent = kind == report_rules::kind::kTransactions ? body : report_rules::displayBody(body, large);

    std::shared_ptr<ReportLoadingOverlay> overlay = ReportLoadingOverlay::show(this);
    Json reply;
    QString document;
    std::exception_ptr failure;
    try {
        HttpClient *client = overlay->client();
        const std::optional<QString> progressId = overlay->progressId();
        reply = co_await PosMwUtils::getReport(name, sent, client, progressId);
        // The transactions reply is handed on whole, so no document is taken from it here.
        if (kind != report_rules::kind::kTransactions)
            document = report_rules::replyText(reply, large ? QStringLiteral("reportPdfBase64")
                                                            : QStringLiteral("reportImagePngBase64"));
    } catch (...) {
        // Kept for later because C++ allows no co_await inside a catch block, and the alert has to
        // be awaited.
        failure = std::current_exception();
    }
    // Remembered before the overlay is hidden; it decides below whether a failure is told and
    // whether a reply is shown.
    const bool aborted = overlay->aborted();
    overlay->hide();
    const auto finish = [self, kind] {
        if (self)
            Q_EMIT self->reportFinished(kind);
    };

    // An aborted run ends without an alert, since the user asked for it, but still reports that it
    // finished.
    if (failure) {
        if (kind == report_rules::kind::kTransactions || !large)
            closeParams(form);
        if (self && !aborted)
            co_await report_output::alert(QStringLiteral("error"), report_output::failureText(failure));
        finish();
        co_return;
    }
    // A reply that arrived although the run was aborted is dropped here.
    if (!self || aborted) {
        finish();
        co_return;
    }
    // With params.email set there is nothing to save, so a success message is enough; otherwise
    // the reply's spreadsheet is offered for saving. The run counts as finished after that message
    // or dialog is done.
    if (kind == report_rules::kind::kTransactions) {
        closeParams(form);
        if (params.email)
            co_await report_output::alert(QStringLiteral("success"), l10n::tr(QStringLiteral("reportSend")));
        else
            co_await ReportUtils::saveSpreadsheet(QPointer<QWidget>(self.data()), reply);
        finish();
        co_return;
    }
    const ReportUtils utils(state, screens);
    if (large) {
        QByteArray pdf;
        // Text that is no Base64 throws here; as above, the exception is carried out of the
        // handler so that the alert can be awaited.
        try {
            pdf = report_output::decodeDocument(document);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_await report_output::alert(QStringLiteral("error"), report_output::failureText(failure));
            finish();
            co_return;
        }
        DocumentViewOptions options;
        options.title = report_rules::reportTitle(reply);
        options.options = utils.getPreviewOptions();
        // One body for all actions of this viewer, so keys that saving or e-mailing leaves in it
        // are there for the next action. It is a copy, made anew for each run.
        const SharedBody shared = std::make_shared<Json>(sent);
        // Captures the utils, body and name by value, because the viewer may call this after the
        // coroutine has ended.
        options.onOptionSelected = [utils, shared, name](const QString &key, QWidget *page) {
            async::startDetached(utils.onMenuOptionSelected(page, key, shared, name),
                                 QStringLiteral("Report action"));
        };
        options.onAttachmentSelected = [](int) {};
        auto *viewer = new PdfViewPage(pdf, options);
        viewer->setObjectName(QStringLiteral("reportPdf-") + report_rules::reportTitle(reply));
        MyModalOptions modal;
        modal.fullPage = true;
        // Emitted before the modal is awaited, so listeners need not wait for the page to be
        // closed.
        finish();
        co_await myModal(this, viewer, modal);
        co_return;
    }
    // The form goes first, so that the preview does not open on top of it.
    closeParams(form);
    ReportPreview::Options preview;
    preview.pngBase64 = document;
    preview.isOverview = kind == report_rules::kind::kOverview;
    preview.name = name;
    preview.body = sent;
    MyModalOptions modal;
    modal.isScrollable = false;
    modal.backgroundColor = Qt::white;
    auto *previewPage = new ReportPreview(state, preview, utils);
    finish();
    co_await myModal(this, previewPage, modal);
}
