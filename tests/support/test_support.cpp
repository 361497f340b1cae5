#include "support/test_support.h"

namespace testing_support {

QString canonical(const QString &jsonText)
{
    return rec::dumpText(rec::parse(jsonText.toUtf8()));
}

Item billLine(const QString &name, double quantity, double unitPrice, const QString &label)
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.labels = {label};
    item.totalAmount = quantity * unitPrice;
    return item;
}

} // namespace testing_support
