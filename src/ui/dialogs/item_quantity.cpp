/*
 * Edits the price, quantity, discount and tax group of one bill line, existing or new.
 * openForLine() and openForNew() fill the options and start openEditor(), which takes a prebuilt
 * hidden editor when it fits and builds one otherwise, then has the next one prepared after
 * closing. Shape holds what decides how the editor is built, so equal shapes mean it can be
 * reused; showLine() puts in everything that belongs to the line itself. On confirm() the texts
 * are validated, the result is handed to a detached commit and the dialog closes.
 */
#include "ui/dialogs/item_quantity.h"

#include "core/localization/localization.h"
#include "core/middleware/time_outs.h"
#include "core/services/data_service.h"
#include "core/services/line_editing.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/rules/line_edit_rules.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/main_input.h"
#include "ui/widgets/primitives/quantity_item.h"
#include "ui/widgets/primitives/wrapping_label.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <exception>
#include <utility>

namespace {

// Reads as off when there are no preferences. The data service itself must exist, which is why
// prepareSpare() tests for it before asking for a shape.
bool switchOn(const pref::Switch &key)
{
    const Preferences *prefs = DataService::instance()->prefs();
    return prefs && key.isOn(*prefs);
}

// The editor built ahead for the next line, in a hidden holder that is never shown: a child,
// as on its layer, styled with the application's font and palette, as a layer's window
// gives its content.
QPointer<ItemQuantity> g_spare;

// Created on first use. Widgets must be destroyed while the application object still exists, so a
// post routine deletes the holder, and with it a spare that is still its child; g_spare then turns
// null by itself.
QWidget *spareHolder()
{
    static QPointer<QWidget> holder;
    if (!holder) {
        holder = new QWidget;
        qAddPostRoutine([] { delete holder; });
    }
    return holder;
}

QCoro::Task<> openEditor(QPointer<QWidget> context, ItemQuantity::Options options)
{
    // Built on its layer: moved there afterwards, all of its fields would be styled again.
    std::function<QDialog *(QWidget *)> build = [options](QWidget *parent) -> QDialog * {
        if (ItemQuantity *spare = ItemQuantity::takeSpare(options, parent))
            return spare;
        return new ItemQuantity(options, parent);
    };
    // The build function is passed instead of a finished dialog so that the editor gets its final
    // parent at once. It owns a copy of the options, as does the line after the wait.
    co_await kit::openDialog(context, std::move(build));
    // Building the editor is most of what opening it costs: the next one is ready.
    ItemQuantity::prepareSpare(options);
}

// The context ties the toast to the editor it is about.
void toastError(QWidget *context, const QString &key)
{
    ToastOptions options;
    options.context = context;
    options.type = ToastType::Error;
    showToast(l10n::tr(key), options);
}

} // namespace

