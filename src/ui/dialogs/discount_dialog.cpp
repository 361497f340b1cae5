/*
 * Edits one percentage as text and hands it to the bill on confirmation. Step buttons, presets,
 * the clear button and the reset button go through setText(), so the field's text is the only
 * state the user changes and nothing reaches the bill before setData(). That method has the text
 * checked, passes the number to the data service, emits applied() and closes the page. The page
 * can stand in a modal sheet or in a layout pane, and closing looks for them in that order.
 */
#include "ui/dialogs/discount_dialog.h"

#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "core/rules/bill_header_rules.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/main_input.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 420;
constexpr int kPresets[2][4] = {{5, 10, 15, 20}, {30, 40, 50, 75}};

KitButton *presetButton(int percent, QWidget *parent)
{
    auto *button = new KitButton(QStringLiteral("%1%").arg(percent), parent);
    button->setObjectName(QStringLiteral("discountPreset%1").arg(percent));
    const QColor fill = theme::tertiary().isValid() ? theme::tertiary() : theme::secondary();
    button->setFillColor(fill);
    button->setFixedSize(75, 40);
    return button;
}

KitButton *stepButton(const QString &objectName, const QString &icon, QWidget *parent)
{
    auto *button = new KitButton(QString(), parent);
    button->setObjectName(objectName);
    button->setIconName(icon);
    // Without focus of its own a click leaves the caret in the field, so typing can go on after a
    // step.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kit::kMinTouch, kit::kMinTouch);
    return button;
}

// Inside a modal layer the layer is dismissed, else the pane's route is popped; a page in neither
// place stays as it is. The layer is tested first, so a page inside both loses only the layer.
void closeOwnPage(QWidget *page)
{
    if (ModalLayer *layer = ModalLayer::enclosing(page))
        layer->dismiss();
    else if (AdaptiveLayoutRoute::isInsidePane(page))
        AdaptiveLayoutRoute::pop(page);
}

} // namespace

DiscountDialog::DiscountDialog(DataService *data, QWidget *parent)
    : QWidget(parent), m_data(data), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("discountDialog"));
    m_field->setObjectName(QStringLiteral("discountField"));

    // A narrow form stays readable on a wide sheet.
    setMaximumWidth(kWidth + 32);
    auto *column = new QVBoxLayout(this);
    // The two side margins of 16 are the 32 added to the maximum width, which leaves 420 for the
    // content.
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(6);
    MainInput::Options input;
    input.hint = l10n::tr(QStringLiteral("discount"));
    input.label = l10n::tr(QStringLiteral("discount"));
    input.prefixIcon = QStringLiteral("gift");
    input.numericKeyboard = true;
    input.inputFormatters.append(std::make_shared<DecimalTextInputFormatter>(2));
    input.onSubmit = [this] { setData(); };
    // Clearing writes a zero instead of an empty text, so a confirmation right after it has a
    // number to read.
    input.onClear = [this] { setText(QStringLiteral("0,00")); };
    // The field takes the row less its two step buttons.
    input.width = kWidth - 2 * kit::kMinTouch - 12;
    fieldRow->addWidget(new MainInput(m_field, std::move(input), this));
    KitButton *plus = stepButton(QStringLiteral("discountPlus"), QStringLiteral("plus"), this);
    KitButton *minus = stepButton(QStringLiteral("discountMinus"), QStringLiteral("minus"), this);
    fieldRow->addWidget(plus);
    fieldRow->addWidget(minus);
    column->addLayout(fieldRow);
    connect(plus, &KitButton::clicked, this, [this] { setText(bill_header::discountPlus(text())); });
    connect(minus, &KitButton::clicked, this, [this] { setText(bill_header::discountMinus(text())); });

    column->addSpacing(15);
    for (int r = 0; r < 2; ++r) {
        if (r == 1)
            column->addSpacing(5);
        auto *presets = new QHBoxLayout;
        presets->setSpacing(5);
        for (int percent : kPresets[r]) {
            KitButton *button = presetButton(percent, this);
            presets->addWidget(button);
            // percent is captured by value because the loop variable is gone when the click comes;
            // 15 becomes "15,00".
            connect(button, &KitButton::clicked, this,
                    [this, percent] { setText(QStringLiteral("%1,00").arg(percent)); });
        }
        presets->addStretch();
        column->addLayout(presets);
    }

    column->addSpacing(16);
    ActionButtons::Options actions;
    actions.onConfirm = [this] { setData(); };
    actions.onCancel = [this] { cleanForm(); };
    auto *buttons = new ActionButtons(std::move(actions), this);
    buttons->confirmButton()->setObjectName(QStringLiteral("discountConfirm"));
    buttons->cancelButton()->setObjectName(QStringLiteral("discountReset"));
    column->addWidget(buttons);
    column->addStretch();

    setText(getDoubleInPriceFormat(data ? data->bill()->defaultDiscount() : 0.0));
}

QString DiscountDialog::text() const
{
    return m_field->text();
}

void DiscountDialog::setText(const QString &text)
{
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
}

void DiscountDialog::setData()
{
    // An empty result means refused, which is different from an accepted 0; the return leaves the
    // page open with the text still there to correct.
    const std::optional<double> percent = bill_header::acceptedDiscount(text());
    if (!percent) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(l10n::tr(QStringLiteral("errorDiscount")), UiBridge::ToastKind::Error);
        return;
    }
    if (m_data)
        m_data->calculateDiscount(*percent);
    // The signal goes out before the page closes, so a listener still finds the page and its text.
    Q_EMIT applied();
    closeOwnPage(this);
}

void DiscountDialog::cleanForm()
{
    setText(QStringLiteral("0,00"));
}

// The dialog is built without a parent and handed to the modal; nothing waits for an answer, since
// setData() does the work itself.
void openDiscountDialog(QWidget *context, DataService *data)
{
    MyModalOptions options;
    options.anchor = QStringLiteral("popust-na-račun");
    async::startDetached(myModal(context, new DiscountDialog(data), std::move(options)),
                         QStringLiteral("whole-bill discount"));
}
