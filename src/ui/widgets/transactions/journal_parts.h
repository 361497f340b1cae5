// What the fiscal journal's screens and previews are built with: the state, the program's
// one issuing routine (the bill panels' own, so a copy never overlaps a receipt being
// issued), the bill panel a refund or a re-opened bill opens in on narrow windows, and the
// screens the e-mail dialog's buyer picker opens.
#pragma once

#include "ui/screens/screen_factories.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BillIssuing;
class DataService;
class QLayout;
class QLineEdit;
class QVBoxLayout;
class QWidget;

struct JournalParts
{
    DataService *state = nullptr;
    QPointer<BillIssuing> issuing;
    // A new bill panel for a modal sheet; none: the sales screen alone shows the bill.
    std::function<QWidget *()> makeBillPanel;
    std::function<ScreenCatalogPtr()> screens;
};

// The journal's blocking error: titled "error", with the underlying failure below when given;
// completes when it is closed.
QCoro::Task<> journalAlert(QWidget *context, QString message, std::optional<QString> details = std::nullopt);

// One step back from a page of the journal: the sheet it is on, else the pane's page or
// the route.
void closeJournalPage(QWidget *page);

// A labelled text field of the search forms, added to the column.
QLineEdit *addSearchField(QLayout *column, QWidget *parent, const char *name, const QString &label,
                          const QString &icon = {});
// The column of a journal tab's body, at most 600 wide; its host is the column's parent widget.
QVBoxLayout *journalColumn(QWidget *owner);

namespace journal_prefs {
// The preview's rendering as the settings choose it.
struct Rendering
{
    QString format;                    // "Png", "Pdf", "Html"
    std::optional<QString> receiptLayout; // "Slip", "Invoice"; none: "Slip" is sent
    std::optional<QString> orientation;   // only with "Invoice"
    std::optional<qint64> layout;         // only with "Invoice"
};
// Read from the preferences: orientation and layout only for the "Invoice" layout.
Rendering rendering(DataService *state);
} // namespace journal_prefs
