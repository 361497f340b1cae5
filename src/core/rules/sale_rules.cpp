/*
 * Splits scanned digit codes into weight-barcode fields and settles the change of a payment.
 * readCode runs every code through getDataFromBC and keeps the split only under a weight prefix;
 * weightQuantity turns the amount field into a quantity by the article's unit. The sign of what
 * getRest returns matters, since validateRest reads a negative rest as a bill not fully paid.
 */
#include "core/rules/sale_rules.h"

#include "core/text/money.h"

namespace sale_rules {

namespace {

bool allAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// At most 6 digits, known to be digits: cannot fail.
qint64 field(QStringView code, qsizetype from, qsizetype to)
{
    return code.sliced(from, to - from).toLongLong();
}

} // namespace

std::optional<WeightBarcodeData> getDataFromBC(QStringView code, bool extendedBarcode27)
{
    const qsizetype n = code.size();
    if ((n != 13 && n != 14) || !allAsciiDigits(code))
        return std::nullopt;
    // With 2712345012349 and the setting off, the article code is "45"; with it on, 12345. The
    // amount is 1234 either way, which is 1.234 for a kg article.
    const bool short27 = code.startsWith(u"27") && !extendedBarcode27;
    const qsizetype pluFrom = short27 ? 5 : 2;
    WeightBarcodeData data;
    data.ai = field(code, 0, 2);
    data.plu = field(code, pluFrom, n - 6);
    data.amount = field(code, n - 6, n - 1);
    return data;
}

bool isWeightPrefix(qint64 ai)
{
    return ai == 20 || ai == 27 || ai == 28;
}

double weightQuantity(qint64 amount, const std::optional<QString> &unitOfMeasure)
{
    // The catalogue writes units in either script: "кг" is the kilogram as much as "kg".
    const QString unit = unitOfMeasure ? unitOfMeasure->trimmed().toLower() : QString();
    const bool kg = unit == QLatin1String("kg") || unit == QStringLiteral("кг");
    return kg ? double(amount) / 1000.0 : double(amount);
}

CodeLookup readCode(QStringView code, bool extendedBarcode27)
{
    CodeLookup lookup;
    lookup.gtin = code.toString();
    if (!allAsciiDigits(code))
        return lookup;
    bool ok = false;
    const qint64 value = code.toLongLong(&ok); // EAN-13 and EAN-14 need more than 32 bits
    if (!ok)
        return lookup; // beyond 64 bits: found by its text only
    // Leading zeros are lost here: "007" gives 7, while gtin keeps the text.
    lookup.articleId = value;
    const auto weight = getDataFromBC(code, extendedBarcode27);
    if (weight && isWeightPrefix(weight->ai))
        lookup.weight = weight;
    return lookup;
}

double getRest(double paymentSum, double total, bool advanceBill)
{
    if (!(paymentSum > 0) || advanceBill)
        return 0;
    return bringToDecimals(paymentSum - total, 2);
}

RestCheck validateRest(double cash, double rest)
{
    // Cash equal to the change is refused too: 5 in cash with a rest of 5 fails, 20 with 5 passes.
    if (cash > 0 && !(cash > rest))
        return RestCheck::ChangeNotInCash;
    if (cash == 0 && rest > 0)
        return RestCheck::ChangeWithoutCash;
    if (rest < 0)
        return RestCheck::NotFullyPaid;
    return RestCheck::Ok;
}

} // namespace sale_rules
