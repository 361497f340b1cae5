// The forms that set up a tile: AddItemForm for an article tile (default quantity or a
// variable quantity, colour) and GroupForm for a named, coloured cell (a group or category
// tile, or a table position). Each shows a live preview card and signals its values; the
// page that opened it connects with itself as the context, stores them and closes the
// sheet after a save.
#pragma once

#include "core/models/article.h"
#include "core/models/internal/position.h"
#include "core/models/shortcut.h"
#include "ui/screens/tiles/tile_cards.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <variant>

class QCheckBox;
class QLineEdit;
class TileColorPicker;

// One painted card at the widget's size.
class TileCardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TileCardWidget(QWidget *parent = nullptr) : QWidget(parent) {}
    void setCard(tile_cards::CardContent card);
    const tile_cards::CardContent &card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    tile_cards::CardContent m_card;
};

struct AddItemResult
{
    QString uuid;
    QString quantity; // as shown: "1,000", "0,000" or empty
    std::optional<QString> color;
};

class AddItemForm : public QWidget
{
    Q_OBJECT
public:
    explicit AddItemForm(Article article, std::optional<Shortcut> tile = std::nullopt, QWidget *parent = nullptr);

    // Parts: "addItemQuantity", "addItemVariable", "addItemClear", "addItemColors",
    // "addItemPreview", the buttons of ActionButtons.
    QString quantityText() const { return m_quantity; }
    bool isVariable() const { return m_variable; }

Q_SIGNALS:
    void saved(AddItemResult result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void replaceQuantity(const QString &text);

    Article m_article;
    std::optional<Shortcut> m_tile;
    QString m_quantity = QStringLiteral("1,000");
    bool m_variable = false;
    QRgb m_color;
    QLineEdit *m_field;
    QCheckBox *m_variableBox;
    TileColorPicker *m_picker;
    TileCardWidget *m_preview;
};

struct GroupFormResult
{
    QString name; // trimmed
    std::optional<QString> color;
    std::optional<qint64> posId;
};

class GroupForm : public QWidget
{
    Q_OBJECT
public:
    using Item = std::variant<std::monostate, Shortcut, Position>;

    explicit GroupForm(Item item = {}, tile_cards::CardIcon icon = tile_cards::CardIcon::Folder,
                       std::optional<QString> label = std::nullopt, QWidget *parent = nullptr);

    // Parts: "groupFormName", "groupFormColors", "groupFormPreview", the buttons.
    bool isReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    void saved(GroupFormResult result);
    void cancelled();

private:
    void refresh();

    Item m_item;
    tile_cards::CardIcon m_icon;
    std::optional<QRgb> m_color;
    bool m_readOnly = false;
    QLineEdit *m_name;
    TileColorPicker *m_picker;
    TileCardWidget *m_preview;
};
