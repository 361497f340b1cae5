// Putting an article on the bill from the sales screen: the line discount and price
// checks, the keypad's pending values, the choice among an article's variants, the look-up
// of a typed or scanned code, and the payment step's small rules (payment rows, change,
// the buyer's default discount).
//
// Every dialog goes through UiBridge; nothing here includes a widget.
#pragma once

#include "core/models/article.h"
#include "core/models/client.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/models/invoice/fiscal_enums.h"
#include "core/rules/sale_rules.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class DataService;

namespace article_sale {

// Where an article to sell came from. Every source follows the same rules; a tile hands
// its own quantity, a weight barcode the quantity it carries.
enum class SaleSource {
    Code,    // an article code typed in
    Barcode, // a typed or scanned barcode, weight barcodes included
    Tile,    // a tile of the grid or of a category's content
    List,    // a row of the article list, or an article just created there
};

// What the caller knows besides the article.
struct SaleEntry
{
    SaleSource source = SaleSource::List;
    // The caller's quantity: a tile's own quantity, or what a weight barcode carries. None
    // (or 0) sells 1.
    std::optional<double> quantity;
};

// The price, quantity and discount of the line, the keypad's pending values first: the
// pending price, else the article's; the pending quantity, else the caller's, else 1 (a
// quantity of 0 counts as none).
struct LineValues
{
    double price = 0;
    double quantity = 1;
    std::optional<double> discount;
    bool operator==(const LineValues &) const = default;
};
LineValues lineValues(const Article &article, const LegacyInputData &pending, const SaleEntry &entry);

// Whether a line discount may be entered: a discount of none or 0 always; any other needs
// the signed-in cashier's right ("invoice", "discount"; false with nobody signed in) and
// "discountOnItemAllowed" on.
bool lineDiscountAllowed(std::optional<double> discount, bool discountRight, bool discountOnItemAllowed);

enum class AddResult {
    Added,           // the line is on the bill
    Refused,         // DataService::addToInvoice refused it and said why (read-only, stock, ...)
    DiscountRefused, // toast "discountChangeNotAllowed"; the pending discount is dropped
    NotSellable,     // alert from the state; the pending price is dropped
    PriceRefused,    // price lock or the price-change right; the pending price is dropped
};

// Checks the discount, sellability and price, then puts the line on the bill and answers
// once it is there (or was refused). In keypad mode the pending values are used up when
// the line is handed over, and the keypad shows it as the previous line once it is on the
// bill. A quantity of none or 0 sells 1.
QCoro::Task<AddResult> addArticle(DataService *service, Article article, std::optional<double> discount,
                                  double price, std::optional<double> quantity);

// The sales screen's entry point: addArticle with lineValues of the state's pending values.
QCoro::Task<AddResult> sellArticle(DataService *service, Article article, SaleEntry entry = {});
// Asks ahead for the promotions of the line sellArticle would add now (the finger is still
// on the tile), when that line asks for them.
void askPromotionsAhead(const DataService &service, const Article &article, const SaleEntry &entry);

// The article to sell for a tapped or found one: a family's sellable head and its sellable
// variants in a picker (the one sellable variant of a head that is not sold itself is
// taken without asking). None when nothing is to be added, also when context (the calling
// screen; nullptr: none to watch) has gone meanwhile.
QCoro::Task<std::optional<Article>> resolveSaleArticle(QObject *context, Article article);

// The whole path of a tapped tile or list row, or of a found code: the variant choice of
// resolveSaleArticle, then sellArticle (which checks sellability, once) with the pending
// values as they are once the choice is made. None when nothing is to be added.
QCoro::Task<std::optional<AddResult>> sellResolved(QObject *context, Article article,
                                                   SaleEntry entry = {});

// A picker of articles: "<name> /<unit>", price and article code per row. None when closed
// without a choice or without a bridge.
QCoro::Task<std::optional<Article>> showArticlePicker(QList<Article> articles, QString title);

// What a typed or scanned code names.
struct CodeHit
{
    enum class Match { ArticleCode, Barcode, WeightBarcode };
    Article article;
    Match match = Match::Barcode;
    // A weight barcode's quantity: thousandths for an article sold by the kg.
    std::optional<double> quantity;
};
// An article code (a whole number, 64 bits), a barcode as text (Code 128 and Code 39 carry
// letters) or a weight barcode whose article code names an article. None when nothing
// matches; a failed search throws its ErrorException.
QCoro::Task<std::optional<CodeHit>> findSaleCode(QString code, bool extendedBarcode27);

// One row of the payment types: the caller puts its own input field beside it.
struct PaymentTypeRow
{
    QString icon;
    std::optional<QString> suffixImage;
    QString label; // the member name in lower case: "cash", "mobilemoney"
    PaymentType type = PaymentType::Cash;
};
// None without device settings, and for a type the settings' "allowedPaymentTypes" leave
// out (unless includeAllPaymentMethods). Settings without the list offer every type.
std::optional<PaymentTypeRow> getDataByType(const DataService &service, PaymentType type);

// The change of the state's bill, and the strict change rule on it.
double getRest(const DataService &service);
sale_rules::RestCheck validateRest(const DataService &service);

// After a buyer was chosen: offers the buyer's default discount for the whole bill when it
// applies (a Sale of type Normal or Advance that may be changed, a cashier with the
// discount right, a discount other than the bill's) and sets it on yes.
QCoro::Task<> offerBuyerDefaultDiscount(Client client);
// The question itself; false at once without a bridge or without a discount.
QCoro::Task<bool> confirmBuyerDefaultDiscount(Client client);

} // namespace article_sale