// The shape is computed from m_options because the parameter has been moved from by then. The font
// and palette are recorded as they were at building time, for takeSpare() to compare with those of
// the later parent.
ItemQuantity::ItemQuantity(Options options, QWidget *parent)
    : KitDialog(parent)
    , m_options(std::move(options))
    , m_shape(shapeFor(m_options))
    , m_builtFont(font())
    , m_builtPalette(palette())
    , m_price(new QLineEdit)
    , m_quantity(new QLineEdit)
{
    setObjectName(QStringLiteral("itemQuantity"));
    // Longer content scrolls: the fields sit in a scroll area, while the buttons are added to the
    // body below it and stay in view.
    setMaximumHeight(kMaxHeight);
    const bool priceLocked = m_shape.priceLocked;
    // The card is at most kMaxWidth wide; the fields share what its padding leaves.
    const int width = m_shape.width - 2 * 24 - 12;

    m_price->setObjectName(QStringLiteral("itemPrice"));
    m_quantity->setObjectName(QStringLiteral("itemQuantity"));

    // The scroll area stands in the card before anything is put in it: under the
    // application's style sheet every widget moved to another parent is styled again with
    // all it holds, so the fields are placed once, where they stay.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body()->addWidget(scroll, 1);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A long name wraps; the layout asks its height many times while the editor opens.
    m_name = new WrappingLabel;
    m_name->setObjectName(QStringLiteral("itemName"));
    m_name->setFont(kit::font(this, 16, QFont::Bold));
    column->addWidget(m_name);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setLineWidth(2);
    column->addWidget(divider);
    column->addWidget(new QLabel(l10n::tr(QStringLiteral("changeQuantityAndPrice"))));

    MainInput::Options priceOptions;
    priceOptions.hint = l10n::tr(QStringLiteral("price"));
    priceOptions.prefixIcon = QStringLiteral("payments");
    priceOptions.inputFormatters.append(std::make_shared<DecimalTextInputFormatter>(2));
    priceOptions.numericKeyboard = true;
    // A locked price also makes the discount field read-only further down, as both use the same
    // flag.
    priceOptions.readOnly = priceLocked;
    priceOptions.width = width;
    column->addWidget(new MainInput(m_price, std::move(priceOptions)));

    QuantityItem::Options quantityOptions;
    // Whether decimals are accepted is fixed when the field is built, so this preference is part
    // of the shape; changing it makes an existing spare unusable.
    quantityOptions.digitsOnly = m_shape.noDecimals;
    quantityOptions.numericKeyboard = true;
    quantityOptions.scaleEnabled = m_shape.scaleEnabled;
    // Leaves room for the buttons beside the field. With a shape width of 400 the inputs get 400 -
    // 48 - 12 = 340, so the quantity field is 190 wide with the scale and 240 without it.
    quantityOptions.width = width - (quantityOptions.scaleEnabled ? 150 : 100);
    quantityOptions.onSubmit = [this] { confirm(); };
    column->addWidget(new QuantityItem(m_quantity, std::move(quantityOptions)));

    // m_discount stays null when no discount may be given; showLine() and confirm() test the
    // pointer instead of asking for the right again.
    if (m_shape.discount) {
        column->addWidget(new QLabel(l10n::tr(QStringLiteral("itemDiscount"))));
        m_discount = new QLineEdit;
        m_discount->setObjectName(QStringLiteral("itemDiscount"));
        auto *row = new QHBoxLayout;
        MainInput::Options discountOptions;
        discountOptions.hint = l10n::tr(QStringLiteral("discount"));
        discountOptions.inputFormatters.append(std::make_shared<DecimalTextInputFormatter>(2));
        discountOptions.numericKeyboard = true;
        discountOptions.readOnly = priceLocked;
        discountOptions.width = width - 100;
        discountOptions.onClear = [this] { m_discount->setText(QStringLiteral("0,00")); };
        row->addWidget(new MainInput(m_discount, std::move(discountOptions)));
        // Builds both step buttons; they differ only in name, icon and the function that turns the
        // current text into the next one. The click handler copies that function pointer, since
        // this helper ends with the constructor.
        auto step = [this, row](const char *objectName, const QString &icon, QString (*next)(const QString &)) {
            auto *button = new KitButton;
            button->setObjectName(QLatin1String(objectName));
            button->setIconName(icon);
            button->setFixedSize(44, 44);
            connect(button, &QPushButton::clicked, this, [this, next] {
                m_discount->setText(next(m_discount->text()));
                m_discount->setCursorPosition(int(m_discount->text().size()));
            });
            row->addWidget(button);
        };
        step("itemDiscountPlus", QStringLiteral("plus"), &line_edit::discountPlus);
        step("itemDiscountMinus", QStringLiteral("minus"), &line_edit::discountMinus);
        column->addLayout(row);
    }

    // m_vat is null without this block, and showVat() then does nothing, while the line's labels
    // are still kept in m_selectedLabels.
    if (m_shape.vat) {
        m_vat = new QLineEdit;
        m_vat->setObjectName(QStringLiteral("itemVat"));
        // The text is only a display of m_selectedLabels; it changes through the picker or the
        // clear button, not by typing.
        m_vat->setReadOnly(true);
        MainInput::Options vatOptions;
        vatOptions.hint = l10n::tr(QStringLiteral("vatGroup"));
        vatOptions.label = l10n::tr(QStringLiteral("vatGroup"));
        vatOptions.prefixIcon = QStringLiteral("percent");
        vatOptions.width = width;
        // Clearing empties the labels as well as the text, so confirm() passes an empty selection
        // to the validation.
        vatOptions.onClear = [this] {
            m_selectedLabels.clear();
            showVat();
        };
        auto *vatInput = new MainInput(m_vat, std::move(vatOptions));
        column->addWidget(vatInput);
        // A line edit has no clicked signal, so a tap is caught in eventFilter() to open the
        // picker.
        m_vat->installEventFilter(this);
    }
    column->addStretch(1);

    ActionButtons::Options buttons;
    buttons.onConfirm = [this] { confirm(); };
    buttons.onCancel = [this] { reject(); };
    body()->addWidget(new ActionButtons(std::move(buttons)));
    // Comes last because it writes into the optional fields too and skips those that are still
    // null.
    showLine();
}

