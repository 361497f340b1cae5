// The rules of the bill entry form without its widgets: the code, price, quantity and
// discount texts, the article loaded for them, the look-up of a typed or scanned code and
// the submit of the line. The form shows the texts and forwards keys; the look-up and the
// add routine are injected, so the rules run in tests without a middleware.
#pragma once

#include "core/models/article.h"
#include "core/middleware/catalogue_lookups.h"
#include "ui/screens/sales/sales_parts.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DataService;

class BillEntryController : public QObject
{
    Q_OBJECT
public:
    // What the look-up did (findOrAdd's result).
    enum Result : int {
        WeightBarcode = 3, // a weight barcode filled the form (and added the line when asked)
        FoundByBarcode = 2, // filled, typed price and quantity kept (added when asked)
        FoundByCode = 1,    // filled with the article's price and quantity 1, never added
        Done = 0,           // the loaded article is on the bill, or nothing was found
        NothingToLookUp = -1, // empty or unreadable code, a look-up already running, form gone
        NotForSale = -2,    // not sellable, or the variant choice gave no article
        Refused = -3,       // the loaded article was submitted and not put on the bill
    };
    enum class Field { Code, Price, Quantity };
    Q_ENUM(Field)

    struct Lookups
    {
        // The article a code names; ArticleLookup::findForInput for a sale when empty.
        std::function<QCoro::Task<std::optional<ArticleLookup::ForInput>>(QString code)> findForInput;
        // The article of a weight barcode's article code; ArticleLookup::getByArticleId.
        std::function<QCoro::Task<std::optional<Article>>(qint64 plu)> getByArticleId;
        // The article to sell for one with variants (a choice among them); none when the
        // cashier chose none. The default is the sale rules' choice
        // (article_sale::resolveSaleArticle).
        std::function<QCoro::Task<std::optional<Article>>(Article article)> chooseVariant;
    };

    // add: puts the line on the bill; the sale rules on the state when empty.
    explicit BillEntryController(DataService *state, Lookups lookups = {}, sales::AddArticleFn add = {},
                                 QObject *parent = nullptr);

    const QString &code() const { return m_code; }
    const QString &price() const { return m_price; }
    const QString &quantity() const { return m_quantity; }
    const QString &discount() const { return m_discount; }
    void setCode(const QString &text);
    void setPrice(const QString &text);
    void setQuantity(const QString &text);
    void setDiscount(const QString &text);

    const std::optional<Article> &loadedArticle() const { return m_loaded; }
    // The loaded article is the one the code names (no new search needed).
    bool loadedMatchesCode() const;
    bool priceLocked() const { return m_loaded && m_loaded->priceLocked; }
    // A look-up is waiting for the middleware or the cashier.
    bool busy() const { return m_busy; }

    // The look-up of the code; see Result. While one runs, another is refused at once, so
    // a second Enter never adds a scanned line twice.
    QCoro::Task<int> findOrAdd(bool showNotFound, bool submit);
    // Checks the texts and adds the line; a failed check says why and asks for the focus.
    // True once the line is on the bill; the form is cleared as soon as it is handed on.
    QCoro::Task<bool> submitArticle();
    void clearForm();


Q_SIGNALS:
    // Any text or the loaded article changed.
    void changed();
    void focusRequested(BillEntryController::Field field);

private:
    QCoro::Task<bool> resolveSaleArticle();
    bool rejectNotSellable();
    void fillForm(bool keepTyped);
    bool quantityDecimalsDisabled() const;
    static QString priceText(double price);
    void toast(const QString &key, int durationMs);

    DataService *m_state;
    Lookups m_lookups;
    sales::AddArticleFn m_add;
    QString m_code;
    QString m_price;
    QString m_quantity;
    QString m_discount;
    std::optional<Article> m_loaded;
    bool m_busy = false;
};
