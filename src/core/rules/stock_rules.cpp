/*
 * Works out a stock change from a mode, the current quantity and the typed entry. result does the
 * arithmetic, checkStore judges the entry and the outcome, and merge repeats the arithmetic on the
 * quantity as it is now, which may differ from the one shown.
 */
#include "core/rules/stock_rules.h"

#include "core/models/json_rules.h"
#include "core/rules/article_form_rules.h"

#include <cmath>

namespace stock_rules {

std::optional<Mode> modeFromText(const QString &text)
{
    if (text == QLatin1String("add"))
        return Mode::Add;
    if (text == QLatin1String("sub"))
        return Mode::Sub;
    if (text == QLatin1String("set"))
        return Mode::Set;
    return std::nullopt;
}

QString titleKey(Mode mode)
{
    switch (mode) {
    case Mode::Add:
        return QStringLiteral("addQuantity");
    case Mode::Sub:
        return QStringLiteral("subQuantity");
    case Mode::Set:
        break;
    }
    return QStringLiteral("setQuantity");
}

double result(Mode mode, double current, double entry)
{
    switch (mode) {
    case Mode::Add:
        return current + entry;
    case Mode::Sub:
        return current - entry;
    case Mode::Set:
        break;
    }
    return entry;
}

std::optional<double> readEntry(const QString &text)
{
    return article_form::readAmount(text);
}

StoreCheck checkStore(Mode mode, const std::optional<double> &entry, double resulting)
{
    if (!entry)
        return StoreCheck::NoEntry;
    // A count of nothing left is a count; receiving or taking out nothing is no change.
    const bool accepted = mode == Mode::Set ? *entry >= 0 : *entry > 0;
    if (!accepted)
        return StoreCheck::NoEntry;
    // Only the upper limit is tested, and a quantity of exactly kMaxStock passes.
    if (resulting > kMaxStock)
        return StoreCheck::TooLarge;
    return StoreCheck::Ok;
}

Merge merge(Mode mode, double shown, double now, double entry)
{
    Merge merged;
    // Counted from now, not from shown: with 10 shown, 7 now and 5 added, the result is 12.
    // Setting 20 in that case gives 20 and asks, because it would overwrite the change made
    // meanwhile.
    merged.qty = result(mode, now, entry);
    merged.ask = mode == Mode::Set && shown != now;
    return merged;
}

QString logLine(const Article &article, double qty)
{
    QString code = QStringLiteral("null");
    // The article code wins over the barcode; with neither, the line says "null".
    if (article.articleId)
        code = QString::number(*article.articleId);
    else if (article.gtin)
        code = *article.gtin;
    return QStringLiteral("INVENTORY: Quantity update - Quantity for article ") + code + u' ' + article.name
        + QStringLiteral(" set to: ") + QString::fromStdString(rec::formatJsonNumber(qty)) + u' ';
}

} // namespace stock_rules
