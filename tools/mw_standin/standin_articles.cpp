// Articles: search, the next free id, adding, changing and deleting by uuid, and images.
#include "mw_standin.h"
#include "standin_catalogue.h"
#include "standin_catalogue_routes.h"

#include <QImage>

using namespace standin_catalogue;
using namespace standin_json;

namespace {

// 2,097,152 bytes, measured on the decoded picture and not on its longer base64 text; a picture of
// exactly this size still passes.
constexpr qsizetype kMaxImageBytes = 2 * 1024 * 1024;

// What a reply carries: the stored article with its variant count and image stamp.
Json articleOut(const StandinState &state, const Json &stored)
{
    // Works on a copy, so the variant count is worked out for the reply and does not end up in the
    // stored article. An article without variants carries null there, not 0.
    Json out = stored;
    const qint64 variants = state.variantsOf(stored.value("uuid", Json(nullptr)));
    out["variantsCount"] = variants > 0 ? Json(variants) : Json(nullptr);
    if (!out.contains("imageLastModified"))
        out["imageLastModified"] = nullptr;
    return out;
}

// The position in state.articles, negative when the uuid is unknown. It holds until the list is
// next changed, so look it up anew in each request.
qsizetype articleAt(const StandinState &state, const QString &uuid)
{
    return indexOf(state.articles, "uuid", textJson(uuid));
}

// Checks an article as it would be stored; ownUuid is the article being changed.
std::optional<Json> checkArticle(const StandinState &state, const Json &candidate,
                                 const QString &ownUuid, StandinFieldErrors &errors)
{
    // The checks below run on the normalised record, except for the colour, which is read from the
    // candidate as it came. Apart from a candidate that yields no record, problems are gathered
    // and not returned one by one, so the client sees them together.
    std::optional<Json> article = articleRecord(candidate);
    if (!article) {
        errors.add(QStringLiteral("article"), QStringLiteral("2806"));
        return std::nullopt;
    }
    if (textAt(*article, "name").trimmed().isEmpty())
        errors.add(QStringLiteral("name"), QStringLiteral("2805"));
    // Written as a negation so that a value that compares with nothing (NaN) is refused too; a
    // price of 0 passes.
    if (!(article->at("price").get<double>() >= 0))
        errors.add(QStringLiteral("price"), QStringLiteral("2805"));
    const Json &labels = article->at("taxGroups");
    // A missing label and an unknown one are told apart by their codes, and an error is added for
    // every unknown label.
    if (labels.empty())
        errors.add(QStringLiteral("taxGroups"), QStringLiteral("2800"));
    for (const Json &label : labels) {
        if (!state.taxRate(textOf(label)))
            errors.add(QStringLiteral("taxGroups"), QStringLiteral("2805"));
    }
    // The id must be unique among the other articles. The article being changed is left out by its
    // uuid, or saving it with its own id would fail; a new article passes an empty ownUuid.
    if (const Json *id = valueAt(*article, "articleId")) {
        for (const Json &other : state.articles) {
            if (other.value("articleId", Json(nullptr)) == *id
                && other.value("uuid", Json(nullptr)) != ownUuid.toStdString())
                errors.add(QStringLiteral("articleId"), QStringLiteral("2805"));
        }
    }
    // An article may have no category, but one that it names must exist.
    const QString category = textAt(*article, "categoryUuid");
    if (!category.isEmpty() && indexOf(state.categories, "uuid", textJson(category)) < 0)
        errors.add(QStringLiteral("categoryUuid"), QStringLiteral("2805"));
    if (const Json *parent = valueAt(*article, "parentUuid")) {
        const qsizetype head = indexOf(state.articles, "uuid", *parent);
        // A variant's head is no variant itself, and nothing is its own head.
        if (head < 0 || textOf(*parent) == ownUuid
            || valueAt(state.articles[std::size_t(head)], "parentUuid"))
            errors.add(QStringLiteral("parentUuid"), QStringLiteral("2805"));
    }
    const Json *colour = valueAt(candidate, "color");
    if (!isHexColour(colour, 6) && !isHexColour(colour, 8))
        errors.add(QStringLiteral("color"), QStringLiteral("2806"));
    // Errors the caller added beforehand count as well: a duplicate uuid found by createArticle
    // also ends here without a record.
    if (!errors.isEmpty())
        return std::nullopt;
    return article;
}

StandinReply searchArticles(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("The search request must be a JSON object"));
    // The variant count and the image stamp are no search properties: only the hits get them.
    QString reason;
    // Without hits the reason says what was wrong with the request; a search that merely finds
    // nothing answers with an empty array.
    const std::optional<Json> hits = search(state.articles, *body, articleProperties(), &reason);
    if (!hits)
        return badRequest(reason);
    Json out = Json::array();
    for (const Json &hit : *hits)
        out.push_back(articleOut(state, hit));
    return StandinReply::json(out);
}

