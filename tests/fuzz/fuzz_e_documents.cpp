// The e-document records the middleware answers with: despatch advices, stock import
// results, units of measure, VAT exemption reasons, stakeholders, the company register's
// search, and an e-invoice's lines, tax subtotals, prepayments and attachments.
#include "fuzz_support.h"

#include "core/models/company_search.h"
#include "core/models/e_invoice/e_despatch_advice.h"
#include "core/models/e_invoice/e_invoice.h"
#include "core/models/e_invoice/import_result.h"
#include "core/models/e_invoice/stakeholder.h"
#include "core/models/e_invoice/unit_measures.h"
#include "core/models/e_invoice/vat_exemption_reason.h"

namespace {

// As the import answer is read: a list whose null rows give no record.
void importResults(const QByteArray &text)
{
    const Json rows = rec::parse(text);
    if (!rows.is_array())
        return;
    for (const Json &row : rows)
        if (const std::optional<ImportResult> result = ImportResult::fromJson(row))
            (void)result->failed();
}

const fuzz::Reader kReaders[] = {
    fuzz::readRecordAndText<EDespatchAdvice, &eDespatchAdviceFromJson>, // A
    importResults, // B
    fuzz::readRecordAndText<UnitMeasures, &unitMeasuresFromJson>, // C
    fuzz::readRecordAndText<VatExemptionReason, &vatListExemptionReasonFromJson>, // D
    fuzz::readRecord<Stakeholder>, // E
    fuzz::readRecord<CompanySearch>, // F
    fuzz::readRecord<ETaxSubtotal>, // G
    fuzz::readRecord<EPrepayment>, // H
    fuzz::readRecord<Attachments>, // I
    fuzz::readRecord<EItem>, // J
};

} // namespace

ESIR_FUZZ_SELECTOR(kReaders)