// Gathers what the constructor bases its layout on. A new setting that changes how the editor is
// built belongs here, or a spare built under the old setting would be reused.
ItemQuantity::Shape ItemQuantity::shapeFor(const Options &options)
{
    Shape shape;
    // Capped first, so two requested widths above the maximum give the same shape and can share a
    // spare.
    shape.width = std::min(options.width, kMaxWidth);
    shape.priceLocked = options.item.priceLocked.value_or(false);
    shape.noDecimals = switchOn(pref::kDisableQuantityDecimals);
    shape.scaleEnabled = switchOn(pref::kPrefScaleEnabled);
    // The discount only for a signed-in cashier who may give one (not the temporary one).
    const std::optional<Cashier> &cashier = DataService::instance()->cashier();
    shape.discount = switchOn(pref::kDiscountOnItemAllowed) && cashier
                     && cashier->hasRights(QStringLiteral("invoice"), QStringLiteral("discount"));
    // The tax group cannot be changed here in e-invoice mode, whatever the preference says.
    shape.vat = !options.eInvoiceMode && switchOn(pref::kVatChangeOnInvoiceAllowed);
    // Labels are translated while the editor is being built, so a spare made in another language
    // must not match.
    shape.locale = Localization::instance()->localeKey();
    return shape;
}

// Resets everything that depends on the line, so a reused editor keeps no text or label from the
// options it was built with.
void ItemQuantity::showLine()
{
    const Item &item = m_options.item;
    // Read anew for each line, and before the labels: both the label matching and the text of the
    // tax field below work from this list.
    m_knownRates = line_edit::knownTaxRates(DataService::instance()->lpfrStatus());
    m_name->setText(item.name);
    m_price->setText(line_edit::priceText(item.unitPrice));
    m_quantity->setText(line_edit::quantityText(item.quantity, m_shape.noDecimals));
    if (m_discount)
        m_discount->setText(line_edit::discountText(item.discount));
    m_selectedLabels = line_edit::knownLabels(item.labels, m_knownRates);
    showVat();
}

// Hands over the prepared editor, or null when there is none or it does not fit; the caller then
// builds its own.
ItemQuantity *ItemQuantity::takeSpare(const Options &options, QWidget *parent)
{
    // The global is emptied at once, so a spare is given out at most once and a rejected one is
    // not offered again.
    QPointer<ItemQuantity> spare = std::exchange(g_spare, nullptr);
    if (!spare)
        return nullptr;
    // A different font or palette would have all the fields styled again on the move, losing the
    // gain of building ahead, so such a spare is dropped.
    if (spare->m_shape != shapeFor(options) || spare->m_builtFont != parent->font()
        || spare->m_builtPalette != parent->palette()) {
        delete spare;
        return nullptr;
    }
    // Moved before it is filled. The new options replace the ones it was built with, including the
    // row, so confirm() acts on this line and not on an earlier one.
    spare->setParent(parent);
    spare->m_options = options;
    spare->showLine();
    return spare;
}

// Runs later from a timer, so that building does not hold up the closing of the editor just used.
// The options are copied because the caller's are gone by then; only their shape matters in the
// end, as takeSpare() replaces them.
void ItemQuantity::prepareSpare(const Options &options)
{
    QTimer::singleShot(timeouts::scaled(timeouts::kLineEditorSpare), qApp, [options] {
        // The state may have gone meanwhile (the program closing).
        if (!DataService::instance())
            return;
        // A spare of the same shape is kept; one of another shape is deleted and rebuilt below.
        if (g_spare && g_spare->m_shape == shapeFor(options))
            return;
        delete g_spare;
        g_spare = new ItemQuantity(options, spareHolder());
        // Laid out ahead at the size its layer will give it.
        if (QWidget *window = ModalLayer::rootWindow()) {
            const QSize area = window->size();
            const int margin = kit::DialogOptions{}.margin;
            // The preferred size is limited to the window less a margin on both sides. With a
            // margin of 16, an area 360 wide leaves at most 328.
            g_spare->resize(g_spare->preferredSizeFor(area)->boundedTo(area - QSize(2 * margin, 2 * margin)));
        }
        // A hidden widget's layout would otherwise wait until it is shown; activating it does that
        // work now.
        g_spare->layout()->activate();
    });
}

// Depends on the options and the area alone, not on the content, so the size can be worked out
// before the editor is shown. In a window smaller than the maximum, the window's size is the
// limit.
std::optional<QSize> ItemQuantity::preferredSizeFor(const QSize &area) const
{
    return QSize(std::min({m_options.width, kMaxWidth, area.width()}), std::min(kMaxHeight, area.height()));
}