StandinReply nextArticleId(StandinState &state, const StandinRequest &, const QStringList &)
{
    // Starts from 0, so an empty shop gets 1. Gaps are not filled: ids 1, 2 and 7 give 8. Nothing
    // is reserved, and asking twice without adding an article gives the same number.
    qint64 highest = 0;
    for (const Json &article : state.articles) {
        const Json *id = valueAt(article, "articleId");
        if (id && id->is_number_integer())
            highest = std::max(highest, id->get<qint64>());
    }
    return StandinReply{200, QByteArray::number(highest + 1), "text/plain; charset=utf-8"};
}

StandinReply createArticle(StandinState &state, const StandinRequest &request, const QStringList &)
{
    std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("An article must be a JSON object"));
    const Json *uuid = valueAt(*body, "uuid");
    // A uuid that the client chose is kept; a missing or empty one is replaced before the checks,
    // since the duplicate test below needs a value.
    if (!uuid || (uuid->is_string() && uuid->get_ref<const std::string &>().empty()))
        (*body)["uuid"] = newUuid().toStdString();
    StandinFieldErrors errors;
    // Added to the same list that checkArticle fills, so the reply names this problem along with
    // the others.
    if (indexOf(state.articles, "uuid", (*body)["uuid"]) >= 0)
        errors.add(QStringLiteral("uuid"), QStringLiteral("2805"));
    std::optional<Json> stored = checkArticle(state, *body, QString(), errors);
    if (!stored || !errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid article"), errors);
    // Follows the rule of nextArticleId. One above the highest integer id cannot clash with
    // another, so it needs no check of its own.
    if (!valueAt(*stored, "articleId")) {
        qint64 highest = 0;
        for (const Json &other : state.articles) {
            const Json *id = valueAt(other, "articleId");
            if (id && id->is_number_integer())
                highest = std::max(highest, id->get<qint64>());
        }
        (*stored)["articleId"] = highest + 1;
    }
    (*stored)["imageLastModified"] = nullptr;
    state.articles.push_back(*stored);
    // Called once the list holds the new article and before articleOut asks the state for its
    // variants.
    state.articlesChanged();
    return StandinReply::json(articleOut(state, *stored));
}

StandinReply getArticle(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const qsizetype at = articleAt(state, args[0]);
    if (at < 0)
        return notFound(QStringLiteral("article"), args[0]);
    return StandinReply::json(articleOut(state, state.articles[std::size_t(at)]));
}

StandinReply updateArticle(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const qsizetype at = articleAt(state, args[0]);
    if (at < 0)
        return notFound(QStringLiteral("article"), args[0]);
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return badRequest(QStringLiteral("An article must be a JSON object"));
    QString reason;
    QStringList known = articleKeys();
    // The uuid is no changeable field: images, variants and the path refer to the article by it.
    known.removeAll(QStringLiteral("uuid"));
    const std::optional<QStringList> fields = changedFields(request, known, &reason);
    if (!fields)
        return badRequest(reason);
    // A reference into the list, which stays valid because nothing is added or removed before the
    // function ends.
    Json &current = state.articles[std::size_t(at)];
    StandinFieldErrors errors;
    // The changed fields are laid over the stored article and the result is checked as a whole, so
    // a change that is fine by itself can fail on a field it did not touch. The stored article
    // stays as it was until the check has passed.
    std::optional<Json> stored = checkArticle(state, merged(current, *body, *fields), args[0], errors);
    if (!stored)
        return fieldErrorReply(QStringLiteral("Invalid article"), errors);
    (*stored)["imageLastModified"] = current.value("imageLastModified", Json(nullptr));
    // Comes after the image stamp was copied from the old record, which this overwrites; the other
    // way round the old stamp would be lost.
    current = std::move(*stored);
    state.articlesChanged();
    return StandinReply::json(articleOut(state, current));
}

