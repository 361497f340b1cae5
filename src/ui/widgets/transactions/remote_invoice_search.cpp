/*
 * Finds a receipt of another register by its number and opens its preview. The number is typed, or
 * comes from a scanned verification code, which the middleware resolves to a number that is put
 * into the field; the cashier still starts the search with the button. find() then validates,
 * fetches through ReceiptPreview and hands the result to its show(). Both the search and the scan
 * lookup switch the form through setLoading(). The tax number in the text and the camera check
 * load in the background after construction.
 */
#include "ui/widgets/transactions/remote_invoice_search.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_backup.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/journal_rules.h"
#include "core/rules/verification_link.h"
#include "core/services/data_service.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/settings_field.h"
#include "ui/widgets/transactions/preview_utils.h"
#include "ui/widgets/transactions/receipt_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString txt(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

QCoro::Task<> alertOf(QWidget *context, QString message, std::optional<QString> details = std::nullopt)
{
    co_await journalAlert(context, std::move(message), std::move(details));
}

} // namespace

RemoteInvoiceSearch::RemoteInvoiceSearch(JournalParts parts, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("remoteInvoiceSearch"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    auto *title = new QLabel(txt("remoteSearchTitle"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    column->addSpacing(10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("remoteSearchText"));
    m_text->setWordWrap(true);
    // Shown with an empty number at first, so the text is there at once; loadTin() sets it again
    // when the certificate has answered.
    m_text->setText(l10n::tr(QStringLiteral("remoteSearchText"), {{QStringLiteral("pib"), QString()}}));
    column->addWidget(m_text);
    column->addSpacing(10);

    auto *row = new QHBoxLayout;
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("remoteNumber"));
    SettingsField::Options field;
    field.label = txt("pfrInvoiceNumber");
    field.prefixIcon = QStringLiteral("receipt");
    // No value means the input is valid; otherwise the returned text is the error to show.
    field.validator = [](const QString &text) -> std::optional<QString> {
        if (journal::isRemoteReceiptNumber(text))
            return std::nullopt;
        return l10n::tr(QStringLiteral("errorPfrNumberFormat"));
    };
    m_numberField = new SettingsField(m_number, field, this);
    m_numberField->setObjectName(QStringLiteral("remoteNumberField"));
    row->addWidget(m_numberField, 1);
    m_scan = new QToolButton(this);
    m_scan->setObjectName(QStringLiteral("remoteScan"));
    m_scan->setIcon(theme::icon(QStringLiteral("qr_code"), theme::onSurface()));
    m_scan->setMinimumSize(44, 44);
    // Stays hidden until checkCamera() has found a camera, so a device without one never offers
    // scanning.
    m_scan->hide();
    connect(m_scan, &QToolButton::clicked, this, &RemoteInvoiceSearch::showScanner);
    row->addWidget(m_scan);
    column->addLayout(row);

    m_busy = new CircularProgress(32, this);
    m_busy->setObjectName(QStringLiteral("remoteBusy"));
    m_busy->hide();
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    ActionButtons::Options buttons;
    buttons.confirmText = txt("find");
    buttons.onConfirm = [this] { async::startDetached(find(), QStringLiteral("remote receipt search")); };
    buttons.cancelText = txt("remoteSearchCancel");
    buttons.onCancel = [this] { closeJournalPage(this); };
    m_buttons = new ActionButtons(buttons, this);
    column->addWidget(m_buttons);
    column->addStretch();

    // Started last because both tasks write to widgets created above.
    async::startDetached(loadTin(), QStringLiteral("certificate TIN"));
    async::startDetached(checkCamera(), QStringLiteral("camera"));
}

QString RemoteInvoiceSearch::shownTin(const QString &certificateTin)
{
    const QString tin = certificateTin.trimmed();
    // Drops two characters when the first is not a digit: "RS123456789" becomes "123456789", while
    // "123456789" stays whole. A text of two characters or fewer is kept as it is, so "RS" is not
    // cut to nothing.
    if (tin.size() > 2 && !(tin.at(0) >= u'0' && tin.at(0) <= u'9'))
        return tin.mid(2); // a country prefix such as "RS"
    return tin;
}

QCoro::Task<> RemoteInvoiceSearch::loadTin()
{
    QPointer<RemoteInvoiceSearch> self(this);
    QString tin;
    try {
        const PosMwUtils::OrError<Json> reply = co_await PosMwUtils::getCertificate();
        // The reply holds either an error or the certificate's data; an error leaves the number
        // empty just as an exception does.
        if (const Json *map = std::get_if<Json>(&reply); map && map->is_object() && map->contains("tin")) {
            const Json &value = (*map)["tin"];
            // The value may come as a JSON string or as a number; dump() turns a number into its
            // digits, whereas on a string it would add quotation marks.
            tin = shownTin(value.is_string() ? QString::fromStdString(value.get<std::string>())
                                             : QString::fromStdString(value.dump()));
        }
    } catch (const std::exception &) {
        tin.clear();
    }
    if (!self)
        co_return;
    m_tin = tin;
    m_text->setText(l10n::tr(QStringLiteral("remoteSearchText"), {{QStringLiteral("pib"), m_tin}}));
    // Emitted after a failed load too, so it means the attempt is over and not that a number is
    // known.
    Q_EMIT tinLoaded();
}

QCoro::Task<> RemoteInvoiceSearch::checkCamera()
{
    QPointer<RemoteInvoiceSearch> self(this);
    bool camera = false;
    // Without a state there is nothing to ask, and the scan button stays hidden.
    if (m_parts.state)
        camera = co_await m_parts.state->hasCamera();
    if (self)
        m_scan->setVisible(camera);
}

// Swaps the buttons for the spinner and blocks the scan button, so neither a search nor a scan can
// be started from the form while a request runs. Each call with true needs one with false on every
// path where the widget survives.
void RemoteInvoiceSearch::setLoading(bool loading)
{
    m_loading = loading;
    m_scan->setEnabled(!loading);
    m_busy->setVisible(loading);
    m_buttons->setVisible(!loading);
    Q_EMIT loadingChanged(loading);
}

QCoro::Task<> RemoteInvoiceSearch::find()
{
    // Refuses a second search while a request is running, even if find() is reached by something
    // other than the hidden button.
    if (m_loading)
        co_return;
    if (!m_numberField->validate())
        co_return; // the field says why; nothing is sent
    QPointer<RemoteInvoiceSearch> self(this);
    // Number and rendering are taken before the wait, so the preview opens with exactly what was
    // searched for, whatever is edited meanwhile.
    const QString number = m_number->text().trimmed();
    const journal_prefs::Rendering rendering = journal_prefs::rendering(m_parts.state);
    setLoading(true);
    std::optional<TransactionResponse> receipt;
    QString failure;
    try {
        // The true marks the receipt as another register's, which sends fetch() to the remote
        // search.
        const ReceiptPreview::Source source{number, true};
        receipt = co_await ReceiptPreview::fetch(source, rendering);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Ended before any alert is awaited, so the form is usable again and not left loading until
    // the alert is closed.
    setLoading(false);
    if (!failure.isEmpty()) {
        co_await alertOf(self, txt("errorRemoteSearch"), failure);
        co_return;
    }
    // No error and no receipt: the search itself worked but knows no such number, hence the
    // different message.
    if (!receipt) {
        co_await alertOf(self, txt("invoiceNotFound"));
        co_return;
    }
    // Window and parts are fetched first because closing the page below may destroy this widget.
    // The window is held in a QPointer, as it might go along with the page.
    QPointer<QWidget> target = window();
    JournalParts parts = m_parts;
    // Only the small layout closes the search before the preview opens; in the large one it stays.
    if (!AdaptiveLayoutRoute::isLarge())
        closeJournalPage(this);
    if (target)
        ReceiptPreview::show(target, parts, {number, true}, std::move(*receipt), rendering);
}

void RemoteInvoiceSearch::showScanner()
{
    BarcodeScannerPage::Options options;
    QPointer<RemoteInvoiceSearch> self(this);
    // The scan arrives later through a callback, when this form may already be gone, hence the
    // guarded pointer instead of this.
    options.onScan = [self](QString code) {
        if (self)
            async::startDetached(self->processScannedCode(code), QStringLiteral("scanned verification code"));
    };
    BarcodeScannerPage::open(this, std::move(options));
}

QCoro::Task<> RemoteInvoiceSearch::processScannedCode(QString text)
{
    QPointer<RemoteInvoiceSearch> self(this);
    const QString link = text.trimmed();
    // Only the verification site's own links are sent on.
    if (!verification_link::isAccepted(link, PreviewUtils::verificationHost())) {
        co_await alertOf(self, txt("errorQrCodeInvalid"));
        co_return;
    }
    setLoading(true);
    QString failure;
    QString number;
    try {
        const Json reply = co_await PosMwUtils::getRemoteInvoiceVerification(link);
        const auto it = reply.find("invoiceNumber");
        // A missing number, or one that is not a string, leaves number empty without an error, and
        // the field is then emptied below.
        if (it != reply.end() && it->is_string())
            number = QString::fromStdString(it->get<std::string>());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    setLoading(false);
    if (!failure.isEmpty()) {
        co_await alertOf(self, txt("errorVerificationPage"), failure);
        co_return;
    }
    // Replaces whatever was typed; the number goes through the field's validation once find() is
    // called.
    m_number->setText(number);
}
