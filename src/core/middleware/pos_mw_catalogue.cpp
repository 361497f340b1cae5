// Articles, images, categories, tiles, clients and companies.
#include "core/middleware/pos_mw_catalogue.h"

namespace PosMwUtils {

namespace {

// T: throws on a failure status, else the reply itself.
const HttpResponse &successful(const HttpResponse &response)
{
    if (!isSuccess(response))
        throwError(response);
    // The reference is to the caller's own response, not to a copy. The callers hold it in a local
    // variable, which outlives the parsing done on it.
    return response;
}

// For calls whose reply body is of no interest. The awaited response can be passed in directly,
// since a temporary lives until the end of the full expression.
void requireSuccess(const HttpResponse &response)
{
    if (!isSuccess(response))
        throwError(response);
}

// Does not look at the status: callers either wrap the response in successful() or test isSuccess
// first. Otherwise an error body would be parsed as a list of records.
template<typename T>
QList<T> listOf(const HttpResponse &response)
{
    return readReply(response, [&] { return rec::listValue<T>(decode(response), "list"); });
}

// The counterpart of listOf for a reply holding one record, with the same precondition that the
// status has already been accepted.
template<typename T>
T recordOf(const HttpResponse &response)
{
    return readReply(response, [&] { return rec::objectValue<T>(decode(response), "record"); });
}

// The reply of a fetch-all: {"count": n}; anything else fails.
qint64 countOf(const HttpResponse &response)
{
    return readReply(response, [&] {
        const Json json = decode(response);
        // Refuses a list or a bare number before the key is looked up, so a plain 5 is not taken
        // for a count of 5.
        rec::requireObject(json, "fetch reply");
        return rec::integer(json, "count");
    });
}

// For "clients/fetch-all-from-server" with sync set, the result ends in "?sync=true"; without it
// the path is returned unchanged. The path passed in must not have a query yet, because a "?" is
// added here.
QString fetchPath(const QString &path, bool sync)
{
    return sync ? path + QStringLiteral("?sync=true") : path;
}

// Callers pass the uuid through refusedPathValues before they use this path. The image calls
// append "/image" to the result, so it must stay free of a query.
QString articlePath(const QString &uuid)
{
    return QStringLiteral("articles/") + pathSegment(uuid);
}

} // namespace

// ---- articles ----

QCoro::Task<QList<Article>> searchArticles(SearchRequest request)
{
    const HttpResponse response =
        co_await HttpUtils::postFromApi(url(QStringLiteral("articles/search")), request.toJson());
    // The status is judged while the argument is evaluated, so a failed search throws before any
    // parsing starts.
    co_return listOf<Article>(successful(response));
}

QCoro::Task<std::optional<Article>> getArticleByUuid(QString uuid)
{
    // A refused uuid ends the call before a request is sent. The caller gets the same nullopt as
    // for a failed look-up and cannot tell the two apart.
    if (refusedPathValues({uuid}))
        co_return std::nullopt;
    const HttpResponse response = co_await HttpUtils::getFromApi(url(articlePath(uuid)));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return recordOf<Article>(response);
}

QCoro::Task<QString> getNextArticleId()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("articles/nextId")));
    // The text is not decoded or trimmed. An empty string stands for failure, so callers have to
    // test for it before using the value as an id.
    co_return isSuccess(response) ? response.text() : QString();
}

QCoro::Task<Article> addArticle(Article article, bool update, QStringList items)
{
    // Only an update puts the uuid into the path, so only then is it checked. A new article is
    // posted to the plain "articles" path, whatever its uuid holds.
    if (const auto refused = update ? refusedPathValues({article.uuid}) : std::nullopt)
        throwError(*refused);
    const QString path = update ? articlePath(article.uuid) : QStringLiteral("articles");
    // The body carries the article's whole JSON in both cases; the names in items travel in the
    // URL and do not shorten it.
    const HttpResponse response =
        co_await HttpUtils::postFromApi(url(path + propertiesQuery(items)), article.toJson());
    co_return recordOf<Article>(successful(response));
}

QCoro::Task<> deleteArticle(QString uuid)
{
    if (const auto refused = refusedPathValues({uuid}))
        throwError(*refused);
    requireSuccess(co_await HttpUtils::deleteFromApi(url(articlePath(uuid))));
}

