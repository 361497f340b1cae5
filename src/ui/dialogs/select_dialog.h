// Picking one option from a list: each row shows the option's key (or "Izaberi" when it
// has none) over its text; the row of the selected key is outlined. A tap picks the row
// and closes the dialog.
#pragma once

#include "ui/dialogs/kit_dialog.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QListView;
class QStandardItemModel;

struct SelectRow
{
    std::optional<QString> key;
    std::optional<QString> text;
};

class SelectDialog : public KitDialog
{
    Q_OBJECT
public:
    SelectDialog(QList<SelectRow> rows, std::function<void(int)> onSelect,
                 std::optional<QString> selected, const QString &title, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    // The rows drawn with the outline of the selected key.
    QList<int> outlinedRows() const;
    // The list's size for a window of that size: 500 wide, or 80 % of a window narrower
    // than 750; 75 % of the window's height.
    static QSize listSizeFor(const QSize &window);

    std::optional<QSize> preferredSizeFor(const QSize &area) const override;

private:
    void pick(int row);

    QList<SelectRow> m_rows;
    std::function<void(int)> m_onSelect;
    std::optional<QString> m_selected;
    QListView *m_list;
    QStandardItemModel *m_model;
    bool m_picked = false;
};

// Completes when the dialog has closed; onSelect gets the index of the tapped row.
QCoro::Task<> showSelectRows(QWidget *context, QList<SelectRow> rows,
                             std::function<void(int)> onSelect, std::optional<QString> selected,
                             QString title);

// The rows of any option record with optional `key` and `text` (SelectItem).
template<typename Item>
QList<SelectRow> toSelectRows(const QList<Item> &items)
{
    QList<SelectRow> rows;
    rows.reserve(items.size());
    for (const Item &item : items)
        rows.append({item.key, item.text});
    return rows;
}

// The same for such records: showSelectDialog<SelectItem>(this, items, onSelect, key, title).
template<typename Item>
QCoro::Task<> showSelectDialog(QWidget *context, QList<Item> items,
                               std::function<void(const Item &)> onSelect,
                               std::optional<QString> selected, QString title)
{
    // Named values: GCC 12 destroys a temporary built inside a co_await argument twice.
    QList<SelectRow> rows = toSelectRows(items);
    std::function<void(int)> onRow = [items, onSelect](int index) {
        if (onSelect)
            onSelect(items.at(index));
    };
    co_await showSelectRows(context, std::move(rows), std::move(onRow), std::move(selected),
                            std::move(title));
}
