// The places where parts built elsewhere plug into the sales screen: the routine that puts
// an article on the bill, the camera scanner page and the bill panel. Each
// has a working default (or none) until its owner installs the real one at start-up.
#pragma once

#include "core/models/article.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace sales {

// Where an article being added comes from; the add routine may treat them differently.
enum class AddSource { Form, Keypad, List, Tile, NewArticle };

// Values typed for the line; absent: the article's own (price), 1 (quantity), none
// (discount).
struct PendingValues
{
    std::optional<double> quantity;
    std::optional<double> price;
    std::optional<double> discount;
};

// Puts the article on the bill; false when it was refused (the refusal told the cashier).
using AddArticleFn = std::function<QCoro::Task<bool>(Article article, PendingValues pending, AddSource source)>;

// The default: one line of the article with the pending values, through
// DataService::addToInvoice.
QCoro::Task<bool> appendArticleLine(Article article, PendingValues pending, AddSource source);

// The installed routine; appendArticleLine until one is set (an empty one restores it).
AddArticleFn addArticle();
void setAddArticle(AddArticleFn add);

// Opens the camera scanner over the context and hands back the code read (an empty text
// when the scanner read an empty code). Without a factory the scan buttons are hidden.
using ScannerOpener = std::function<void(QWidget *context, std::function<void(QString code)> onCode)>;
ScannerOpener scannerOpener();
void setScannerOpener(ScannerOpener opener);

// Builds a page part for a host; none installed: the host shows its own stand-in.
using PartFactory = std::function<QWidget *(QWidget *parent)>;
// The bill panel beside the entry form on medium and large windows.
PartFactory billPanelFactory();
void setBillPanelFactory(PartFactory factory);
// The bill panel in its modal form, opened by the total button.
PartFactory billSheetFactory();
void setBillSheetFactory(PartFactory factory);
// The HoReCa positions of the positions tab, and the positions button of the narrow page.
PartFactory positionsFactory();
void setPositionsFactory(PartFactory factory);
PartFactory horecaButtonFactory();
void setHorecaButtonFactory(PartFactory factory);

} // namespace sales
