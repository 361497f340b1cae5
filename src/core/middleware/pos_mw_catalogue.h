// The catalogue endpoints of the middleware: articles and their images, categories,
// shortcut tiles, clients and the company register, and the synchronisation of each with
// the middleware's server. Conventions as in pos_mw_utils.h; default time-out everywhere.
#pragma once

#include "core/models/api_request/search_request.h"
#include "core/models/article.h"
#include "core/models/category.h"
#include "core/models/client.h"
#include "core/models/company_search.h"
#include "core/models/shortcut.h"
#include "core/middleware/pos_mw_utils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace PosMwUtils {

// ---- articles ----

// T. The matching articles in the reply's order.
QCoro::Task<QList<Article>> searchArticles(SearchRequest request);
// N.
QCoro::Task<std::optional<Article>> getArticleByUuid(QString uuid);
// N (empty text). The reply text as it came.
QCoro::Task<QString> getNextArticleId();
// T. update: POST articles/<uuid>, else POST articles; items: the changed fields only.
QCoro::Task<Article> addArticle(Article article, bool update, QStringList items = {});
// T.
QCoro::Task<> deleteArticle(QString uuid);
// The image bytes for 200..299 except 204 (no image); null for 204 and every failure.
QCoro::Task<std::optional<QByteArray>> getArticleImage(QString uuid);
// T.
QCoro::Task<bool> uploadArticleImage(QString uuid, QByteArray image);
QCoro::Task<bool> deleteArticleImage(QString uuid);
// T. sync: take over only what changed. The number of articles taken over.
QCoro::Task<qint64> fetchAllArticles(bool sync);
QCoro::Task<> sendAllToServer();
QCoro::Task<bool> deleteAllArticles();

// ---- categories ----

// T. The whole tree as a flat list.
QCoro::Task<QList<Category>> getCategories();
QCoro::Task<Category> addCategory(Category category);
QCoro::Task<Category> updateCategory(Category category);
// B.
QCoro::Task<bool> deleteCategory(QString uuid);
// T.
QCoro::Task<qint64> fetchAllCategories(bool sync);
QCoro::Task<> sendAllCategoriesToServer();
QCoro::Task<bool> deleteAllCategories();

// ---- shortcut tiles (N, delete B) ----

// The top grid, or the tiles inside the tile parentId.
QCoro::Task<QList<Shortcut>> getShortcuts(std::optional<qint64> parentId = std::nullopt);
QCoro::Task<std::optional<Shortcut>> addShortcut(Shortcut shortcut);
// Moving a tile passes {"position"}; editing writes it whole.
QCoro::Task<std::optional<Shortcut>> updateShortcuts(Shortcut shortcut, QStringList items = {});
QCoro::Task<bool> deleteShortcut(qint64 id);

// ---- clients and the company register ----

// T.
QCoro::Task<QList<Client>> searchClients(SearchRequest request);
// B. update: POST clients/<uuid>, else POST clients.
QCoro::Task<bool> addClient(Client client, bool update);
QCoro::Task<bool> deleteClient(QString uuid);
// T.
QCoro::Task<qint64> fetchAllClients(bool sync);
QCoro::Task<> sendAllClientsToServer();
QCoro::Task<> deleteAllClients();
// N: null on failure.
QCoro::Task<std::optional<QList<CompanySearch>>> findCompany(CompanySearch query);

} // namespace PosMwUtils
