// The bill line editor: the unit price, quantity, line discount and VAT label of one line.
// From the bill table it edits a line of the bill (the confirmed line replaces it); from the
// sales screen it completes a new line, which is added like any sale. The rules are
// line_edit's; the dialog shows the fields and forwards.
#pragma once

#include "core/models/invoice/item.h"
#include "core/models/lpfr/status.h"
#include "ui/dialogs/kit_dialog.h"

#include <QList>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class KitButton;

class ItemQuantity : public KitDialog
{
    Q_OBJECT
public:
    struct Options
    {
        Item item;
        // The row of the bill line being edited; none for a new line.
        std::optional<qsizetype> row;
        bool eInvoiceMode = false;
        // The panel's width; the dialog keeps at most 390 of height.
        int width = 420;
    };

    explicit ItemQuantity(Options options, QWidget *parent = nullptr);

    static constexpr int kMaxHeight = 390;
    static constexpr int kMaxWidth = 560;

    // Opens the editor on the bill's line at row, or on a new line; returns at once.
    static void openForLine(QWidget *context, int row, int width);
    static void openForNew(QWidget *context, Item item, int width);

    std::optional<QSize> preferredSizeFor(const QSize &area) const override;

    // Parts: "itemPrice", "itemQuantity", "itemDiscount", "itemDiscountPlus",
    // "itemDiscountMinus", "itemVat", and the confirm and cancel buttons of ActionButtons.
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();
    void chooseVat();
    void showVat();

    Options m_options;
    QList<TaxRate> m_knownRates;
    QStringList m_selectedLabels;
    QLineEdit *m_price;
    QLineEdit *m_quantity;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_vat = nullptr;
};
