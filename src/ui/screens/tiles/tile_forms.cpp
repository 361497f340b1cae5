// The article tile and group forms.
#include "ui/screens/tiles/tile_forms.h"

#include "core/localization/localization.h"
#include "core/text/number_texts.h"
#include "core/rules/tile_rules.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/tiles/tile_color_picker.h"
#include "ui/utils/theme.h"
#include "ui/utils/tile_colors.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/text_input_formatter.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Closes the sheet that holds the form.
void closeSheetOf(QWidget *form)
{
    // Does nothing when the form is not inside a layer.
    if (ModalLayer *layer = ModalLayer::enclosing(form))
        layer->dismiss();
}

std::optional<double> readQuantity(const QString &text)
{
    bool ok = false;
    const double value = backToDouble(text).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// Takes over the content and schedules a repaint; paintEvent draws it with the same paintCard as
// any other card, filling the whole widget.
void TileCardWidget::setCard(tile_cards::CardContent card)
{
    m_card = std::move(card);
    update();
}

void TileCardWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    tile_cards::paintCard(painter, QRectF(rect()), m_card);
}

// ---- AddItemForm ----

AddItemForm::AddItemForm(Article article, std::optional<Shortcut> tile, QWidget *parent)
    : QWidget(parent), m_article(std::move(article)),
      m_tile(std::move(tile)), m_color(articleColor(m_article))
{
    setObjectName(QStringLiteral("addItemForm"));
    if (m_tile) {
        // An existing tile's quantity is turned into the field's three-decimal text; a tile
        // without one starts at "1,000".
        m_quantity = m_tile->quantity
                         ? getQuantityInFormat(QString::number(*m_tile->quantity, 'f', 3)).value_or(QString())
                         : QStringLiteral("1,000");
        // Variable quantity has no value of its own in the result: it is the text "0,000", and
        // that exact text is compared here and in eventFilter.
        m_variable = m_quantity == QLatin1String("0,000");
        // The tile's own colour wins over the article's, which stays as the fallback for text that
        // cannot be read as a colour.
        if (m_tile->color)
            m_color = tile_rules::parseGroupColor(m_tile->color, m_color);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);

    auto *row = new QHBoxLayout;
    m_preview = new TileCardWidget;
    m_preview->setObjectName(QStringLiteral("addItemPreview"));
    m_preview->setFixedSize(90, 90);
    row->addWidget(m_preview);
    auto *description = new QLabel(m_article.name + u'\n' + getDoubleInPriceFormat(m_article.price));
    description->setWordWrap(true);
    row->addWidget(description, 1);
    layout->addLayout(row);

    const QString unit = m_article.uom && !m_article.uom->isEmpty() ? *m_article.uom : QStringLiteral("ком");
    layout->addWidget(new QLabel(l10n::tr(QStringLiteral("quantity")) + QStringLiteral(" (") + unit + u')'));
    auto *fieldRow = new QHBoxLayout;
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("addItemQuantity"));
    m_field->setPlaceholderText(l10n::tr(QStringLiteral("quantity")));
    m_field->setMaxLength(14);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    attachInputFormatters(m_field, {std::make_shared<DecimalTextInputFormatter>(3)});
    // Lets eventFilter see when the field loses focus.
    m_field->installEventFilter(this);
    // Typing updates only the stored text; the check box and the preview follow when the field
    // loses focus.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { m_quantity = text; });
    fieldRow->addWidget(m_field, 1);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("addItemClear"));
    clear->setText(QStringLiteral("✕"));
    clear->setMinimumSize(44, 44);
    connect(clear, &QToolButton::clicked, this, [this] {
        m_variable = true;
        replaceQuantity(QStringLiteral("0,000"));
        refresh();
    });
    fieldRow->addWidget(clear);
    layout->addLayout(fieldRow);

    m_variableBox = new QCheckBox(l10n::tr(QStringLiteral("variableQuantity")));
    m_variableBox->setObjectName(QStringLiteral("addItemVariable"));
    // The new state comes from m_variable, not from the box, and refresh then sets the box to
    // match. Ticking writes "0,000" and unticking "1,000", replacing whatever was typed.
    connect(m_variableBox, &QCheckBox::clicked, this, [this] {
        m_variable = !m_variable;
        replaceQuantity(m_variable ? QStringLiteral("0,000") : QStringLiteral("1,000"));
        refresh();
    });
    layout->addWidget(m_variableBox);

    layout->addSpacing(20);
    layout->addWidget(new QLabel(l10n::tr(QStringLiteral("groupSelectColor"))));
    m_picker = new TileColorPicker;
    m_picker->setObjectName(QStringLiteral("addItemColors"));
    m_picker->setPicked(m_color);
    connect(m_picker, &TileColorPicker::colorPicked, this, [this](QRgb color) {
        m_color = color;
        refresh();
    });
    layout->addWidget(m_picker);

    ActionButtons::Options buttons;
    // Hands out the quantity as the text in the field, not as a number. Confirming only emits the
    // signal; unlike cancelling, it does not close the sheet here.
    buttons.onConfirm = [this] { emit saved({m_article.uuid, m_quantity, tile_rules::colorText(m_color)}); };
    buttons.onCancel = [this] { closeSheetOf(this); };
    layout->addWidget(new ActionButtons(buttons));
    layout->addStretch(1);
    // Comes last, because both calls use the field, the check box and the preview, which must
    // exist by then.
    replaceQuantity(m_quantity);
    refresh();
}

