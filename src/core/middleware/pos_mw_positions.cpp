// Table positions, work orders and promotions.
#include "core/middleware/pos_mw_utils.h"

#include "core/middleware/time_outs.h"

namespace PosMwUtils {

namespace {

// Id 7 gives "positions/7"; a missing id gives the literal segment "positions/null", not a
// shortened path that would address the whole collection.
QString positionPath(const std::optional<qint64> &id)
{
    return QStringLiteral("positions/")
        + pathSegment(id ? QString::number(*id) : QStringLiteral("null"));
}

// Outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
QStringList invoiceOnly()
{
    return {QStringLiteral("invoice")};
}

// Throws when the body does not fit, so call it inside readReply, which attaches the reply to the
// error.
Position positionFrom(const HttpResponse &response)
{
    return Position::fromJson(rec::parseObject(response.text().toUtf8()));
}

} // namespace

QCoro::Task<QList<Position>> getPositions()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("positions")));
    // A failed request and a middleware without positions both end as an empty list, so the caller
    // cannot tell them apart here.
    if (!isSuccess(response))
        co_return QList<Position>{};
    // An unreadable success body throws instead of passing for an empty list. The lambda may
    // capture by reference because readReply runs it before returning.
    co_return readReply(response,
                        [&] { return rec::listFromText<Position>(response.text().toUtf8()); });
}

QCoro::Task<std::optional<Position>> getPosition(qint64 id)
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(positionPath(id)));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return readReply(response, [&] { return positionFrom(response); });
}

// The position is taken by value: a coroutine keeps its parameters in its frame, while a reference
// could dangle once the call is suspended.
QCoro::Task<std::optional<Position>> addPosition(Position position)
{
    const HttpResponse response
        = co_await HttpUtils::postFromApi(url(QStringLiteral("positions")), position.toJson());
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return readReply(response, [&] { return positionFrom(response); });
}

// The query names the changed fields although the body is the whole position. Id 7 with items "a"
// and "b" posts to "positions/7?properties=a,b"; without items the query is left out.
QCoro::Task<std::optional<Position>> updatePosition(Position position, QStringList items)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(positionPath(position.id) + propertiesQuery(items)), position.toJson());
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return readReply(response, [&] { return positionFrom(response); });
}

QCoro::Task<bool> deletePosition(qint64 id)
{
    const HttpResponse response = co_await HttpUtils::deleteFromApi(url(positionPath(id)));
    co_return isSuccess(response);
}

QCoro::Task<int> storePositionInvoice(qint64 id, QString invoice)
{
    // Apart from id and invoice the fields keep their defaults. The "invoice" property in the
    // query marks the one field meant to change, so the two must stay together.
    Position update;
    update.id = id;
    update.invoice = std::move(invoice);
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(positionPath(id) + propertiesQuery(invoiceOnly())), update.toJson());
    // The raw status is returned because a bool would merge 404 with the other failures.
    co_return response.status;
}

QCoro::Task<std::optional<OrderResponse>> printOrder(OrderRequest order)
{
    const HttpResponse response
        = co_await HttpUtils::postOnceFromApi(url(QStringLiteral("orders")), order.toJson());
    if (!isSuccess(response))
        co_return std::nullopt;
    // A success body that cannot be read throws, although the order request itself was answered
    // with success; null stands only for a non-success status.
    co_return readReply(response, [&] {
        return OrderResponse::fromJson(rec::parseObject(response.text().toUtf8()));
    });
}

QCoro::Task<QList<ArticlePromotion>> getPromotionsForArticle(QString articleUuid, double unitPrice)
{
    Json body = Json::object();
    body["articleUuid"] = rec::out(articleUuid);
    body["unitPrice"] = unitPrice;
    const HttpResponse response
        = co_await HttpUtils::postFromApi(url(QStringLiteral("promotions/for-article")),
                                          std::move(body), nullptr, timeouts::kMwPromotions);
    if (!isSuccess(response))
        co_return QList<ArticlePromotion>{};
    // Parsed without readReply: here an unreadable reply is logged and falls through to the empty
    // list below, where the other reads in this file would throw.
    try {
        co_return rec::listFromText<ArticlePromotion>(response.text().toUtf8());
    } catch (const std::exception &error) {
        HttpUtils::debugLog(QStringLiteral("getPromotionsForArticle: ")
                            + QString::fromUtf8(error.what()));
    }
    co_return QList<ArticlePromotion>{};
}

} // namespace PosMwUtils
