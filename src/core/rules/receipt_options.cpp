/*
 * Builds a receipt preview's menu and the file name for its saved image. previewOptions tests each
 * entry against the receipt and the register, then passes it to a local helper that asks
 * requiredRight and the context's hasRight before appending it. The order of the offer calls is
 * therefore the menu order.
 */
#include "core/rules/receipt_options.h"

#include "core/models/invoice/fiscal_enums.h"

namespace receipt_options {
namespace {

// A key that needs no right passes even when hasRight is unset; a key that needs one is refused
// then.
bool allowed(const Context &context, const QString &key)
{
    const std::optional<QString> right = requiredRight(key);
    return !right || (context.hasRight && context.hasRight(*right));
}

} // namespace

QList<PreviewOption> previewOptions(const TransactionResponse &receipt, const Context &context)
{
    const Invoice &request = receipt.invoiceRequest;
    const bool sale = request.transactionType == TransactionType::Sale;
    const InvoiceType type = request.invoiceType;
    QList<PreviewOption> out;
    const auto offer = [&](const char *key, const char *label) {
        const QString k = QString::fromLatin1(key);
        if (allowed(context, k))
            out.append({k, QString::fromLatin1(label)});
    };
    offer("copy", "copyTrans");
    offer("copyEmail", "CopyToMail");
    if (!context.remote)
        offer("dispatch", "Dispatch");
    offer("save", "save");
    if (request.transactionType != TransactionType::Refund && type != InvoiceType::Copy
        && context.refundAllowed)
        offer("refund", "Refund");
    offer("duplicate", "duplicate");
    if (sale && type == InvoiceType::Proforma) {
        offer("createAdvance", "createAdvance");
        offer("createFinal", "createFinal");
    } else if (sale && type == InvoiceType::Advance && receipt.advancePaidTotalAmount) {
        // A missing remainder counts as 0. With 50 left both entries are offered, with 0 only
        // createFinal, and with -5 neither; without a paid total this branch is not entered.
        const double remaining = receipt.advanceRemainingAmount.value_or(0);
        if (remaining > 0)
            offer("createAdvance", "createNextAdvance");
        if (remaining >= 0)
            offer("createFinal", "createFinal");
    }
    const QString link = receipt.invoiceResponse.verificationUrl.value_or(QString());
    if (!link.isEmpty())
        offer("pursLinkLabel", "pursLinkLabel");
    return out;
}

// Keys not listed here count as needing no right, so a new action that needs one must be added
// here too.
std::optional<QString> requiredRight(const QString &key)
{
    if (key == u"copy" || key == u"copyEmail")
        return QStringLiteral("Copy");
    if (key == u"refund")
        return QStringLiteral("Refund");
    if (key == u"createAdvance")
        return QStringLiteral("Advance");
    if (key == u"createFinal")
        return QStringLiteral("Normal");
    if (key == u"duplicate")
        return QStringLiteral("invoiceCreate");
    return std::nullopt;
}

std::optional<QString> saveFileName(const TransactionResponse &receipt)
{
    // Lower-cased before the test, so "PNG" for invoice 17 gives "invoice-17.png". A receipt
    // without a number gives "invoice-.png".
    const QString extension = receipt.receiptImageFormat.toLower();
    if (extension != u"png" && extension != u"pdf" && extension != u"html")
        return std::nullopt;
    return QStringLiteral("invoice-") + receipt.invoiceResponse.invoiceNumber.value_or(QString())
        + u'.' + extension;
}

} // namespace receipt_options
