// The cells of a grid of painted cards (tiles, a category's content, table positions): one
// row per cell, empty cells included. Each grid's model fills it from its records; a new
// set of cells announces only the rows that changed, so a reload repaints what differs.
#pragma once

#include "ui/screens/tiles/tile_cards.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

struct CardCell
{
    std::optional<tile_cards::CardContent> card; // none: an empty cell
    bool dimmed = false;      // being dragged
    bool framed = false;      // the current table: a dark inner border
    bool draggable = false;   // carries the move handle in edit mode
    bool hasCheckbox = false; // the default-table checkbox
    bool checked = false;
    QString dragPayload;      // what a drag of this cell carries
    // What a screen reader says besides the name (a price, a table's total).
    QString detail;

    bool operator==(const CardCell &other) const;
};

Q_DECLARE_METATYPE(CardCell)

class CardCellModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        CellRole = Qt::UserRole + 1, // the CardCell
    };

    explicit CardCellModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<CardCell> &cells() const { return m_cells; }
    const CardCell *cellAt(int row) const;

protected:
    // Rows added or removed at the end, dataChanged for the rows that differ.
    void setCells(QList<CardCell> cells);
    void setCell(int row, CardCell cell);

private:
    QList<CardCell> m_cells;
};