StandinReply deleteArticle(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const qsizetype at = articleAt(state, args[0]);
    if (at < 0)
        return notFound(QStringLiteral("article"), args[0]);
    // Deleting a head would leave its variants with a parentUuid that points at nothing, which
    // checkArticle refuses for a single article.
    if (indexOf(state.articles, "parentUuid", textJson(args[0])) >= 0)
        return badRequest(QStringLiteral("The article heads variants; delete them first"));
    state.articles.erase(state.articles.begin() + at);
    state.articlesChanged();
    // The picture is kept apart from the article, under its uuid, and would otherwise outlive it.
    // Erasing a uuid that has no picture does nothing.
    state.catalogue["images"].erase(args[0].toStdString());
    return StandinReply::noContent();
}

StandinReply getArticleImage(StandinState &state, const StandinRequest &, const QStringList &args)
{
    if (articleAt(state, args[0]) < 0)
        return notFound(QStringLiteral("article"), args[0]);
    // An unknown article is a 404, while a known one without a picture answers 204 with no body.
    const Json *image = valueAt(state.catalogue["images"], args[0].toStdString());
    if (!image)
        return StandinReply::noContent();
    return StandinReply{200, QByteArray::fromBase64(textOf(*image).toLatin1()), "image/png"};
}

StandinReply setArticleImage(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const qsizetype at = articleAt(state, args[0]);
    if (at < 0)
        return notFound(QStringLiteral("article"), args[0]);
    const std::optional<Json> body = objectBody(request);
    // A body that is no object, a missing field and a value that is no text all end in the same
    // refusal.
    const Json *encoded = body ? valueAt(*body, "imageBase64") : nullptr;
    if (!encoded || !encoded->is_string())
        return badRequest(QStringLiteral("imageBase64 must be a text"));
    // The strict option matters: by default Qt skips characters outside the alphabet and would
    // decode damaged text to something else.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(encoded->get<std::string>()),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return badRequest(QStringLiteral("imageBase64 holds no image"));
    // A stored picture is a small JPEG; anything this big is refused before it is decoded.
    if (decoded.decoded.size() > kMaxImageBytes)
        return StandinReply::error(413, QStringLiteral("The image is larger than %1 bytes").arg(kMaxImageBytes));
    // Decoded just to see whether it is a picture; the bytes are stored as they were sent, not
    // converted. An empty text fails here, as no image can be made from no bytes.
    if (QImage::fromData(decoded.decoded).isNull())
        return badRequest(QStringLiteral("imageBase64 holds no image"));
    state.catalogue["images"][args[0].toStdString()] = decoded.decoded.toBase64().toStdString();
    Json &article = state.articles[std::size_t(at)];
    // Set together with the picture, so that the stamp in the article's replies tells a client
    // that it changed.
    article["imageLastModified"] = nowText().toStdString();
    return StandinReply::json(articleOut(state, article));
}

StandinReply deleteArticleImage(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const qsizetype at = articleAt(state, args[0]);
    if (at < 0)
        return notFound(QStringLiteral("article"), args[0]);
    // Succeeds with 204 also when there was no picture. The stamp goes back to null along with it,
    // so the article does not announce a picture that is gone.
    state.catalogue["images"].erase(args[0].toStdString());
    state.articles[std::size_t(at)]["imageLastModified"] = nullptr;
    return StandinReply::noContent();
}

} // namespace

// Registered through addCatalogueRoute and not addStateRoute, because the handlers expect the
// articles, categories and images to be seeded already.
void MwStandin::addArticleRoutes()
{
    // The fixed paths before "articles/{}", which would take them.
    addCatalogueRoute("POST", QStringLiteral("articles/search"), searchArticles);
    addCatalogueRoute("GET", QStringLiteral("articles/nextId"), nextArticleId);
    addCatalogueRoute("POST", QStringLiteral("articles"), createArticle);
    addCatalogueRoute("GET", QStringLiteral("articles/{}"), getArticle);
    // Adding and changing are both a POST; the uuid in the path makes it a change, and an unknown
    // one is a 404 and does not create an article.
    addCatalogueRoute("POST", QStringLiteral("articles/{}"), updateArticle);
    addCatalogueRoute("DELETE", QStringLiteral("articles/{}"), deleteArticle);
    addCatalogueRoute("GET", QStringLiteral("articles/{}/image"), getArticleImage);
    addCatalogueRoute("POST", QStringLiteral("articles/{}/image"), setArticleImage);
    addCatalogueRoute("DELETE", QStringLiteral("articles/{}/image"), deleteArticleImage);
}
