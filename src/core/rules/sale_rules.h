// The sale's pure rules for a scanned code and for the change given back.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace sale_rules {

// A code of 13 or 14 digits split into its weight-barcode fields, each read as a whole number.
struct WeightBarcodeData
{
    qint64 ai = 0; // the prefix; 20, 27 and 28 mark a weight barcode
    qint64 plu = 0; // the article code
    qint64 amount = 0; // thousandths of a kg, or whole units
    bool operator==(const WeightBarcodeData &) const = default;
};

// The fields of a code of exactly 13 or 14 decimal digits, whatever its prefix; none for any
// other code. With prefix 27 the article code is 5 digits (6 for 14) from position 2 when
// extendedBarcode27 is on, else only positions 5-6 (5-7). The check digit is not read.
std::optional<WeightBarcodeData> getDataFromBC(QStringView code, bool extendedBarcode27);

// 20, 27 and 28 mark a weight barcode.
bool isWeightPrefix(qint64 ai);

// The quantity a weight barcode's amount stands for: thousandths for an article sold by
// the kg (unit trimmed, any case, "kg" or the Cyrillic "кг"), whole units for any other
// unit or none.
double weightQuantity(qint64 amount, const std::optional<QString> &unitOfMeasure);

// How a typed or scanned code is looked up: by its text as a barcode, by its value as an
// article code when it is a whole number, and as a weight barcode when it is one.
struct CodeLookup
{
    QString gtin; // the code as given
    std::optional<qint64> articleId; // none for a text code (letters, or too long)
    std::optional<WeightBarcodeData> weight; // only with a weight prefix
};
CodeLookup readCode(QStringView code, bool extendedBarcode27);

// The change: what was paid less the bill's total, brought to 2 decimals; 0 when nothing
// was paid and on an advance bill.
double getRest(double paymentSum, double total, bool advanceBill);

// The strict change rule; the print flow refuses anything but Ok.
enum class RestCheck : int {
    Ok = 1,
    ChangeNotInCash = -1, // cash taken but it does not cover the change
    ChangeWithoutCash = -2, // change to give back and no cash taken
    NotFullyPaid = -3,
};
RestCheck validateRest(double cash, double rest);

} // namespace sale_rules
