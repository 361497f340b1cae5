/*
 * Asks for a quantity in one field, prefilled with the proposed number, and lets the dialog be
 * accepted only while quantity() can read a positive number from it.
 */
#include "ui/dialogs/tile_quantity_dialog.h"

#include "core/localization/localization.h"
#include "core/text/number_texts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/text_input_formatter.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TileQuantityDialog::TileQuantityDialog(const QString &name, double proposed, QWidget *parent)
    : KitDialog(parent)
{
    setObjectName(QStringLiteral("tileQuantityDialog"));
    setTitle(name);
    body()->addWidget(new QLabel(l10n::tr(QStringLiteral("quantity"))));
    m_field = new QLineEdit(getDoubleInQuantityFormat(proposed));
    m_field->setObjectName(QStringLiteral("tileQuantityField"));
    attachInputFormatters(m_field, {std::make_shared<DecimalTextInputFormatter>(3)});
    body()->addWidget(m_field);
    ActionButtons::Options buttons;
    // An unusable text makes confirming do nothing, so after an accept the caller can read
    // quantity() from the unchanged field.
    buttons.onConfirm = [this] {
        if (quantity())
            accept();
    };
    buttons.onCancel = [this] { reject(); };
    body()->addWidget(new ActionButtons(buttons));
}

std::optional<double> TileQuantityDialog::quantity() const
{
    const std::optional<double> value = readShownNumber(m_field->text());
    // Written as a negated comparison so that NaN is refused too: 0 and -1 give none, 0.5 is
    // returned.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}
