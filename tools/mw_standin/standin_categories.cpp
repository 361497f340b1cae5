// Article categories: the tree by parent links, with article counts.
#include "mw_standin.h"
#include "standin_catalogue.h"
#include "standin_catalogue_routes.h"

using namespace standin_catalogue;
using namespace standin_json;

namespace {

// The counts are worked out anew on each call and put on copies, so the stored categories never
// carry them. The result keeps the order of state.categories, which updateCategory relies on when
// it picks its reply by position.
Json categoriesOut(const StandinState &state)
{
    Json out = Json::array();
    for (const Json &stored : state.categories) {
        Json category = stored;
        qint64 count = 0;
        for (const Json &article : state.articles) {
            if (article.value("categoryUuid", Json(nullptr)) == stored.value("uuid", Json(nullptr)))
                ++count;
        }
        category["articlesCount"] = count;
        out.push_back(std::move(category));
    }
    return out;
}

// The parent link of a category; nothing at the top of the tree (absent or empty).
std::optional<QString> parentOf(const Json &category)
{
    const QString parent = textAt(category, "parentUuid");
    return parent.isEmpty() ? std::nullopt : std::optional<QString>(parent);
}

// Checks a category as it would be stored; ownUuid is the category being changed.
std::optional<Json> checkCategory(const StandinState &state, const Json &candidate,
                                  const QString &ownUuid, StandinFieldErrors &errors)
{
    // categoryRecord settles the kinds of the fields first; when it gives nothing there is no
    // record to test further, so this one error is reported alone. The later checks gather their
    // errors together.
    const std::optional<Json> category = categoryRecord(candidate);
    if (!category) {
        errors.add(QStringLiteral("category"), QStringLiteral("2806"));
        return std::nullopt;
    }
    if (textAt(*category, "categoryName").trimmed().isEmpty())
        errors.add(QStringLiteral("categoryName"), QStringLiteral("2800"));
    // The position may be left out; when given, 1 is the lowest accepted.
    if (const Json *position = valueAt(*category, "position"); position && *position < 1)
        errors.add(QStringLiteral("position"), QStringLiteral("2805"));
    // The colour is tested on the candidate and not on the record, because categoryRecord has
    // already cut eight digits down to six. "FF112233" would pass as "112233" there, but is
    // refused here.
    if (!isHexColour(valueAt(candidate, "color"), 6))
        errors.add(QStringLiteral("color"), QStringLiteral("2806"));
    // The parent must exist and must not lie below the category itself.
    std::optional<QString> parent = parentOf(*category);
    // Climbs from the new parent to the top of the tree. If C lies under B and B under A, moving A
    // under C visits C, then B, then A, which equals ownUuid and is refused. A link to an unknown
    // category anywhere on the way is refused too. The step limit ends the climb when the stored
    // links already form a ring that does not contain ownUuid. For a new category ownUuid is empty
    // and matches no parent.
    for (qsizetype steps = 0; parent; ++steps) {
        const qsizetype at = indexOf(state.categories, "uuid", textJson(*parent));
        if (at < 0 || *parent == ownUuid || steps > qsizetype(state.categories.size())) {
            errors.add(QStringLiteral("parentUuid"), QStringLiteral("2805"));
            break;
        }
        parent = parentOf(state.categories[std::size_t(at)]);
    }
    if (!errors.isEmpty())
        return std::nullopt;
    return category;
}

// One past the highest position among the siblings, at least 1.
qint64 nextPosition(const StandinState &state, const QString &parentUuid)
{
    qint64 highest = 0;
    for (const Json &category : state.categories) {
        const Json *position = valueAt(category, "position");
        if (textAt(category, "parentUuid") == parentUuid && position && position->is_number_integer())
            highest = std::max(highest, position->get<qint64>());
    }
    // Gaps are not filled: siblings at 1, 2 and 5 give 6, and a parent without children gives 1.
    return highest + 1;
}

StandinReply listCategories(StandinState &state, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(categoriesOut(state));
}

StandinReply createCategory(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("A category must be a JSON object"));
    StandinFieldErrors errors;
    std::optional<Json> category = checkCategory(state, *body, QString(), errors);
    const QString uuid = category ? textAt(*category, "uuid") : QString();
    // A uuid chosen by the caller must be new. This error is added after checkCategory has
    // returned, so category can hold a value while errors is not empty; the test below therefore
    // looks at errors.
    if (!uuid.isEmpty() && indexOf(state.categories, "uuid", textJson(uuid)) >= 0)
        errors.add(QStringLiteral("uuid"), QStringLiteral("2805"));
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid category"), errors);
    if (uuid.isEmpty())
        (*category)["uuid"] = newUuid().toStdString();
    // Only a missing position is filled in, counted among the children of the same parent before
    // the new category joins the list.
    if (!valueAt(*category, "position"))
        (*category)["position"] = nextPosition(state, textAt(*category, "parentUuid"));
    // The record is stored before articlesCount is added, so the count goes into the reply only.
    state.categories.push_back(*category);
    (*category)["articlesCount"] = 0;
    return StandinReply::json(*category);
}

// Replaces the whole record: an optional key that the body leaves out becomes null, the position
// included, as nextPosition is used only on creation.
StandinReply updateCategory(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const qsizetype at = indexOf(state.categories, "uuid", textJson(args[0]));
    if (at < 0)
        return notFound(QStringLiteral("category"), args[0]);
    std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("A category must be a JSON object"));
    (*body)["uuid"] = args[0].toStdString(); // the address names the category
    StandinFieldErrors errors;
    const std::optional<Json> category = checkCategory(state, *body, args[0], errors);
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid category"), errors);
    state.categories[std::size_t(at)] = *category;
    // The list is built again so that the reply carries the article count; position at is the same
    // in both lists.
    return StandinReply::json(categoriesOut(state).at(std::size_t(at)));
}

StandinReply deleteCategory(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const qsizetype at = indexOf(state.categories, "uuid", textJson(args[0]));
    if (at < 0)
        return notFound(QStringLiteral("category"), args[0]);
    // Refused before anything is changed, so no child is left with a parent that is gone.
    if (indexOf(state.categories, "parentUuid", textJson(args[0])) >= 0)
        return badRequest(QStringLiteral("The category has sub-categories"));
    state.categories.erase(state.categories.begin() + at);
    // The articles stay and merely lose their category; otherwise they would keep pointing at the
    // removed uuid.
    for (Json &article : state.articles) {
        if (article.value("categoryUuid", Json(nullptr)) == args[0].toStdString())
            article["categoryUuid"] = nullptr;
    }
    return StandinReply::noContent();
}

} // namespace

void MwStandin::addCategoryRoutes()
{
    addCatalogueRoute("GET", QStringLiteral("articles/categories"), listCategories);
    // Creating and updating are both POST; the address with a uuid, which the handler gets as
    // args[0], means an update.
    addCatalogueRoute("POST", QStringLiteral("articles/categories"), createCategory);
    addCatalogueRoute("POST", QStringLiteral("articles/categories/{}"), updateCategory);
    addCatalogueRoute("DELETE", QStringLiteral("articles/categories/{}"), deleteCategory);
}
