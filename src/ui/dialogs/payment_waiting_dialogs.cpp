/*
 * Keeps a dialog on screen while a card or instant payment runs and lets the cashier ask to stop
 * it. A factory call opens the waiting dialog at once; its one button leads to a yes/no question,
 * where "no" starts a one-shot timer that brings the waiting dialog back and "yes" emits
 * cancelConfirmed and sends the cancel request. m_dialog tracks whichever of the two is open. The
 * owner ends the cycle with finish(), after which neither the timer nor a late button press opens
 * another dialog. The choice of the IPS method is a separate coroutine that shares no state with
 * this cycle.
 */
#include "ui/dialogs/payment_waiting_dialogs.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "core/middleware/pos_mw_gateway.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/circular_progress.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

namespace {

// The QR code of a gateway reply is a small PNG; anything far larger is not one.
constexpr qsizetype kMaxQrBase64 = 2 * 1024 * 1024;
// Sizes both the label and the scaled image, so the code fits its label without being cut.
constexpr int kQrSide = 150;
constexpr int kConfirmButtonWidth = 100;

QString trKey(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// An image that cannot be loaded leaves an empty label of the same height, so the rest of the
// dialog keeps its place.
QLabel *imageLabel(const QString &path, int height, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const QPixmap image(path);
    if (!image.isNull())
        label->setPixmap(image.scaledToHeight(height, Qt::SmoothTransformation));
    label->setFixedHeight(height);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A spinner with the given space around it.
QWidget *spinner(int space, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(space, space, space, space);
    layout->addWidget(new CircularProgress(44, box), 0, Qt::AlignCenter);
    return box;
}

// The layout must stay a QVBoxLayout: callers get it back through layout() and cast it to that
// type to add spacing.
QWidget *column(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return box;
}

// Gives a null pixmap when there is no code, it is too long or it is not an image; the label in
// showWaiting() then stays blank at its fixed size.
QPixmap qrCodeOf(const IpsGatewayResult &reply)
{
    // The length is checked before any conversion, so an oversized string costs no decoding. The
    // limit counts base64 characters: 2,097,152 of them decode to at most 1,572,864 bytes.
    if (!reply.ipsQrCodeBase64 || reply.ipsQrCodeBase64->size() > kMaxQrBase64)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(reply.ipsQrCodeBase64->toLatin1());
    if (!decoded)
        return {};
    QImage image;
    if (!image.loadFromData(*decoded))
        return {};
    // Fast transformation keeps the edges of the modules hard; smoothing would blur them into grey
    // and make the code harder to scan.
    return QPixmap::fromImage(image.scaled(kQrSide, kQrSide, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// Asks on the context's window; the dialog is not dismissible and Escape does nothing.
void openUnclosable(QWidget *context, YesNoDialog *dialog, const char *what)
{
    dialog->setUserClosable(false);
    // Not awaited: the caller goes on while the dialog is open, and the answer arrives through the
    // callbacks in its options.
    async::startDetached(kit::openDialog(context, dialog), QString::fromLatin1(what));
}

} // namespace

namespace payment_waiting {

QString amountText(const IpsGatewayResult &reply)
{
    // The amount can be missing on two levels, the transaction or its amount, and both give "-
    // RSD". Presence is tested, not the value, so an amount of 0 is still formatted as a price.
    const std::optional<double> amount
        = reply.transactionPublic ? reply.transactionPublic->amount : std::nullopt;
    const QString shown = amount ? getDoubleInPriceFormat(*amount) : QStringLiteral("-");
    return shown + QStringLiteral(" RSD");
}

QCoro::Task<IpsMethod> chooseIpsMethod(QWidget *context)
{
    // Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), or the three outcomes
    // could not be told apart below.
    constexpr int kPokazi = 2;
    auto *header = column(nullptr);
    header->layout()->addWidget(imageLabel(QStringLiteral(":/assets/images/ips-1.png"), 60, header));
    static_cast<QVBoxLayout *>(header->layout())->addSpacing(20);

    // The extra button's action is written before the dialog exists, so it captures a shared
    // holder that is filled after construction. The QPointer inside turns the action into a no-op
    // once the dialog is gone.
    auto holder = std::make_shared<QPointer<YesNoDialog>>();
    YesNoDialog::Options options;
    options.header = header;
    options.text = trKey("ipsSelectPaymentMethod");
    options.textAlign = Qt::AlignCenter;
    options.confirmText = trKey("ipsSkeniraj");
    options.confirmIcon = QStringLiteral("qr_code_scanner");
    options.extraActions.append({trKey("ipsPokazi"), QStringLiteral("smartphone"), [holder] {
                                     if (*holder)
                                         (*holder)->done(kPokazi);
                                 }});
    options.cancelText = trKey("cancel");
    auto *dialog = new YesNoDialog(std::move(options));
    *holder = dialog;
    dialog->setObjectName(QStringLiteral("ipsMethodDialog"));
    // Relies on YesNoDialog having created a label of this name by the end of its constructor.
    dialog->findChild<QLabel *>(QStringLiteral("yesNoText"))->setFont(kit::font(dialog, 22));
    dialog->setUserClosable(false);
    const int result = co_await kit::openDialog(context, dialog);
    if (result == QDialog::Accepted)
        co_return IpsMethod::Skeniraj;
    if (result == kPokazi)
        co_return IpsMethod::Pokazi;
    // Every other result code counts as a cancelled choice.
    co_return IpsMethod::Cancelled;
}

} // namespace payment_waiting

// The context is also the QObject parent, so this object is deleted with it. Nothing is shown yet;
// the factories call showWaiting() after construction.
PaymentWaiting::PaymentWaiting(QWidget *context, Kind kind, IpsGatewayResult reply, bool pokazi)
    : QObject(context), m_context(context), m_kind(kind), m_reply(std::move(reply)), m_pokazi(pokazi)
{
    m_reopen.setSingleShot(true);
    m_reopen.setInterval(payment_waiting::kReopenDelayMs);
    connect(&m_reopen, &QTimer::timeout, this, [this] {
        if (!m_finished && m_context)
            showWaiting();
    });
}

// Covers the case where the context deletes this object without finish(): its dialog must not stay
// behind.
PaymentWaiting::~PaymentWaiting()
{
    closeOpen();
}

PaymentWaiting *PaymentWaiting::openCard(QWidget *context)
{
    auto *waiting = new PaymentWaiting(context, Kind::Card, {}, false);
    waiting->showWaiting();
    return waiting;
}

PaymentWaiting *PaymentWaiting::openIps(QWidget *context, IpsGatewayResult reply, bool pokazi)
{
    auto *waiting = new PaymentWaiting(context, Kind::Ips, std::move(reply), pokazi);
    waiting->showWaiting();
    return waiting;
}

// m_finished is set before closeOpen(), so an onCancel run by the closing would not start the
// timer again. Deletion waits for the event loop, which lets a slot of this object's own signal
// call finish().
void PaymentWaiting::finish()
{
    m_finished = true;
    m_reopen.stop();
    closeOpen();
    deleteLater();
}

void PaymentWaiting::showWaiting()
{
    // The callbacks belong to the dialog and may run after this object is gone, hence the guarded
    // pointer instead of a plain this.
    const QPointer<PaymentWaiting> self(this);
    YesNoDialog::Options options;
    options.hideCancel = true;
    // The one button stops the payment: it carries the cancel mark, not a check mark.
    options.confirmIcon = QStringLiteral("close");
    options.onConfirm = [self] {
        if (self)
            self->askCancel();
    };
    const char *name = nullptr;
    if (m_kind == Kind::Card) {
        options.header = spinner(20, nullptr);
        options.text = trKey("cardLoader");
        options.confirmText = trKey("cardLoaderCancel");
        name = "cardWaitingDialog";
    } else {
        auto *header = column(nullptr);
        const QString image = m_pokazi ? QStringLiteral(":/assets/images/ips-pokazi-1.png")
                                       : QStringLiteral(":/assets/images/ips-scan-1.png");
        header->layout()->addWidget(imageLabel(image, 40, header));
        header->layout()->addWidget(spinner(10, header));
        options.header = header;
        options.text = trKey(m_pokazi ? "ipsLoaderIpsPokazi" : "ipsLoader");
        options.textAlign = Qt::AlignCenter;

        auto *content = column(nullptr);
        auto *layout = static_cast<QVBoxLayout *>(content->layout());
        // The header already holds a spinner for both methods; here the QR code gives way to a
        // second one, as there is nothing for the buyer to scan.
        if (m_pokazi) {
            layout->addWidget(spinner(0, content));
        } else {
            auto *qr = new QLabel(content);
            qr->setObjectName(QStringLiteral("ipsQrCode"));
            qr->setFixedSize(kQrSide, kQrSide);
            qr->setAlignment(Qt::AlignCenter);
            qr->setPixmap(qrCodeOf(m_reply));
            layout->addWidget(qr, 0, Qt::AlignCenter);
        }
        layout->addSpacing(10);
        auto *amount = new QLabel(payment_waiting::amountText(m_reply), content);
        amount->setObjectName(QStringLiteral("ipsAmount"));
        amount->setAlignment(Qt::AlignCenter);
        amount->setFont(kit::font(amount, 28, QFont::Bold));
        QPalette palette = amount->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        amount->setPalette(palette);
        layout->addWidget(amount);
        options.content = content;
        options.confirmText = trKey("ipsLoaderCancel");
        name = "ipsWaitingDialog";
    }
    auto *dialog = new YesNoDialog(std::move(options));
    dialog->setObjectName(QLatin1String(name));
    if (m_kind == Kind::Ips)
        dialog->findChild<QLabel *>(QStringLiteral("yesNoText"))->setFont(kit::font(dialog, 22));
    show(dialog, name);
}

void PaymentWaiting::askCancel()
{
    // The waiting dialog's own button led here, so it is only forgotten, not closed; closeOpen()
    // must act on the question from now on.
    m_dialog = nullptr;
    if (m_finished || !m_context)
        return;
    const QPointer<PaymentWaiting> self(this);
    YesNoDialog::Options options;
    options.text = trKey(m_kind == Kind::Card ? "cardCancelConfirm" : "ipsCancelConfirm");
    options.confirmText = trKey("yes");
    options.cancelText = trKey("no");
    options.buttonWidth = kConfirmButtonWidth;
    options.onConfirm = [self] {
        if (self)
            self->confirmCancel();
    };
    // During the pause no dialog is tracked, so openDialog() is null while isReopenPending() is
    // true. A refusal that comes after finish() starts nothing.
    options.onCancel = [self] {
        if (self && !self->m_finished) {
            self->m_dialog = nullptr;
            self->m_reopen.start();
        }
    };
    auto *dialog = new YesNoDialog(std::move(options));
    const char *name = m_kind == Kind::Card ? "cardCancelConfirmDialog" : "ipsCancelConfirmDialog";
    dialog->setObjectName(QLatin1String(name));
    show(dialog, name);
}

// m_cancelled is set before the signal, so slots already see isCancelled() as true. No waiting
// dialog comes back after this; the object stays until finish() or the end of its context. Members
// are read after the signal, so a slot must not delete this object directly.
void PaymentWaiting::confirmCancel()
{
    m_dialog = nullptr;
    m_cancelled = true;
    Q_EMIT cancelConfirmed();
    if (m_kind == Kind::Card) {
        async::startDetached(PosMwUtils::cancelInvoice(), QStringLiteral("card terminal cancel"));
        return;
    }
    const QString id = m_reply.transactionPublic ? m_reply.transactionPublic->id.value_or(QString())
                                                 : QString();
    async::startDetached(PosMwUtils::ipsGatewayCancel(id), QStringLiteral("instant payment cancel"));
}

// The dialog must be a YesNoDialog, because the cast below is unchecked.
void PaymentWaiting::show(QDialog *dialog, const char *what)
{
    m_dialog = dialog;
    openUnclosable(m_context, static_cast<YesNoDialog *>(dialog), what);
}

void PaymentWaiting::closeOpen()
{
    if (QDialog *dialog = m_dialog) {
        // Cleared before done(), so code that runs during the closing finds no open dialog and a
        // nested call does nothing.
        m_dialog = nullptr;
        dialog->done(QDialog::Rejected);
    }
}
