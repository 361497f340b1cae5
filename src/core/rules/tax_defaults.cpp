/*
 * Turns the tax rates of a status into flat rows and builds the texts of the VAT label and
 * e-invoice category lists, without changing anything it is given.
 */
#include "core/rules/tax_defaults.h"

#include "core/localization/localization.h"

namespace tax_defaults {

QList<LabelRow> labelRows(const std::optional<Status> &status)
{
    QList<LabelRow> rows;
    if (!status || !status->currentTaxRates)
        return rows;
    for (const TaxCategory &category : status->currentTaxRates->taxCategories)
        for (const TaxRate &rate : category.taxRates)
            rows.append({category.name, rate.label, rate.rate});
    return rows;
}

QString labelRowText(const LabelRow &row)
{
    return row.label + QStringLiteral(" - ") + row.name + QStringLiteral(" - ")
           + QString::number(row.rate, 'f', 2) + u'%';
}

QString labelAfterSwitch(const LabelRow &row, bool on)
{
    // The row's own label is not compared with the stored one, so switching off any row clears the
    // default, whichever row had set it.
    return on ? row.label : QString();
}

const QStringList &eInvoiceCategories()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList codes{QStringLiteral("S"),  QStringLiteral("AE10"), QStringLiteral("AE20"),
                                   QStringLiteral("Z"),  QStringLiteral("E"),    QStringLiteral("R"),
                                   QStringLiteral("O"),  QStringLiteral("OE"),   QStringLiteral("SS"),
                                   QStringLiteral("N")};
    return codes;
}

QString eInvoiceCategoryText(const QString &code)
{
    return code + QStringLiteral(" - ") + l10n::tr(QStringLiteral("eInvoiceTax_") + code);
}

} // namespace tax_defaults
