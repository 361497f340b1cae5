// The quantity of one line of a variable-quantity tile, asked when the tile is tapped.
#pragma once

#include "ui/dialogs/kit_dialog.h"

#include <optional>

class QLineEdit;

// The quantity of one line of a variable-quantity tile ("tileQuantityField").
class TileQuantityDialog : public KitDialog
{
    Q_OBJECT
public:
    TileQuantityDialog(const QString &name, double proposed, QWidget *parent = nullptr);
    // None when the text is not a quantity above 0.
    std::optional<double> quantity() const;

private:
    QLineEdit *m_field;
};
