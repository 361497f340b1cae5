/*
 * Checks that records survive writing and reading, and builds small invoice and tax samples.
 * roundTrip() compares the first written text with the second, never with the input, so the input
 * may be laid out differently.
 */
#include "support/test_support.h"

#include <QTest>

namespace testing_support {

QString canonical(const QString &jsonText)
{
    return rec::dumpText(rec::parse(jsonText.toUtf8()));
}

QString roundTrip(const ReadAndWrite &readAndWrite, const QString &json)
{
    const QString written = readAndWrite(json.toUtf8());
    QString again;
    // Only the second read is guarded; an exception from the first goes to the caller.
    try {
        again = readAndWrite(written.toUtf8());
    } catch (const std::exception &e) {
        QTest::qFail(qPrintable(QStringLiteral("the written record does not read back (%1): %2")
                                    .arg(QString::fromUtf8(e.what()), written)),
                     __FILE__, __LINE__);
        // qFail() records the failure but does not leave this function.
        return written;
    }
    if (again != written)
        QTest::qFail(qPrintable(QStringLiteral("read back and written again it changed:\n"
                                               "   first: %1\n  second: %2")
                                    .arg(written, again)),
                     __FILE__, __LINE__);
    return written;
}

Item billLine(const QString &name, double quantity, double unitPrice, const QString &label)
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.labels = {label};
    // Left unrounded: 1.5 × 99.99 gives about 149.985.
    item.totalAmount = quantity * unitPrice;
    return item;
}

Status twoVatRates()
{
    Status status;
    TaxRateGroup group;
    TaxCategory vat;
    TaxRate rate;
    rate.label = QStringLiteral("Ђ");
    rate.rate = 20;
    vat.taxRates << rate;
    rate.label = QStringLiteral("Е");
    rate.rate = 10;
    vat.taxRates << rate;
    // Filled from the inside out, because each level takes a copy of the one below as it stands.
    group.taxCategories << vat;
    status.currentTaxRates = group;
    return status;
}

} // namespace testing_support
