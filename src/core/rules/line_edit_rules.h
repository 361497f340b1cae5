// The bill line editor's rules, without the dialog: the texts it opens with, the discount
// steps, and the chain of checks that turns the typed texts into the new line.
#pragma once

#include "core/models/invoice/item.h"
#include "core/models/lpfr/status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace line_edit {

// Every rate of the status's current tax rates, categories in order, rates in theirs.
QList<TaxRate> knownTaxRates(const std::optional<Status> &status);
// The line's labels that a known rate bears.
QStringList knownLabels(const QStringList &labels, const QList<TaxRate> &rates);
// The known rate bearing the label.
std::optional<TaxRate> rateOf(const QString &label, const QList<TaxRate> &rates);

// The field texts on opening.
QString priceText(double unitPrice);                       // "1.234,50", "" when none
QString quantityText(double quantity, bool noDecimals);    // "2,000" or "2"
QString discountText(double discount);                     // "10,00"

// The discount buttons: + up to "99,00", − never below 0.
QString discountPlus(const QString &text);
QString discountMinus(const QString &text);

struct Texts
{
    QString price;
    QString quantity;
    QString discount;
    QStringList selectedLabels;
};

// The rights the chain asks for; each shows its own refusal.
struct Rights
{
    std::function<bool()> canRemoveItems;
    std::function<bool(double oldPrice, double newPrice)> priceChange;
};

struct Outcome
{
    enum class Kind {
        Accepted,
        Invalid,        // a toast with messageKey; the dialog stays open
        RightRefused,   // the rights check showed its alert; the dialog stays open
    };
    Kind kind = Kind::Accepted;
    QString messageKey;
    Item line; // the new line when accepted
};

// The checks in their order: price, quantity, the right to lower a quantity (existing
// lines only), the right to change the price, discount, tax label. The new line keeps the
// edited line's promotion only when the discount did not move by 0.005 or more.
Outcome validate(const Item &line, bool existingLine, const Texts &texts, const Rights &rights);

// With grouping on, a line of the bill equal to the new one (same identity, unit price,
// discount and promotion) takes it in: the new quantity is the sum, at 3 decimals. The
// lines are the bill without the line being edited.
void addEqualLineQuantity(Item &line, const QList<Item> &others, bool grouping);

} // namespace line_edit