QCoro::Task<std::optional<QByteArray>> getArticleImage(QString uuid)
{
    if (refusedPathValues({uuid}))
        co_return std::nullopt;
    const HttpResponse response =
        co_await HttpUtils::getFromApi(url(articlePath(uuid) + QStringLiteral("/image")), true);
    // 204: the article has no image.
    if (!isSuccess(response) || response.status == 204)
        co_return std::nullopt;
    // The reply data is a variant, and std::get throws when it holds another type, so isBytes is
    // asked first. A reply that arrived as text is turned into UTF-8 bytes instead of being
    // dropped.
    co_return response.isBytes() ? std::get<QByteArray>(response.data) : response.text().toUtf8();
}

// The result is true or an exception, never false, so callers must catch errors rather than test
// the value.
QCoro::Task<bool> uploadArticleImage(QString uuid, QByteArray image)
{
    if (const auto refused = refusedPathValues({uuid}))
        throwError(*refused);
    Json body = Json::object();
    // JSON has no type for raw bytes, so the image travels as Base64. That makes it about a third
    // longer: 300 bytes become 400 characters.
    body["imageBase64"] = image.toBase64().toStdString();
    requireSuccess(co_await HttpUtils::postFromApi(url(articlePath(uuid) + QStringLiteral("/image")),
                                                   std::move(body)));
    co_return true;
}

QCoro::Task<bool> deleteArticleImage(QString uuid)
{
    if (const auto refused = refusedPathValues({uuid}))
        throwError(*refused);
    requireSuccess(
        co_await HttpUtils::deleteFromApi(url(articlePath(uuid) + QStringLiteral("/image"))));
    co_return true;
}

QCoro::Task<qint64> fetchAllArticles(bool sync)
{
    // The POST has no body, since the choice between a full and a partial fetch is made by the
    // query alone.
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(fetchPath(QStringLiteral("articles/fetch-all-from-server"), sync)), std::nullopt);
    co_return countOf(successful(response));
}

QCoro::Task<> sendAllToServer()
{
    requireSuccess(co_await HttpUtils::postFromApi(url(QStringLiteral("articles/send-all-to-server")),
                                                   std::nullopt));
}

// Addresses the collection itself rather than one article, so there is no uuid to check. Like the
// image calls, it returns true or throws.
QCoro::Task<bool> deleteAllArticles()
{
    requireSuccess(co_await HttpUtils::deleteFromApi(url(QStringLiteral("articles"))));
    co_return true;
}

// ---- categories ----

QCoro::Task<QList<Category>> getCategories()
{
    const HttpResponse response =
        co_await HttpUtils::getFromApi(url(QStringLiteral("articles/categories")));
    co_return listOf<Category>(successful(response));
}

QCoro::Task<Category> addCategory(Category category)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("articles/categories")), category.toJson());
    co_return recordOf<Category>(successful(response));
}

QCoro::Task<Category> updateCategory(Category category)
{
    // A category without a uuid is checked as empty text, the same value that would go into the
    // path below. Updating relies on the uuid of a stored category; a new one belongs in
    // addCategory.
    if (const auto refused = refusedPathValues({category.uuid.value_or(QString())}))
        throwError(*refused);
    const QString path =
        QStringLiteral("articles/categories/") + pathSegment(category.uuid.value_or(QString()));
    const HttpResponse response = co_await HttpUtils::postFromApi(url(path), category.toJson());
    co_return recordOf<Category>(successful(response));
}

QCoro::Task<bool> deleteCategory(QString uuid)
{
    // Here a refusal is reported as false, just as a failed request is, while updateCategory
    // throws in the same situation.
    if (refusedPathValues({uuid}))
        co_return false;
    const HttpResponse response = co_await HttpUtils::deleteFromApi(
        url(QStringLiteral("articles/categories/") + pathSegment(uuid)));
    co_return isSuccess(response);
}

QCoro::Task<qint64> fetchAllCategories(bool sync)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(fetchPath(QStringLiteral("articles/categories/fetch-all-from-server"), sync)),
        std::nullopt);
    co_return countOf(successful(response));
}

QCoro::Task<> sendAllCategoriesToServer()
{
    requireSuccess(co_await HttpUtils::postFromApi(
        url(QStringLiteral("articles/categories/send-all-to-server")), std::nullopt));
}

QCoro::Task<bool> deleteAllCategories()
{
    requireSuccess(co_await HttpUtils::deleteFromApi(url(QStringLiteral("articles/categories"))));
    co_return true;
}

