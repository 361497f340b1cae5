/*
 * Turns typed text into a middleware request for one receipt and turns a failed request into a
 * plain result. lookUp trims the text, lets isReceiptNumber decide whether anything is sent, then
 * awaits the transaction; a std::exception from that ends in the log and in notFound.
 */
#include "core/middleware/receipt_lookup.h"

#include "core/middleware/pos_mw_utils.h"

#include <QLoggingCategory>

#include <exception>

namespace receipt_lookup {

bool isReceiptNumber(const QString &text)
{
    const QStringList parts = text.split(u'-');
    // split keeps empty parts, so "A-B-" still counts as three and is turned down by the empty
    // check below, while "A-B-1-2" gives four and fails here.
    if (parts.size() != 3)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part)
            if (!c.isLetterOrNumber())
                return false;
    }
    return true;
}

// The text comes by value, so the coroutine owns it across the await even when the caller's string
// is gone.
QCoro::Task<Result> lookUp(QString typed, bool advanced)
{
    const QString number = typed.trimmed();
    if (!isReceiptNumber(number))
        co_return Result{End::refused, std::nullopt};
    PosMwUtils::TransactionQuery query;
    query.advanced = advanced;
    try {
        TransactionResponse entry = co_await PosMwUtils::getTransaction(number, query);
        co_return Result{End::found, std::move(entry)};
    } catch (const std::exception &error) {
        qInfo("receipt look-up of %s failed: %s", qUtf8Printable(number), error.what());
    }
    co_return Result{End::notFound, std::nullopt};
}

QCoro::Task<std::optional<TransactionResponse>> lastReceipt()
{
    std::optional<TransactionResponse> last;
    try {
        last = co_await PosMwUtils::getLastTransaction();
    } catch (const std::exception &) {
        // An unreadable reply is no receipt: the prefix falls back to the status.
    }
    co_return last;
}

} // namespace receipt_lookup
