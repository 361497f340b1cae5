#include "core/text/receipt_numbers.h"

#include "core/models/invoice/invoice_result.h"
#include "core/models/lpfr/status.h"

#include <QRegularExpression>

QString getRefNrPrefix(const TransactionResponse *entry, const std::optional<Status> &status)
{
    if (entry && entry->invoiceResponse.invoiceNumber) {
        const QStringList parts = entry->invoiceResponse.invoiceNumber->split(u'-');
        if (parts.size() == 3)
            return parts.at(0) + u'-' + parts.at(1) + u'-';
    }
    if (status && status->uid)
        return *status->uid + u'-' + *status->uid + u'-';
    return {};
}

QString releaseNumber(const std::optional<QString> &branch)
{
    if (!branch)
        return {};
    static const QRegularExpression pattern(QStringLiteral("^Rel([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(*branch);
    if (!match.hasMatch())
        return *branch;
    // The digit run as a number, written without leading zeros; done on the text so that a
    // run too long for any integer type still shows its value.
    QString digits = match.captured(1);
    qsizetype zeros = 0;
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
        ++zeros;
    return digits.sliced(zeros);
}
