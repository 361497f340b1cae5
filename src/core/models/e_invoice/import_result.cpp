/*
 * Reads one row of a stock import answer and decides how it is shown. A row is failed, new to
 * stock or updated; color() and rowText() make that choice by the same tests in the same order,
 * and addOrUpdate() translates what rowText() returns.
 */
#include "core/models/e_invoice/import_result.h"

#include "core/localization/localization.h"

namespace {

// Shortest text that reads back the same, ".0" kept for whole numbers. A successful row
// without the quantity shows the empty text in its place.
QString quantityText(const std::optional<double> &value)
{
    return value ? QString::fromStdString(rec::formatJsonNumber(*value)) : QString();
}

} // namespace

std::optional<ImportResult> ImportResult::fromJson(const Json &json)
{
    if (json.is_null())
        return std::nullopt;
    rec::requireObject(json, "ImportResult");
    ImportResult r;
    r.status = rec::optText(json, "status");
    r.articleName = rec::optText(json, "articleName");
    r.uom = rec::optText(json, "uom");
    // The loose reader turns a quantity that is no number into an absent one. For oldQuantity this
    // means the row then counts as new to stock.
    r.oldQuantity = rec::optLooseReal(json, "oldQuantity");
    r.newQuantity = rec::optLooseReal(json, "newQuantity");
    r.invoiceQuantity = rec::optLooseReal(json, "invoiceQuantity");
    r.error = rec::optText(json, "error");
    return r;
}

bool ImportResult::failed() const
{
    // A row without a status is not failed, even if it carries an error text.
    return status && status->compare(u"error", Qt::CaseInsensitive) == 0;
}

QColor ImportResult::color() const
{
    // Failure is tested first because a failed row may also lack oldQuantity and would otherwise
    // be marked as new.
    if (failed())
        return QColor::fromRgba(kImportFailedColor);
    if (!oldQuantity)
        return QColor::fromRgba(kImportNewColor);
    return QColor::fromRgba(kImportUpdatedColor);
}

ImportResult::RowText ImportResult::rowText() const
{
    if (failed())
        return {{}, {}, error.value_or(QString())};
    if (!oldQuantity)
        return {QStringLiteral("newToStock"), {{QStringLiteral("p"), quantityText(invoiceQuantity)}}, {}};
    // With 3 in stock and 5 on the document, a row whose newQuantity is 8 gives p "5.0", p1 "3.0"
    // and p2 "8.0". The new quantity is taken from the answer, not added up here.
    return {QStringLiteral("addToStock"),
            {{QStringLiteral("p"), quantityText(invoiceQuantity)},
             {QStringLiteral("p1"), quantityText(oldQuantity)},
             {QStringLiteral("p2"), quantityText(newQuantity)}},
            {}};
}

QString ImportResult::addOrUpdate() const
{
    const RowText row = rowText();
    // Only a failed row has no key; its message is shown untranslated.
    if (row.key.isEmpty())
        return row.message;
    // rowText() gives one parameter or three, which keeps the indexes below in range. A row with
    // two would need its own branch.
    if (row.params.size() == 1)
        return l10n::tr(row.key, {row.params[0]});
    return l10n::tr(row.key, {row.params[0], row.params[1], row.params[2]});
}
