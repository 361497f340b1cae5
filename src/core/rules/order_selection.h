// Which lines of a hand-made work order are ticked and where each goes: the kitchen or the
// bar. Every opening starts from the articles' own work-order printers; a line without one
// starts unticked with the shop's default printer. The select-all row follows the lines.
#pragma once

#include "core/models/internal/order_request.h"
#include "core/models/invoice/item.h"

#include <QHash>
#include <QList>
#include <QString>

class Preferences;

namespace order_selection {

inline const QString kKitchen = QStringLiteral("kitchen");
inline const QString kBar = QStringLiteral("bar");

// The preference "defaultOrder"; "kitchen" when absent or without a store.
QString defaultPrinter(const Preferences *prefs);
// Appends the line to the kitchen or the bar list by its printer, exactly "KITCHEN" or
// "BAR"; any other printer leaves it out.
void addToOrder(OrderRequest &request, const Item &line, const std::optional<QString> &printer);

// A line's row text: its name and its quantity as a plain real number ("Кафа 2.0").
QString lineTitle(const Item &line);
QString quantityText(double quantity);

class Selection
{
public:
    Selection() = default;
    // The lines in their order; each starts from its work-order printer.
    Selection(QList<Item> lines, QString defaultPrinter);

    const QList<Item> &lines() const { return m_lines; }
    // A line missing from the map counts as ticked.
    bool isTicked(const QString &uniqueId) const { return m_ticked.value(uniqueId, true); }
    // A line missing from the map goes to the kitchen.
    QString printerOf(const QString &uniqueId) const { return m_printer.value(uniqueId, kKitchen); }
    bool allTicked() const { return m_allTicked; }
    // "" when the lines go to different printers.
    QString allPrinter() const { return m_allPrinter; }

    void setTicked(const QString &uniqueId, bool ticked);
    void setPrinter(const QString &uniqueId, const QString &printer);
    // The select-all row: every line, ticked or not, takes the value.
    void setAllTicked(bool ticked);
    void setAllPrinter(const QString &printer);

    // The request skeleton with the ticked lines appended, in line order, to the kitchen
    // or the bar list; a list exists only when a line went into it.
    OrderRequest fill(OrderRequest request) const;

private:
    void updateSelectAll();

    QList<Item> m_lines;
    QHash<QString, bool> m_ticked;
    QHash<QString, QString> m_printer;
    bool m_allTicked = true;
    QString m_allPrinter = kKitchen;
};

} // namespace order_selection
