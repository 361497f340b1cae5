/*
 * Turns the typed texts of the form into a Decision, and a found advance receipt into such texts.
 * decide checks the date-time first and returns at once with an error if it cannot be read, before
 * any other member of the decision is filled.
 */
#include "core/rules/final_invoice_form.h"

#include "core/text/number_texts.h"

namespace final_invoice_form {

std::optional<double> readAmount(const QString &text)
{
    return readShownNumber(text);
}

QString barePrefix(const std::optional<QString> &uid)
{
    if (!uid)
        return {};
    return *uid + u'-' + *uid + u'-';
}

Decision decide(const Fields &fields, const QString &bare)
{
    Decision decision;

    std::optional<Timestamp> dateTime;
    const QString dateText = fields.dateTime.trimmed();
    if (!dateText.isEmpty()) {
        const std::optional<QDateTime> read = checkDateFormat(dateText);
        if (!read) {
            decision.error = QStringLiteral("errorDateTimeFormat");
            return decision;
        }
        dateTime = Timestamp(*read);
    }

    const QString paidText = fields.advancePaid.trimmed();
    const QString taxText = fields.advanceTax.trimmed();
    // Both texts must be filled for the map to exist; with only one of them it stays absent.
    if (!paidText.isEmpty() && !taxText.isEmpty()) {
        AdvancePaidMap map;
        map.insert(QStringLiteral("advanceTax"), readAmount(taxText));
        map.insert(QStringLiteral("advancePaid"), readAmount(paidText));
        decision.advancePaidMap = std::move(map);
    }

    const QString number = fields.number.trimmed();
    // With uid ABCD1234 a field holding just "ABCD1234-ABCD1234-" equals bare and leaves the
    // number absent.
    if (!number.isEmpty() && number != bare)
        decision.number = number;
    decision.dateTime = dateTime;
    return decision;
}

Fields fromAdvanceReceipt(const TransactionResponse &entry, QString number)
{
    Fields fields;
    fields.number = std::move(number);
    fields.dateTime
        = entry.invoiceResponse.sdcDateTime.toLocal().dateTime().toString(kJournalDateTimeFormat);
    // A missing total becomes a zero text, not a blank one, so decide still finds both amounts
    // filled.
    fields.advancePaid = getDoubleInPriceFormat(entry.advancePaidTotalAmount.value_or(0));
    fields.advanceTax = getDoubleInPriceFormat(entry.advanceTaxTotalAmount.value_or(0));
    return fields;
}

} // namespace final_invoice_form