bool ItemQuantity::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the button, and returning true keeps that event from the line edit.
    // Without a tax field no filter is installed here.
    if (watched == m_vat && event->type() == QEvent::MouseButtonRelease) {
        chooseVat();
        return true;
    }
    return KitDialog::eventFilter(watched, event);
}

// Shows the rate of the first selected label only. No label, or one without a known rate, leaves
// the field empty.
void ItemQuantity::showVat()
{
    if (!m_vat)
        return;
    std::optional<TaxRate> rate;
    if (!m_selectedLabels.isEmpty())
        rate = line_edit::rateOf(m_selectedLabels.first(), m_knownRates);
    m_vat->setText(rate ? rate->labelAndPercentage() : QString());
}

// Lists the known rates and marks the current one. With nothing selected the first rate is marked,
// but m_selectedLabels changes only when a row is chosen.
void ItemQuantity::chooseVat()
{
    QList<SelectRow> rows;
    // Rows are added in the order of m_knownRates, so the index that comes back can be used
    // directly in that list.
    for (const TaxRate &rate : std::as_const(m_knownRates))
        rows.append({rate.labelAndPercentage(), std::nullopt});
    std::optional<QString> selected;
    if (!m_selectedLabels.isEmpty()) {
        if (const std::optional<TaxRate> rate = line_edit::rateOf(m_selectedLabels.first(), m_knownRates))
            selected = rate->labelAndPercentage();
    } else if (!m_knownRates.isEmpty()) {
        selected = m_knownRates.first().labelAndPercentage();
    }
    QPointer<ItemQuantity> self(this);
    async::startDetached(showSelectRows(
                             this, rows,
                             [self](int index) {
                                 // The editor may have closed while the picker was open, and an
                                 // index outside the list is ignored.
                                 if (!self || index < 0 || index >= self->m_knownRates.size())
                                     return;
                                 // The choice replaces all labels of the line with this single
                                 // one.
                                 self->m_selectedLabels = {self->m_knownRates.at(index).label};
                                 self->showVat();
                             },
                             selected, l10n::tr(QStringLiteral("vatGroup"))),
                         QStringLiteral("vat picker"));
}

// The fields are passed on as text; parsing and the check of rights happen in validate(). The
// editor closes only on acceptance, so after a refusal the cashier can correct what was typed.
void ItemQuantity::confirm()
{
    DataService *state = DataService::instance();
    line_edit::Texts texts;
    texts.price = m_price->text();
    texts.quantity = m_quantity->text();
    // Without the discount field the line keeps its own discount.
    texts.discount = m_discount ? m_discount->text() : line_edit::discountText(m_options.item.discount);
    texts.selectedLabels = m_selectedLabels;
    // Whether a row is set tells the validation if an existing line is being changed or a new one
    // added.
    const line_edit::Outcome outcome = line_edit::validate(m_options.item, m_options.row.has_value(), texts,
                                                           line_editing::rightsOf(state));
    switch (outcome.kind) {
    case line_edit::Outcome::Kind::Invalid:
        toastError(this, outcome.messageKey);
        return;
    case line_edit::Outcome::Kind::RightRefused:
        return; // the state has shown the missing right, with the sign-in offer
    case line_edit::Outcome::Kind::Accepted:
        break;
    }
    try {
        // The bill reports its own refusals once it has decided; the dialog need not wait.
        async::startDetached(line_editing::commit(state, m_options.row, outcome.line),
                             QStringLiteral("line edit"));
    } catch (const std::exception &error) {
        qDebug() << "line edit failed:" << error.what();
        toastError(this, QStringLiteral("errorRequiredFields"));
        return;
    }
    // Closes as soon as the commit has been started, without waiting for it to finish.
    accept();
}

// Does nothing for a row outside the bill, for instance row 3 of a bill with three lines. The item
// is copied, so the line in the bill stays unchanged while the editor is open.
void ItemQuantity::openForLine(QWidget *context, int row, int width)
{
    DataService *state = DataService::instance();
    if (row < 0 || row >= state->currentInvoice().items.size())
        return;
    Options options;
    options.item = state->currentInvoice().items.at(row);
    options.row = row;
    options.eInvoiceMode = state->bill()->eInvoiceMode();
    options.width = width;
    async::startDetached(openEditor(context, std::move(options)), QStringLiteral("line editor"));
}

// Leaves the row unset, which is how confirm() and the commit tell a new line from an existing
// one.
void ItemQuantity::openForNew(QWidget *context, Item item, int width)
{
    Options options;
    options.item = std::move(item);
    options.width = width;
    async::startDetached(openEditor(context, std::move(options)), QStringLiteral("line editor"));
}
