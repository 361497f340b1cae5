/*
 * Keeps the tick and printer choices for the lines of a work order and turns them into the
 * request's kitchen and bar lists. Choices are held in two maps keyed by a line's uniqueId(), so
 * lines with the same id share them. Changing one line recomputes the select-all row, while
 * changing that row overwrites all lines. fill() reads the final state and passes the ticked lines
 * to addToOrder().
 */
#include "core/rules/order_selection.h"

#include "core/prefs/preference_keys.h"

namespace order_selection {

QString defaultPrinter(const Preferences *prefs)
{
    return prefs ? pref::kDefaultOrder.value(*prefs) : kKitchen;
}

QString quantityText(double quantity)
{
    // Fifteen significant digits hide binary residue. A whole number such as 2 prints as "2" and
    // gets ".0" added; exponents, nan and inf are recognised by their letters and left alone.
    QString text = QString::number(quantity, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

QString lineTitle(const Item &line)
{
    return line.name + u' ' + quantityText(line.quantity);
}

Selection::Selection(QList<Item> lines, QString defaultPrinter)
    : m_lines(std::move(lines)), m_allPrinter(defaultPrinter)
{
    // The article's printer is written in capitals, while the maps hold the lower-case names that
    // the selection compares with.
    for (const Item &line : std::as_const(m_lines)) {
        const QString id = line.uniqueId();
        if (line.workOrderPrinter == u"KITCHEN") {
            m_ticked.insert(id, true);
            m_printer.insert(id, kKitchen);
        } else if (line.workOrderPrinter == u"BAR") {
            m_ticked.insert(id, true);
            m_printer.insert(id, kBar);
        } else {
            m_ticked.insert(id, false);
            m_printer.insert(id, defaultPrinter);
        }
    }
    updateSelectAll();
}

void Selection::setTicked(const QString &uniqueId, bool ticked)
{
    m_ticked.insert(uniqueId, ticked);
    updateSelectAll();
}

void Selection::setPrinter(const QString &uniqueId, const QString &printer)
{
    m_printer.insert(uniqueId, printer);
    updateSelectAll();
}

void Selection::setAllTicked(bool ticked)
{
    m_allTicked = ticked;
    // Clearing first leaves only the ids of the current lines. The select-all value is set
    // directly, so no recomputation is needed.
    m_ticked.clear();
    for (const Item &line : std::as_const(m_lines))
        m_ticked.insert(line.uniqueId(), ticked);
}

void Selection::setAllPrinter(const QString &printer)
{
    m_allPrinter = printer;
    m_printer.clear();
    for (const Item &line : std::as_const(m_lines))
        m_printer.insert(line.uniqueId(), printer);
}

void Selection::updateSelectAll()
{
    // Without lines there is nothing to derive from, so the row keeps its last values, at first
    // ticked with the default printer.
    if (m_lines.isEmpty())
        return;
    bool all = true;
    for (const Item &line : std::as_const(m_lines))
        all = all && isTicked(line.uniqueId());
    m_allTicked = all;
    const QString first = printerOf(m_lines.first().uniqueId());
    bool same = true;
    // Unticked lines count too: one ticked line for the kitchen and one unticked for the bar still
    // give an empty printer.
    for (const Item &line : std::as_const(m_lines))
        same = same && printerOf(line.uniqueId()) == first;
    m_allPrinter = same ? first : QString();
}

OrderRequest Selection::fill(OrderRequest request) const
{
    // The request came in by value, so the caller's skeleton is unchanged. A ticked line whose
    // printer is neither of the two is left out.
    for (const Item &line : m_lines) {
        const QString id = line.uniqueId();
        if (!isTicked(id))
            continue;
        const QString printer = printerOf(id);
        // The middleware's names of the two printers.
        if (printer == kKitchen)
            addToOrder(request, line, QStringLiteral("KITCHEN"));
        else if (printer == kBar)
            addToOrder(request, line, QStringLiteral("BAR"));
    }
    return request;
}

void addToOrder(OrderRequest &request, const Item &line, const std::optional<QString> &printer)
{
    std::optional<QList<ArticlesForOrder>> *list = nullptr;
    if (printer == u"KITCHEN")
        list = &request.articlesForKitchen;
    else if (printer == u"BAR")
        list = &request.articlesForBar;
    else
        return;
    // The list is created with its first line, so an untouched printer stays without a value; a
    // list already in the request is extended.
    if (!*list)
        *list = QList<ArticlesForOrder>{};
    (*list)->append(ArticlesForOrder{line.name, line.quantity, line.gtin, line.plu});
}

} // namespace order_selection
