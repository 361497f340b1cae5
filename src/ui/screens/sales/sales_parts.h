// What the sales pages are built with: the state, the bill panel's parts (the program's one
// issuing routine and its work orders) and the camera scanner, and the shape of the routine
// that puts an article on the bill. The application root builds one set and hands it to the
// shell that builds the pages; tests build their own.
#pragma once

#include "core/models/article.h"
#include "ui/screens/bill/bill_panel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DataService;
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

// Puts the article on the bill; true once the line is there, false when it was refused
// (the refusal told the cashier).
using AddArticleFn = std::function<QCoro::Task<bool>(Article article, PendingValues pending, AddSource source)>;

// Opens the camera scanner over the context and hands back the code read (an empty text
// when the scanner read an empty code).
using ScannerOpener = std::function<void(QWidget *context, std::function<void(QString code)> onCode)>;

struct Parts
{
    DataService *state = nullptr;
    // The bill panels' print flow; the application root owns what it points to.
    PrintFlow::Parts printing;
    // Tests: the bill panels' own actions instead of the print flow.
    BillPanel::ActionsMaker billActions;
    // Empty: the scan buttons are hidden.
    ScannerOpener scanner;

    BillPanel::Parts billPanel() const { return {state, printing, billActions}; }
};

// An article created from the list goes on the bill with the keypad's pending values.
void addNewArticle(DataService *state, const Article &article);

// The tile grid of the tiles tab over the parts' state.
QWidget *createTileGrid(const Parts &parts, QWidget *parent);

} // namespace sales