void AddItemForm::replaceQuantity(const QString &text)
{
    // Blocking the field's signals keeps textChanged from firing, so m_quantity has to be set by
    // hand below.
    const QSignalBlocker block(m_field);
    m_field->setText(text);
    m_quantity = text;
}

bool AddItemForm::eventFilter(QObject *watched, QEvent *event)
{
    // Judged only on leaving the field, so that the box does not flip while a number is half
    // typed. The event still goes on to the base class, and the field handles it as usual.
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        m_variable = m_quantity == QLatin1String("0,000");
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void AddItemForm::refresh()
{
    const QSignalBlocker block(m_variableBox);
    m_variableBox->setChecked(m_variable);
    // A throwaway tile built from the form's current state, so that the preview goes through
    // articleCard like a stored tile. No picture is passed, so the preview shows the coloured box
    // with the name.
    Shortcut tile;
    tile.articleUuid = m_article.uuid;
    tile.name = m_article.name;
    tile.color = tile_rules::colorText(m_color);
    // None while the text is not a number.
    tile.quantity = readQuantity(m_quantity);
    tile.article = m_article;
    m_preview->setCard(tile_cards::articleCard(tile, std::nullopt, false, theme::primary().rgba()));
}

// ---- GroupForm ----

GroupForm::GroupForm(Item item, tile_cards::CardIcon icon, std::optional<QString> label, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_icon(icon)
{
    setObjectName(QStringLiteral("groupForm"));
    std::optional<QString> name;
    std::optional<QString> color;
    // The item may hold a tile, a position or neither; with neither, name and colour start unset.
    if (const Shortcut *tile = std::get_if<Shortcut>(&m_item)) {
        // A category tile's name is the category's.
        m_readOnly = tile_rules::isCategory(*tile);
        name = tile->name;
        color = tile->color;
    } else if (const Position *position = std::get_if<Position>(&m_item)) {
        name = position->name;
        color = position->color;
    }
    // The colour is read as hexadecimal. Missing or unreadable text leaves m_color unset, which is
    // kept apart from a real choice: the picker and the preview then show the primary colour, and
    // the result carries none.
    if (color) {
        bool ok = false;
        const uint value = color->toUInt(&ok, 16);
        if (ok)
            m_color = QRgb(value);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    m_preview = new TileCardWidget;
    m_preview->setObjectName(QStringLiteral("groupFormPreview"));
    m_preview->setFixedSize(120, 120);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);

    const QString fieldLabel = label.value_or(l10n::tr(QStringLiteral("groupName")));
    layout->addWidget(new QLabel(fieldLabel));
    m_name = new QLineEdit(name.value_or(QString()));
    m_name->setObjectName(QStringLiteral("groupFormName"));
    m_name->setPlaceholderText(fieldLabel);
    m_name->setClearButtonEnabled(!m_readOnly);
    // Only the name is locked; the colour of a category tile can still be changed.
    m_name->setEnabled(!m_readOnly);
    layout->addWidget(m_name);

    layout->addSpacing(10);
    layout->addWidget(new QLabel(l10n::tr(QStringLiteral("groupSelectColor"))));
    m_picker = new TileColorPicker;
    m_picker->setObjectName(QStringLiteral("groupFormColors"));
    m_picker->setPicked(m_color);
    connect(m_picker, &TileColorPicker::colorPicked, this, [this](QRgb picked) {
        m_color = picked;
        refresh();
    });
    layout->addWidget(m_picker);

    ActionButtons::Options buttons;
    buttons.onConfirm = [this] {
        GroupFormResult result;
        result.name = m_name->text().trimmed();
        if (m_color)
            result.color = tile_rules::colorText(*m_color);
        // The id of the edited record goes back with the result, so that the receiver knows what
        // to update. It is not set here when the form holds neither kind.
        if (const Shortcut *tile = std::get_if<Shortcut>(&m_item))
            result.posId = tile->id;
        else if (const Position *position = std::get_if<Position>(&m_item))
            result.posId = position->id;
        emit saved(result);
    };
    // Cancel leaves the form: the sheet closes with nothing saved.
    buttons.onCancel = [this] {
        // Emitted before the sheet is dismissed, while the form is sure to exist still.
        emit cancelled();
        closeSheetOf(this);
    };
    layout->addWidget(new ActionButtons(buttons));
    layout->addStretch(1);
    refresh();
}

// Reads the name straight from the field and passes no colour when none is set, which makes
// groupCard fall back to the primary colour.
void GroupForm::refresh()
{
    m_preview->setCard(tile_cards::groupCard(
        m_name->text(), m_color ? std::optional<QString>(tile_rules::colorText(*m_color)) : std::nullopt,
        theme::primary().rgba(), m_icon));
}
