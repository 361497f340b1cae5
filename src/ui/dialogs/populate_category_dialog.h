// The dialog that fills the tile grid with category tiles: add a tile for every category,
// for those without a top-level tile, or delete every category tile. It only shows and
// forwards; the actions come from the caller, which also closes it.
#pragma once

#include "ui/dialogs/kit_dialog.h"

#include <functional>

class KitButton;
class QToolButton;

class PopulateCategoryDialog : public KitDialog
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 280;
    static constexpr int kMaxWidth = 400;

    // addMissing and deleteAll may be empty: their buttons are then disabled (add-missing
    // also while no category lacks a tile). Children: "populateClose", "populateMessage",
    // "populateAddAll", "populateAddMissing", "populateDeleteAll".
    PopulateCategoryDialog(qsizetype categories, qsizetype missing, std::function<void()> addAll,
                           std::function<void()> addMissing, std::function<void()> deleteAll,
                           QWidget *parent = nullptr);

    // 80 % of the window's width, kept between 280 and 400.
    static int widthFor(int windowWidth);
    std::optional<QSize> preferredSizeFor(const QSize &area) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_close;
    QList<KitButton *> m_buttons;
};
