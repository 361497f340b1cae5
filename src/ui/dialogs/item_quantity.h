// The bill line editor: the unit price, quantity, line discount and VAT label of one line.
// From the bill table it edits a line of the bill (the confirmed line replaces it); from the
// sales screen it completes a new line, which is added like any sale. The rules are
// line_edit's; the dialog shows the fields and forwards.
#pragma once

#include "core/models/invoice/item.h"
#include "core/models/lpfr/status.h"
#include "ui/dialogs/kit_dialog.h"

#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>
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
    // The editor built ahead for these options (the line's values put in), or null when
    // none fits; it is then the caller's, under parent.
    static ItemQuantity *takeSpare(const Options &options, QWidget *parent);
    // Builds the next editor for options' shape once the window is quiet.
    static void prepareSpare(const Options &options);

    std::optional<QSize> preferredSizeFor(const QSize &area) const override;

    // What the editor's fields are built for, apart from the line's own values: one built
    // ahead for the same shape shows a line as one built for it.
    struct Shape
    {
        int width = 0;
        bool priceLocked = false;
        bool noDecimals = false;
        bool scaleEnabled = false;
        bool discount = false;
        bool vat = false;
        QString locale;
        bool operator==(const Shape &) const = default;
    };
    static Shape shapeFor(const Options &options);

    // Parts: "itemPrice", "itemQuantity", "itemDiscount", "itemDiscountPlus",
    // "itemDiscountMinus", "itemVat", and the confirm and cancel buttons of ActionButtons.
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The line's values into the fields.
    void showLine();
    void confirm();
    void chooseVat();
    void showVat();

    Options m_options;
    Shape m_shape;
    // What the fields were styled from; a spare is used only under the same.
    QFont m_builtFont;
    QPalette m_builtPalette;
    QLabel *m_name = nullptr;
    QList<TaxRate> m_knownRates;
    QStringList m_selectedLabels;
    QLineEdit *m_price;
    QLineEdit *m_quantity;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_vat = nullptr;
};
