/*
 * Carries out what the preview of a journal receipt offers: issuing a copy, e-mailing it, saving,
 * refunding, re-opening, showing the delivery note and opening the verification link. The caller
 * gets keys and labels from previewOptions(), and the chosen key comes back through run() to
 * onMenuOptionSelected(), which makes the checks and then calls the matching action. Several
 * actions replace the one bill held in the shared DataService, so they must not overlap with
 * issuing. The actions are coroutines: the widget they started from can vanish at an await, hence
 * the QPointer guards and the copies passed by value.
 */
#include "ui/widgets/transactions/preview_utils.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/platform/share_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/verification_link.h"
#include "core/services/bill_issuing.h"
#include "core/services/data_service.h"
#include "core/services/device_state.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/email_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/html_view_page.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/utils/app_version_gate.h"
#include "ui/utils/help_navigation.h"
#include "ui/utils/pdf_print.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"

#include <QImage>
#include <QPixmap>

#include <QLabel>
#include <QLoggingCategory>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcJournal, "esir.journal")

namespace {

QString txt(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// A bill panel, a refund or a re-opened bill goes to the sales screen from this width on.
constexpr int kWideWindow = 750;

// Without a window the width is 0, which refund() and reopen() treat as narrow.
int windowWidth(QWidget *context)
{
    const QWidget *window = ModalLayer::windowFor(context);
    return window ? window->width() : 0;
}

void closePreview(QWidget *context)
{
    closeJournalPage(context);
}

QCoro::Task<> alertError(QWidget *context, QString message)
{
    co_await journalAlert(context, std::move(message));
}

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

QCoro::Task<> journalAlert(QWidget *context, QString message, std::optional<QString> details)
{
    // Callers may pass a guard that has become null while they waited; the message is then
    // dropped.
    if (!context)
        co_return;
    AlertOptions options;
    options.context = context;
    options.title = txt("error");
    options.details = std::move(details);
    co_await showAlertDialog(std::move(message), std::move(options));
}

// Installs a layout on the owner, so the owner must not have one yet. The inner host stops growing
// at 600, while the owner may be wider.
QVBoxLayout *journalColumn(QWidget *owner)
{
    auto *outer = new QHBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *host = new QWidget(owner);
    host->setMaximumWidth(600);
    outer->addWidget(host);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

void closeJournalPage(QWidget *page)
{
    if (!page)
        return;
    // A page on a sheet is closed by dismissing that sheet, and the return keeps it to one step:
    // going on would pop a route page too.
    if (ModalLayer *layer = ModalLayer::enclosing(page)) {
        layer->dismiss(0);
        return;
    }
    AdaptiveLayoutRoute::pop(page);
}

namespace journal_prefs {

Rendering rendering(DataService *state)
{
    // Without preferences the result is "Png" with the three optional fields empty.
    Rendering out;
    out.format = QStringLiteral("Png");
    Preferences *prefs = state ? state->prefs() : nullptr;
    if (!prefs)
        return out;
    out.format = pref::kImageFormatPreview.value(*prefs);
    // Asks whether a layout was stored instead of just taking the value, so that "not set" stays
    // distinguishable from a chosen "Slip".
    out.receiptLayout = pref::kReceiptLayoutPreview.isStored(*prefs)
        ? std::optional<QString>(pref::kReceiptLayoutPreview.value(*prefs))
        : std::nullopt;
    // An empty optional is unequal to any text, so an unset layout skips orientation and layout
    // number just as "Slip" does.
    if (out.receiptLayout == u"Invoice") {
        out.orientation = pref::kOrientationPreview.get(*prefs);
        out.layout = pref::kInvoiceLayoutPreview.value(*prefs);
    }
    return out;
}

} // namespace journal_prefs

PreviewUtils::PreviewUtils(JournalParts parts)
    : m_parts(std::move(parts))
{
}

QString PreviewUtils::verificationHost()
{
    try {
        // A setting made of blanks counts as unset after trimming and falls through to the default
        // host.
        const QString host = EnvConfig::valueOr(QStringLiteral("VERIFICATION_HOST"), QString()).trimmed();
        if (!host.isEmpty())
            return host;
    } catch (const ConfigError &) {
        // Not loaded (tests): the real host.
    }
    return QString::fromLatin1(verification_link::kDefaultHost);
}

// A key that needs no right passes even without a state; one that needs a right is refused when
// there is no state to ask.
bool PreviewUtils::hasRight(const QString &key) const
{
    const std::optional<QString> right = receipt_options::requiredRight(key);
    return !right || (m_parts.state && m_parts.state->cashierHasRights(QStringLiteral("invoice"), *right));
}

QList<QPair<QString, QString>> PreviewUtils::previewOptions(const TransactionResponse &receipt, bool remote) const
{
    receipt_options::Context context;
    context.remote = remote;
    if (m_parts.state) {
        try {
            context.refundAllowed = m_parts.state->getAllowedTransactionTypes(false).contains(getInt(TransactionType::Refund));
        } catch (const std::exception &) {
            context.refundAllowed = false; // an unreadable stored list allows nothing more
        }
    }
    // Copied to a local so the callback captures the pointer itself and does not depend on this
    // object.
    DataService *state = m_parts.state;
    context.hasRight = [state](const QString &right) {
        return state && state->cashierHasRights(QStringLiteral("invoice"), right);
    };
    QList<QPair<QString, QString>> out;
    for (const receipt_options::PreviewOption &option : receipt_options::previewOptions(receipt, context))
        out.append({option.key, l10n::tr(option.labelKey)});
    return out;
}

// Takes the utils by value: the copy lives in the coroutine's frame until the action ends, so the
// caller may drop its own object meanwhile. Calling the member coroutine directly would keep only
// a bare this pointer.
QCoro::Task<> PreviewUtils::run(PreviewUtils utils, QWidget *context, QString key, TransactionResponse receipt,
                                std::function<void()> refresh)
{
    co_await utils.onMenuOptionSelected(context, std::move(key), std::move(receipt), std::move(refresh));
}

// The checks run in a fixed order: the right, no issuing in progress, consent to discard the
// current bill, then the version gate for copies. A check that fails ends the action before the
// bill is replaced. An unknown key passes the checks that apply and does nothing.
QCoro::Task<> PreviewUtils::onMenuOptionSelected(QWidget *context, QString key, TransactionResponse receipt,
                                                 std::function<void()> refresh)
{
    QPointer<QWidget> guard(context);
    DataService *state = m_parts.state;
    if (!state)
        co_return;
    // The menu was built earlier; the cashier may have changed since.
    if (!hasRight(key)) {
        showToast(txt("noRightForAction"), {context});
        co_return;
    }
    // The keys whose actions clear the shared bill and put another in its place. Showing the
    // delivery note, saving and opening the link leave the bill alone and skip these checks.
    static const QStringList kReplaceBill{QStringLiteral("copy"), QStringLiteral("copyEmail"), QStringLiteral("refund"),
                                          QStringLiteral("duplicate"), QStringLiteral("createAdvance"),
                                          QStringLiteral("createFinal")};
    if (kReplaceBill.contains(key)) {
        // The one issuing routine may be sending the bill right now: never replace it then.
        if (m_parts.issuing && m_parts.issuing->isRunning()) {
            showToast(txt("issuingInProgress"), {context});
            co_return;
        }
        if (!state->checkCanDiscardInvoice())
            co_return;
    }
    if (key == u"copy" || key == u"copyEmail") {
        const bool passes = co_await checkAppVersionGate(context);
        if (!passes)
            co_return;
    }
    // The version gate may have waited, and the actions below need a living widget.
    if (!guard)
        co_return;
    // Arguments are named values: GCC 12 mishandles temporaries made inside co_await.
    const std::optional<QString> noEmail;
    const std::optional<InvoiceType> noType;
    // Only createAdvance re-opens the bill as read-only; createFinal and duplicate pass false.
    const std::optional<InvoiceType> advance = InvoiceType::Advance;
    const std::optional<InvoiceType> final = InvoiceType::Normal;
    if (key == u"copy")
        co_await copy(context, receipt, noEmail, refresh);
    else if (key == u"copyEmail")
        emailCopy(context, receipt, refresh);
    else if (key == u"dispatch")
        co_await showDispatch(context, receipt);
    else if (key == u"save")
        co_await save(context, receipt);
    else if (key == u"refund")
        co_await refund(context, receipt);
    else if (key == u"duplicate")
        co_await reopen(context, receipt, noType, false);
    else if (key == u"createAdvance")
        co_await reopen(context, receipt, advance, true);
    else if (key == u"createFinal")
        co_await reopen(context, receipt, final, false);
    else if (key == u"pursLinkLabel")
        co_await openVerification(context, receipt);
}

// Issues a copy through the shared bill and clears that bill afterwards. With an address the copy
// is also shared, a toast reports the outcome, and the preview closes on large layouts too.
QCoro::Task<> PreviewUtils::copy(QWidget *context, TransactionResponse receipt, std::optional<QString> email,
                                 std::function<void()> refresh)
{
    QPointer<QWidget> guard(context);
    DataService *state = m_parts.state;
    QPointer<BillIssuing> issuing = m_parts.issuing;
    if (!issuing) {
        co_await alertError(context, txt("issuingUnavailable"));
        co_return;
    }
    LoadingOverlay overlay = LoadingOverlay::of(context);
    overlay.show();
    std::optional<issuing::Result> result;
    // C++ does not allow co_await inside a catch handler, so the message is kept here and alerted
    // after the block. An empty text means that nothing was thrown.
    QString failure;
    try {
        state->clearInvoice();
        state->copyInvoice(receipt);
        // Set after the copy has been put into the bill, because clearInvoice() starts the bill
        // afresh.
        if (email)
            state->setInvoiceEmail(email);
        // True asks for sharing when there is an address; otherwise printInvoice() gets no wish
        // either way.
        const std::optional<bool> share = email ? std::optional<bool>(true) : std::nullopt;
        result = co_await issuing->printInvoice(share);
        // Printed here only when the copy was issued, the device is a cloud PDF printer and a PDF
        // came back. If this step throws, result still says Issued, so the failure is alerted
        // while the e-mail toast reports success.
        if (*result == issuing::Result::Issued && state->device()->isCloudPdfPrinter() && state->lastReceiptPdf()) {
            const QByteArray pdf = QByteArray::fromBase64(state->lastReceiptPdf()->toLatin1());
            // Read from the guard again, since the page may have closed during issuing; it is null
            // then.
            QWidget *printContext = guard.data();
            co_await pdf_print::printPdfOrWarn(printContext, pdf);
        }
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // Issued or not, the Copy bill goes: left on the sales screen it could be issued again
    // by mistake.
    state->clearInvoice();
    // Hidden before the alert so the overlay does not cover it. The alert is awaited, so the
    // toast, the closing and the refresh wait until it is dismissed.
    overlay.hide();
    if (!failure.isEmpty())
        co_await alertError(guard, failure);
    if (email && guard) {
        // When an exception came before a result, the optional is empty, which does not equal
        // Issued and gives the error toast.
        const bool sent = result == issuing::Result::Issued;
        const QString text = l10n::tr(sent ? QStringLiteral("invoiceAction_CopyEmailSuccess")
                                           : QStringLiteral("invoiceAction_CopyEmailError"),
                                      {{QStringLiteral("email"), *email}});
        showToast(text, {guard, std::nullopt, sent ? ToastType::Success : ToastType::Error});
    }
    // A plain copy on a large layout leaves the preview open.
    if (guard && (email || !AdaptiveLayoutRoute::isLarge()))
        closePreview(guard);
    // Runs after failures too and even when the page is gone, so the callback must not rely on
    // that page.
    if (refresh)
        refresh();
}

// Owns its copies of the utils and the address for the whole run, as run() does for the menu
// actions.
QCoro::Task<> PreviewUtils::emailedCopy(PreviewUtils utils, QWidget *context, TransactionResponse receipt,
                                        QString address, std::function<void()> refresh)
{
    const std::optional<QString> email = address;
    co_await utils.copy(context, std::move(receipt), email, std::move(refresh));
}

// Returns as soon as the dialog is open; the copy starts when the address is confirmed. If the
// preview has closed by then, nothing is issued.
void PreviewUtils::emailCopy(QWidget *context, TransactionResponse receipt, std::function<void()> refresh)
{
    EmailDialog::Options options;
    options.screens = m_parts.screens ? m_parts.screens() : ScreenCatalogPtr();
    QPointer<QWidget> guard(context);
    // The callback outlives this call, so it holds a copy of the object and not the this pointer.
    PreviewUtils self = *this;
    options.onConfirm = [self, guard, receipt, refresh](QString address, std::optional<QString>) {
        if (!guard)
            return;
        async::startDetached(emailedCopy(self, guard, receipt, address, refresh), QStringLiteral("journal: e-mail copy"));
    };
    EmailDialog::open(context, std::move(options));
}

QCoro::Task<> PreviewUtils::save(QWidget *context, TransactionResponse receipt)
{
    QPointer<QWidget> guard(context);
    const std::optional<QString> name = receipt_options::saveFileName(receipt);
    // An "Html" receipt keeps its markup as plain text in this field, whereas other formats hold
    // Base64. Decoding the markup as Base64 would spoil it.
    const QByteArray bytes = receipt.receiptImageFormat.compare(u"Html", Qt::CaseInsensitive) == 0
        ? receipt.receiptImageBase64.toUtf8()
        : QByteArray::fromBase64(receipt.receiptImageBase64.toLatin1());
    // Without a file name or any bytes there is nothing to write, so the save dialog is not
    // opened.
    if (!name || bytes.isEmpty()) {
        co_await alertError(context, txt("saveUnknownFormat"));
        co_return;
    }
    QString failure;
    bool written = false;
    try {
        written = co_await saveDialog(bytes, *name);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!guard)
        co_return;
    // Success only once the bytes are in the file; a cancelled dialog says nothing.
    if (written) {
        showToast(txt("saveSuccess"), {guard, std::nullopt, ToastType::Success});
    } else if (!failure.isEmpty()) {
        AlertOptions options;
        options.context = guard;
        options.details = failure;
        co_await showAlertDialog(txt("saveFailed"), std::move(options));
    }
}

// The bill is filled before any screen is shown, so the view that opens finds the refund in it.
QCoro::Task<> PreviewUtils::refund(QWidget *context, TransactionResponse receipt)
{
    DataService *state = m_parts.state;
    state->clearInvoice();
    state->refundInvoice(receipt);
    // A window of 750 goes to the sales screen, one of 749 opens the bill in a panel, and closing
    // that panel clears the refund.
    if (windowWidth(context) >= kWideWindow) {
        AdaptiveLayoutRoute::pushNamed(context, QString());
        co_return;
    }
    openBillPanel(context, true);
}

QCoro::Task<> PreviewUtils::reopen(QWidget *context, TransactionResponse receipt, std::optional<InvoiceType> type,
                                   bool readOnly)
{
    QPointer<QWidget> guard(context);
    DataService *state = m_parts.state;
    state->clearInvoice();
    LoadingOverlay overlay = LoadingOverlay::of(context);
    // The overlay stays up for as long as the re-opening is awaited.
    co_await overlay.during(state->reopenInvoice(receipt, type, readOnly));
    // Comes before the guard test, so listeners hear of the new bill even if the preview has
    // closed in the meantime.
    state->notifyListeners();
    if (!guard)
        co_return;
    // Measured before navigating, which may take this widget out of its window; the guard is
    // tested again afterwards for the same reason. Unlike a refund, a narrow window gets the route
    // change and the panel, and closing the panel keeps the bill.
    const bool narrow = windowWidth(guard) < kWideWindow;
    AdaptiveLayoutRoute::pushNamed(guard, QString());
    if (narrow && guard)
        openBillPanel(guard, false);
}

// Does nothing when no panel factory was given. The sheet runs detached, so this returns while it
// is still open, and any work for its end has to go into onClose.
void PreviewUtils::openBillPanel(QWidget *context, bool clearOnClose)
{
    if (!m_parts.makeBillPanel)
        return;
    QWidget *panel = m_parts.makeBillPanel();
    MyModalOptions options;
    options.isScrollable = false;
    options.asModalOnLarge = true;
    QPointer<QWidget> guard(context);
    DataService *state = m_parts.state;
    if (clearOnClose) {
        // Drops the unfinished bill when the sheet closes and, on small layouts, the preview
        // beneath it as well. The state is captured as a plain pointer and must outlive the sheet.
        options.onClose = [state, guard] {
            state->clearInvoice();
            if (guard && !AdaptiveLayoutRoute::isLarge())
                closePreview(guard);
        };
    }
    async::startDetached(myModal(context, panel, std::move(options)), QStringLiteral("journal: bill panel"));
}

QCoro::Task<> PreviewUtils::openVerification(QWidget *context, TransactionResponse receipt)
{
    // A missing link becomes an empty text and goes through the same check as any other.
    const QString link = receipt.invoiceResponse.verificationUrl.value_or(QString()).trimmed();
    // The link comes from the journal: only the tax authority's site is opened.
    if (!verification_link::isAccepted(link, verificationHost())) {
        qCWarning(lcJournal) << "Refused to open a verification link outside the verification site";
        co_await alertError(context, txt("errorQrCodeInvalid"));
        co_return;
    }
    co_await helpNavigation(link);
}

// ---- the delivery note ----

namespace delivery_note {
namespace {

struct NoteQuery
{
    QString format;
    QString layout;
};

// Falls back to "Png" and "Slip" without preferences. Unlike journal_prefs::rendering(), it fills
// in a layout even when none was stored.
NoteQuery query(DataService *state)
{
    NoteQuery out{QStringLiteral("Png"), QStringLiteral("Slip")};
    if (Preferences *prefs = state ? state->prefs() : nullptr) {
        out.format = pref::kImageFormatPreview.value(*prefs);
        out.layout = pref::kReceiptLayoutPreview.value(*prefs);
    }
    return out;
}

// Asks the middleware to print or e-mail the note; a failure is alerted, success says nothing.
QCoro::Task<> request(QPointer<QWidget> context, DataService *state, QString number,
                      PosMwUtils::DeliveryNoteOptions options)
{
    // The preferences are read when the request starts, so a note printed or e-mailed later
    // follows a setting changed since it was shown.
    const NoteQuery q = query(state);
    QString failure;
    try {
        co_await PosMwUtils::getDeliveryNote(number, q.format, q.layout, options);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // If the page has gone, the failure has nowhere to appear and is dropped.
    if (context && !failure.isEmpty())
        co_await alertError(context, failure);
}

QCoro::Task<> sendEmail(QPointer<QWidget> context, DataService *state, QString number, QString address)
{
    PosMwUtils::DeliveryNoteOptions options;
    options.email = address;
    co_await request(context, state, number, options);
}

} // namespace

QCoro::Task<> print(QWidget *context, DataService *state, QString number)
{
    PosMwUtils::DeliveryNoteOptions options;
    options.print = true;
    co_await request(context, state, number, options);
}

void email(QWidget *context, DataService *state, QString number)
{
    EmailDialog::Options options;
    options.rememberAddress = true;
    QPointer<QWidget> guard(context);
    // The guard is not tested here: the note is sent even if the page has closed, and only a
    // failure alert depends on it.
    options.onConfirm = [guard, state, number](QString address, std::optional<QString>) {
        async::startDetached(sendEmail(guard, state, number, address), QStringLiteral("journal: e-mail delivery note"));
    };
    EmailDialog::open(context, std::move(options));
}

} // namespace delivery_note

// Fetches the note once, then picks the view by format: a PDF or HTML page is pushed as a route,
// and anything else is shown as an image on a sheet. Printing and e-mailing ask the middleware
// again and do not reuse the fetched bytes.
QCoro::Task<> PreviewUtils::showDispatch(QWidget *context, TransactionResponse receipt)
{
    QPointer<QWidget> guard(context);
    DataService *state = m_parts.state;
    const QString number = receipt.invoiceResponse.invoiceNumber.value_or(QString());
    const QString format = state && state->prefs() ? pref::kImageFormatPreview.value(*state->prefs()) : QStringLiteral("Png");
    const QString layout = state && state->prefs() ? pref::kReceiptLayoutPreview.value(*state->prefs()) : QStringLiteral("Slip");
    QByteArray bytes;
    QString failure;
    try {
        LoadingOverlay overlay = LoadingOverlay::of(context);
        bytes = co_await overlay.during(PosMwUtils::getDeliveryNote(number, format, layout));
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!guard)
        co_return;
    if (!failure.isEmpty()) {
        co_await alertError(guard, failure);
        co_return;
    }
    DocumentViewOptions options;
    options.title = l10n::tr(QStringLiteral("dispatchTitle"), {{QStringLiteral("invoiceId"), number}});
    options.options = {{QStringLiteral("print"), txt("printDispatch")}, {QStringLiteral("email"), txt("emailDispatch")}};
    // The viewer passes in its own page, so alerts and the e-mail dialog open over the note and
    // not over the preview behind it.
    options.onOptionSelected = [state, number](const QString &key, QWidget *page) {
        if (key == u"print")
            async::startDetached(delivery_note::print(page, state, number), QStringLiteral("journal: print delivery note"));
        else if (key == u"email")
            delivery_note::email(page, state, number);
    };
    // Stays null for formats other than PDF and HTML, and that is what leads to the image sheet
    // below. The comparison ignores case, so "Pdf" and "pdf" both match.
    QWidget *page = nullptr;
    if (format.compare(u"pdf", Qt::CaseInsensitive) == 0)
        page = new PdfViewPage(bytes, std::move(options));
    else if (format.compare(u"html", Qt::CaseInsensitive) == 0)
        page = new HtmlViewPage(QString::fromUtf8(bytes), std::move(options));
    if (page) {
        page->setObjectName(number + QStringLiteral("-dispatch"));
        AdaptiveLayoutRoute::push(guard, page, true);
        co_return;
    }
    // An image: a sheet with the print and e-mail buttons above it.
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("dispatchSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 0, 20, 0);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *printButton = new QToolButton(sheet);
    printButton->setObjectName(QStringLiteral("dispatchPrint"));
    printButton->setIcon(theme::icon(QStringLiteral("print"), theme::onSurface()));
    printButton->setToolTip(txt("printDispatch"));
    auto *emailButton = new QToolButton(sheet);
    emailButton->setObjectName(QStringLiteral("dispatchEmail"));
    emailButton->setIcon(theme::icon(QStringLiteral("email"), theme::onSurface()));
    emailButton->setToolTip(txt("emailDispatch"));
    row->addWidget(printButton);
    row->addWidget(emailButton);
    column->addLayout(row);
    auto *image = new QLabel(sheet);
    image->setObjectName(QStringLiteral("dispatchImage"));
    image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QImage decoded;
    // The image type is recognised from the bytes. If they cannot be decoded, the image stays null
    // and the label shows nothing, while the buttons still work.
    decoded.loadFromData(bytes);
    image->setPixmap(QPixmap::fromImage(decoded));
    // Only the image scrolls, which keeps the buttons above it in view; the sheet's own scrolling
    // is switched off below to match.
    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(image);
    column->addWidget(scroll, 1);
    // With the sheet as context object the connection ends when the sheet is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(printButton, &QToolButton::clicked, sheet, [sheet, state, number] {
        async::startDetached(delivery_note::print(sheet, state, number), QStringLiteral("journal: print delivery note"));
    });
    QObject::connect(emailButton, &QToolButton::clicked, sheet,
                     [sheet, state, number] { delivery_note::email(sheet, state, number); });
    MyModalOptions modal;
    modal.isScrollable = false;
    modal.backgroundColor = QColor(Qt::white);
    async::startDetached(myModal(guard, sheet, std::move(modal)), QStringLiteral("journal: delivery note"));
}
