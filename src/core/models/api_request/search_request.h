// The body of every catalogue search (articles and clients).
#pragma once

#include "core/models/json_rules.h"

#include <QList>
#include <QString>

#include <optional>

// One test of a field: "==" equals, "~" matches a pattern where "%" stands for any run of
// characters, "IS_NULL" has no value.
struct Condition
{
    static constexpr const char *kEquals = "==";
    static constexpr const char *kLike = "~";
    static constexpr const char *kIsNull = "IS_NULL";

    QString property; // the JSON key of the article or client field
    QString op;
    std::optional<Json> value; // left out when absent

    static Condition equals(const QString &property, const QString &value);
    static Condition like(const QString &property, const QString &pattern);
    static Condition isNull(const QString &property);

    Json toJson() const;
};

struct Filter
{
    static constexpr const char *kAnd = "AND";
    static constexpr const char *kOr = "OR";

    QString type = QString::fromLatin1(kAnd);
    QList<Condition> conditions;

    Json toJson() const;
};

struct Order
{
    QString property = QStringLiteral("uuid");
    QString direction = QStringLiteral("+"); // "+" ascending, "-" descending

    // Also how the article list keeps its chosen sort order in the preferences.
    static Order fromJson(const Json &json);
    Json toJson() const;
};

struct SearchRequest
{
    std::optional<Filter> filter;
    std::optional<QList<Order>> order;
    std::optional<qint64> limit;

    Json toJson() const;
};