// ---- shortcut tiles ----

QCoro::Task<QList<Shortcut>> getShortcuts(std::optional<qint64> parentId)
{
    QString path = QStringLiteral("articles/shortcuts");
    // Without a parent the parameter is left out altogether, which asks for the top grid. For
    // parent 7 the path ends in "?parentId=7".
    if (parentId)
        path += QStringLiteral("?parentId=") + queryValue(QString::number(*parentId));
    const HttpResponse response = co_await HttpUtils::getFromApi(url(path));
    // A failed request yields an empty list, so to the caller it looks the same as a grid without
    // tiles. A reply that succeeds but cannot be read is not covered by this and goes through
    // readReply.
    if (!isSuccess(response))
        co_return QList<Shortcut>{};
    co_return listOf<Shortcut>(response);
}

QCoro::Task<std::optional<Shortcut>> addShortcut(Shortcut shortcut)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("articles/shortcuts")), shortcut.toJson());
    // Failure is nullopt here, not an exception. On success the caller should go on with the
    // returned record, which is the middleware's version of the tile.
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return recordOf<Shortcut>(response);
}

QCoro::Task<std::optional<Shortcut>> updateShortcuts(Shortcut shortcut, QStringList items)
{
    // A tile that was never stored has no id; the middleware then refuses the request.
    const QString id = shortcut.id ? QString::number(*shortcut.id) : QStringLiteral("null");
    // Tile 12 is posted to "articles/shortcuts/12", followed by whatever propertiesQuery makes of
    // the items. The tile's whole JSON is sent either way.
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("articles/shortcuts/") + pathSegment(id) + propertiesQuery(items)),
        shortcut.toJson());
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return recordOf<Shortcut>(response);
}

QCoro::Task<bool> deleteShortcut(qint64 id)
{
    const HttpResponse response = co_await HttpUtils::deleteFromApi(
        url(QStringLiteral("articles/shortcuts/") + pathSegment(QString::number(id))));
    co_return isSuccess(response);
}

// ---- clients and the company register ----

QCoro::Task<QList<Client>> searchClients(SearchRequest request)
{
    const HttpResponse response =
        co_await HttpUtils::postFromApi(url(QStringLiteral("clients/search")), request.toJson());
    co_return listOf<Client>(successful(response));
}

QCoro::Task<bool> addClient(Client client, bool update)
{
    // The short-circuit keeps the check to updates: a new client may lack a uuid, because its path
    // does not contain one. On an update, a missing uuid is checked as empty text.
    if (update && refusedPathValues({client.uuid.value_or(QString())}))
        co_return false;
    const QString path = update
                             ? QStringLiteral("clients/") + pathSegment(client.uuid.value_or(QString()))
                             : QStringLiteral("clients");
    const HttpResponse response = co_await HttpUtils::postFromApi(url(path), client.toJson());
    // Only the status counts. The reply body is not read, so anything the middleware assigned to
    // the client has to be fetched with a new search.
    co_return isSuccess(response);
}

QCoro::Task<bool> deleteClient(QString uuid)
{
    if (refusedPathValues({uuid}))
        co_return false;
    const HttpResponse response =
        co_await HttpUtils::deleteFromApi(url(QStringLiteral("clients/") + pathSegment(uuid)));
    co_return isSuccess(response);
}

QCoro::Task<qint64> fetchAllClients(bool sync)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(fetchPath(QStringLiteral("clients/fetch-all-from-server"), sync)), std::nullopt);
    co_return countOf(successful(response));
}

QCoro::Task<> sendAllClientsToServer()
{
    requireSuccess(co_await HttpUtils::postFromApi(url(QStringLiteral("clients/send-all-to-server")),
                                                   std::nullopt));
}

QCoro::Task<> deleteAllClients()
{
    // There is no return value, so a failure shows only as an exception, unlike deleteClient,
    // which returns false.
    requireSuccess(co_await HttpUtils::deleteFromApi(url(QStringLiteral("clients"))));
}

// The search terms travel in a POST body. Callers can tell a failed request, which is nullopt,
// from a search without matches, which is an empty list.
QCoro::Task<std::optional<QList<CompanySearch>>> findCompany(CompanySearch query)
{
    const HttpResponse response =
        co_await HttpUtils::postFromApi(url(QStringLiteral("companies")), query.toJson());
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return listOf<CompanySearch>(response);
}

} // namespace PosMwUtils
