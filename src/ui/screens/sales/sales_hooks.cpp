/*
 * Keeps one replaceable std::function per plug-in point in a function-local static, created on
 * first use. A setter moves the new function in and a getter hands out a copy, so a caller that
 * fetched one earlier keeps the old one. Nothing here locks the slots against a set and a get at
 * the same time.
 */
#include "ui/screens/sales/sales_hooks.h"

#include "core/models/invoice/item.h"
#include "core/services/data_service.h"

namespace sales {

namespace {

AddArticleFn &installedAdd()
{
    static AddArticleFn add;
    return add;
}

ScannerOpener &installedScanner()
{
    static ScannerOpener opener;
    return opener;
}

PartFactory &installedBill()
{
    static PartFactory factory;
    return factory;
}

PartFactory &installedBillSheet()
{
    static PartFactory factory;
    return factory;
}

PartFactory &installedPositions()
{
    static PartFactory factory;
    return factory;
}

PartFactory &installedHorecaButton()
{
    static PartFactory factory;
    return factory;
}

} // namespace

PartFactory positionsFactory()
{
    return installedPositions();
}

void setPositionsFactory(PartFactory factory)
{
    installedPositions() = std::move(factory);
}

PartFactory horecaButtonFactory()
{
    return installedHorecaButton();
}

void setHorecaButtonFactory(PartFactory factory)
{
    installedHorecaButton() = std::move(factory);
}

// The arguments are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<bool> appendArticleLine(Article article, PendingValues pending, AddSource source)
{
    Q_UNUSED(source);
    const double quantity = pending.quantity.value_or(1.0);
    // A typed price of 0 is kept, since value_or replaces only an absent one.
    const Item line = Item::fromArticle(article, quantity, pending.price.value_or(article.price), pending.discount);
    co_return co_await DataService::instance()->addToInvoice(line, false);
}

AddArticleFn addArticle()
{
    // An empty std::function tests false, so setting an empty one brings the default back.
    if (installedAdd())
        return installedAdd();
    return &appendArticleLine;
}

void setAddArticle(AddArticleFn add)
{
    installedAdd() = std::move(add);
}

ScannerOpener scannerOpener()
{
    return installedScanner();
}

void setScannerOpener(ScannerOpener opener)
{
    installedScanner() = std::move(opener);
}

PartFactory billPanelFactory()
{
    return installedBill();
}

void setBillPanelFactory(PartFactory factory)
{
    installedBill() = std::move(factory);
}

PartFactory billSheetFactory()
{
    return installedBillSheet();
}

void setBillSheetFactory(PartFactory factory)
{
    installedBillSheet() = std::move(factory);
}

} // namespace sales
