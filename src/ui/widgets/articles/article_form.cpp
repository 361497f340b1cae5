/*
 * Builds the form for a new article, a new variant or an existing article, and carries it through
 * loading, choosing, saving and deleting. The constructor fills the fields from source() and then
 * starts the loads, which write their own fields as the answers come. Members such as
 * m_categoryUuid, m_labels, m_taxReason and m_color hold what is saved beside what the widgets
 * show, and input() gathers both. confirm() leads to save(), which validates, stores the record
 * and then the picture. The form can close while a load waits, so each load tests a QPointer to it
 * before touching members again.
 */
#include "ui/widgets/articles/article_form.h"

#include "core/localization/localization.h"
#include "core/rules/tax_defaults.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_e_documents.h"
#include "core/platform/async_utils.h"
#include "core/platform/file_picking.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/article_picture.h"
#include "core/services/data_service.h"
#include "core/services/device_state.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/tiles/tile_color_picker.h"
#include "ui/utils/article_image_provider.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/utils/tile_colors.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/articles/article_variants.h"
#include "ui/widgets/articles/form_fields.h"
#include "ui/widgets/articles/secondary_page.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QEvent>
#include <QToolButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotimer.h>

#include <exception>

using form_fields::addedField;
using form_fields::lineEdit;

namespace {

constexpr int kSaveDelayMs = 300;
constexpr int kPictureBox = 120;

// A field that only shows a choice: a tap opens the choice.
class ChoiceField : public QLineEdit
{
public:
    // Read-only stops typing but not setText(), so the text changes only when the form's own code
    // sets or clears it.
    explicit ChoiceField(const QString &name, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setObjectName(name);
        setReadOnly(true);
    }

protected:
    // QLineEdit finishes its own handling of the release before the choice is opened.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Used both for the rows of chooseVat() and for the row marked there as selected, so the two texts
// match exactly. setLabels() shows the same text in the field.
QString rateKey(const TaxRate &rate)
{
    return rate.labelAndPercentage();
}

} // namespace

// Widgets are created in the order they are shown, then filled, then refreshed, and the loads
// start last. A coroutine runs at once up to its first wait: loadPicture() already repaints the
// picture and loadPrefsAndReasons() already writes tax fields before anything is awaited, so every
// widget they use must exist by then.
ArticleForm::ArticleForm(DataService *state, Options options, QWidget *parent)
    : QWidget(parent), m_state(state), m_options(std::move(options))
{
    setObjectName(QStringLiteral("articleForm"));
    if (m_state && m_state->device()) {
        // The rates are a copy taken when the form opens, flattened from the tax categories into
        // one list. Without a device status m_taxRates stays unset, the VAT choice has no rows and
        // no label is recognised.
        if (const std::optional<Status> &status = m_state->device()->lpfrStatus(); status && status->currentTaxRates) {
            QList<TaxRate> rates;
            for (const TaxCategory &category : status->currentTaxRates->taxCategories)
                rates.append(category.taxRates);
            m_taxRates = rates;
        }
        m_eInvoiceEnabled = m_state->device()->hasEfakturaAndApi();
    }
    const Article *from = source();
    const std::optional<Article> &edited = m_options.article;

    FormBuilder form(this);
    // The label gets its text from refreshVariantLine(); other articles have no such label, which
    // is why that method tests the pointer.
    if (isVariant()) {
        m_variantOf = new QLabel;
        m_variantOf->setObjectName(QStringLiteral("articleVariantOf"));
        form.add(m_variantOf);
    }

    // The picture block.
    form.add(new QLabel(l10n::tr(QStringLiteral("articleImage"))));
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("articlePicture"));
    m_picture->setFixedSize(kPictureBox, kPictureBox);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAutoFillBackground(true);
    m_picture->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so taps on it are caught in eventFilter().
    m_picture->installEventFilter(this);
    form.add(m_picture);
    m_pictureCamera = new KitButton(l10n::tr(QStringLiteral("articleImageCamera")));
    m_pictureCamera->setObjectName(QStringLiteral("articlePictureCamera"));
    m_pictureCamera->setKind(KitButton::Kind::Outlined);
    m_pictureCamera->setIconName(QStringLiteral("photo_camera"));
    connect(m_pictureCamera, &QPushButton::clicked, this, &ArticleForm::takePhoto);
    auto *pictureFile = new KitButton(l10n::tr(QStringLiteral("articleImageFile")));
    pictureFile->setObjectName(QStringLiteral("articlePictureFile"));
    pictureFile->setKind(KitButton::Kind::Outlined);
    pictureFile->setIconName(QStringLiteral("image_search"));
    connect(pictureFile, &QPushButton::clicked, this, &ArticleForm::pickPicture);
    // Offered only for an existing article that isn't a variant itself, so variants can't be
    // nested from here. A new article has no stored record yet that variants could refer to.
    if (edited && !edited->parentUuid) {
        m_variants = new KitButton;
        m_variants->setObjectName(QStringLiteral("articleVariants"));
        m_variants->setKind(KitButton::Kind::Text);
        connect(m_variants, &QPushButton::clicked, this, &ArticleForm::openVariants);
    }
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_pictureCamera);
    pictureRow->addWidget(pictureFile);
    if (m_variants)
        pictureRow->addWidget(m_variants);
    pictureRow->addStretch();
    form.add(pictureRow);
    auto *hint = new QLabel(l10n::tr(QStringLiteral("articleImageHint")));
    hint->setWordWrap(true);
    form.add(hint);
    m_pictureDelete = new KitButton(l10n::tr(QStringLiteral("articleImageDelete")));
    m_pictureDelete->setObjectName(QStringLiteral("articlePictureDelete"));
    m_pictureDelete->setFillColor(QColor(0xD3, 0x2F, 0x2F));
    m_pictureDelete->setIconName(QStringLiteral("delete"));
    connect(m_pictureDelete, &QPushButton::clicked, this, &ArticleForm::removePicture);
    form.add(m_pictureDelete);

    // Adds a cross to a field and returns the frame, so the caller can go on to hide it or add
    // another button. The function passed in must reset the members behind the field as well as
    // its text, since input() reads those members.
    const auto clearable = [](FieldFrame *frame, std::function<void()> clear) {
        frame->addTrailingButton(QStringLiteral("close"), std::move(clear));
        return frame;
    };

    m_category = new ChoiceField(QStringLiteral("articleCategory"),
                                 [this] { async::startDetached(chooseCategory(), QStringLiteral("article: category")); });
    // The field shows only the path, while m_categoryUuid is what gets saved. Clearing the text
    // alone would leave the article in its old category.
    m_categoryFrame = clearable(addedField(form, m_category, l10n::tr(QStringLiteral("selectCategoryTitle")),
                                           QStringLiteral("account_tree")),
                                [this] {
                                    m_category->clear();
                                    m_categoryUuid.clear();
                                });
    // Stays hidden until loadCategories() has found at least one category to choose from.
    m_categoryFrame->hide();

    m_name = lineEdit(QStringLiteral("articleName"));
    clearable(addedField(form, m_name, l10n::tr(QStringLiteral("articleName")), QStringLiteral("text_fields")),
              [this] { m_name->clear(); });
    m_uom = lineEdit(QStringLiteral("articleUom"), 5);
    clearable(addedField(form, m_uom, l10n::tr(QStringLiteral("uom")), QStringLiteral("scale")), [this] { m_uom->clear(); });
    m_price = lineEdit(QStringLiteral("articlePrice"), 14);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    attachInputFormatters(m_price, {std::make_shared<DecimalTextInputFormatter>(2)});
    clearable(addedField(form, m_price, l10n::tr(QStringLiteral("price")), QStringLiteral("payments")),
              [this] { m_price->clear(); });

    m_priceLocked = new QCheckBox(l10n::tr(QStringLiteral("priceLocked")));
    m_priceLocked->setObjectName(QStringLiteral("articlePriceLocked"));
    m_priceLocked->setMinimumHeight(44);
    form.add(m_priceLocked);
    m_sellable = new QCheckBox(l10n::tr(QStringLiteral("sellable")));
    m_sellable->setObjectName(QStringLiteral("articleSellable"));
    m_sellable->setMinimumHeight(44);
    form.add(m_sellable);

    m_qty = lineEdit(QStringLiteral("articleQty"), 14);
    // With the preference on, the quantity field takes digits only. Without a state or preferences
    // it falls back to the decimal formatter.
    const bool wholeQuantities = m_state && m_state->prefs() && pref::kDisableQuantityDecimals.isOn(*m_state->prefs());
    if (wholeQuantities)
        attachInputFormatters(m_qty, {std::make_shared<DigitsOnlyFormatter>()});
    else
        attachInputFormatters(m_qty, {std::make_shared<DecimalTextInputFormatter>(3)});
    clearable(addedField(form, m_qty, l10n::tr(QStringLiteral("quantityInventory")), QStringLiteral("grid_view")),
              [this] { m_qty->clear(); });
    m_number = lineEdit(QStringLiteral("articleNumber"), 7);
    attachInputFormatters(m_number, {std::make_shared<DigitsOnlyFormatter>()});
    clearable(addedField(form, m_number, l10n::tr(QStringLiteral("articleId")), QStringLiteral("list")),
              [this] { m_number->clear(); });
    m_barcode = lineEdit(QStringLiteral("articleBarcode"), 14);
    FieldFrame *barcodeFrame = clearable(
        addedField(form, m_barcode, l10n::tr(QStringLiteral("barcode")), QStringLiteral("qr_code_scanner")),
        [this] { m_barcode->clear(); });
    m_barcodeScan = barcodeFrame->addTrailingButton(QStringLiteral("qr_code_scanner"), [this] {
        BarcodeScannerPage::Options scan;
        scan.formats = barcode::productFormats();
        if (m_options.camera)
            scan.source = m_options.camera();
        // The scanner calls back later, when the form may be gone, so the callback holds a
        // QPointer and does nothing in that case. If the page can't be opened, the alert of stop()
        // tells the user.
        const QPointer<ArticleForm> self(this);
        scan.onScan = [self](const QString &code) {
            if (self)
                self->m_barcode->setText(code);
        };
        if (!BarcodeScannerPage::open(this, std::move(scan)))
            stop(l10n::tr(QStringLiteral("errorBarcode")));
    });
    m_barcodeScan->setObjectName(QStringLiteral("articleBarcodeScan"));
    m_externalId = lineEdit(QStringLiteral("articleExternalId"), 64);
    clearable(addedField(form, m_externalId, l10n::tr(QStringLiteral("externalId")), QStringLiteral("code")),
              [this] { m_externalId->clear(); });
    m_vat = new ChoiceField(QStringLiteral("articleVat"),
                            [this] { async::startDetached(chooseVat(), QStringLiteral("article: VAT")); });
    // A VAT choice lives in three places: the text shown, m_labels for saving and m_selectedRates
    // for marking the row in chooseVat(). Clearing has to empty them together.
    clearable(addedField(form, m_vat, l10n::tr(QStringLiteral("vatGroup")), QStringLiteral("percent")), [this] {
        m_vat->clear();
        m_labels.clear();
        m_selectedRates.clear();
    });
    // Kept even when hidden, so a stored category stays.
    m_taxCategory = new ChoiceField(QStringLiteral("articleTaxCategory"), [this] {
        async::startDetached(chooseTaxCategory(), QStringLiteral("article: e-invoice category"));
    });
    FieldFrame *taxFrame = clearable(
        addedField(form, m_taxCategory, l10n::tr(QStringLiteral("EInvoiceTaxCategory")), QStringLiteral("percent")),
        [this] {
            // Without a category no exemption applies: the reason goes with it.
            m_taxCategory->clear();
            m_taxReason.clear();
            m_reasons.clear();
            refreshReason();
        });
    taxFrame->setVisible(m_eInvoiceEnabled);
    // Shown or hidden by refreshReason(), depending on whether the chosen category has reasons to
    // offer.
    m_reasonRow = new QWidget;
    auto *reasonLayout = new QHBoxLayout(m_reasonRow);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    m_reasonButton = new KitButton;
    m_reasonButton->setObjectName(QStringLiteral("articleReason"));
    m_reasonButton->setKind(KitButton::Kind::Outlined);
    connect(m_reasonButton, &QPushButton::clicked, this,
            [this] { async::startDetached(chooseReason(), QStringLiteral("article: reason")); });
    m_reasonText = new QLabel;
    reasonLayout->addWidget(m_reasonButton);
    reasonLayout->addWidget(m_reasonText, 1);
    form.add(m_reasonRow);

    // The item data, not the translated text, is what is stored. The empty data of the first entry
    // stands for no printer: input() then leaves workOrderPrinter unset.
    m_workOrder = new QComboBox;
    m_workOrder->setObjectName(QStringLiteral("articleWorkOrder"));
    m_workOrder->setMinimumHeight(44);
    m_workOrder->addItem(l10n::tr(QStringLiteral("workOrderPrinterNone")), QString());
    m_workOrder->addItem(l10n::tr(QStringLiteral("kitchen")), QStringLiteral("KITCHEN"));
    m_workOrder->addItem(l10n::tr(QStringLiteral("bar")), QStringLiteral("BAR"));
    form.add(new QLabel(l10n::tr(QStringLiteral("workOrderPrinter"))));
    form.add(m_workOrder);

    form.add(new QLabel(l10n::tr(QStringLiteral("groupSelectColor"))));
    m_colors = new TileColorPicker;
    m_colors->setObjectName(QStringLiteral("articleColors"));
    form.add(m_colors);
    connect(m_colors, &TileColorPicker::colorPicked, this, [this](QRgb color) {
        m_color = color;
        m_colors->setPicked(color);
    });

    // The second button has two roles: for an existing article it deletes, for a new one it closes
    // the form without saving.
    m_buttons = form.actions([this] { confirm(); },
                             [this] {
                                 if (m_options.article)
                                     async::startDetached(deleteArticle(), QStringLiteral("article: delete"));
                                 else
                                     close();
                             },
                             QStringLiteral("articleConfirm"), QStringLiteral("articleSecond"));
    if (m_options.article)
        m_buttons->cancelButton()->setText(l10n::tr(QStringLiteral("delete")));

    // First values: the edited article, else the parent of a new variant.
    if (from) {
        // A new variant starts with its parent's name, unit, price, tax, category, colour and
        // printer. Quantity, number, barcode and external id are filled further down from an
        // edited article only, because they belong to the single article.
        m_name->setText(from->name);
        m_uom->setText(from->uom.value_or(QString()));
        m_price->setText(getDoubleInPriceFormat(from->price));
        if (m_taxCategory)
            m_taxCategory->setText(from->taxCategory.value_or(QString()));
        m_taxReason = from->taxReason.value_or(QString());
        m_priceLocked->setChecked(from->priceLocked);
        m_categoryUuid = from->categoryUuid.value_or(QString());
        m_color = from->colorValue();
        // findData gives -1 for a printer that isn't in the list, and the first entry then stays
        // selected.
        if (const int at = m_workOrder->findData(from->workOrderPrinter.value_or(QString())); at >= 0)
            m_workOrder->setCurrentIndex(at);
        if (m_taxRates) {
            // Keeps the article's labels that the device still knows, in the article's order and
            // without doubles: groups A and B against rates labelled B and C leave just B. The
            // field shows the first label kept.
            for (const QString &label : from->taxGroups) {
                for (const TaxRate &rate : *m_taxRates)
                    if (rate.label == label && !m_labels.contains(label))
                        m_labels.append(label);
            }
            if (!m_labels.isEmpty())
                setLabels(m_labels.first(), false);
        }
    } else {
        // With neither an article nor a parent to copy from, the colour is the one a tile without
        // its own would show.
        m_color = tileColor(std::nullopt);
    }
    m_colors->setPicked(m_color);
    // Taken from an edited article only: a new variant starts as sellable even when its parent
    // isn't.
    m_sellable->setChecked(edited ? edited->sellable : true);
    if (edited) {
        m_qty->setText(edited->qty ? getDoubleInQuantityFormat(edited->qty) : QString());
        m_number->setText(edited->articleId ? QString::number(*edited->articleId) : QStringLiteral("1"));
        m_barcode->setText(edited->gtin.value_or(QString()));
        m_externalId->setText(edited->externalId.value_or(QString()));
        m_variantsCount = int(edited->variantsCount.value_or(0));
    } else {
        // A stand-by number until loadNextId() brings the next free one; it remains if that answer
        // is blank.
        m_number->setText(QStringLiteral("1"));
    }
    // Empty when an existing variant is opened, so the line above the form names no parent until
    // loadParentAndVariants() has fetched it.
    m_parent = m_options.parentArticle;
    refreshVariantLine();
    refreshPicture();
    refreshReason();

    // The five loads, none waiting for another.
    async::startDetached(loadParentAndVariants(), QStringLiteral("article: parent and variants"));
    async::startDetached(loadCategories(), QStringLiteral("article: categories"));
    async::startDetached(loadNextId(), QStringLiteral("article: next number"));
    async::startDetached(loadPrefsAndReasons(), QStringLiteral("article: defaults"));
    async::startDetached(loadPicture(), QStringLiteral("article: picture"));
}

bool ArticleForm::isVariant() const
{
    return m_options.parentArticle || (m_options.article && m_options.article->parentUuid);
}

// The edited article wins over a parent. The pointer leads into m_options, so it is valid only as
// long as the form and must not be kept across a wait that the form may not survive.
const Article *ArticleForm::source() const
{
    if (m_options.article)
        return &*m_options.article;
    if (m_options.parentArticle)
        return &*m_options.parentArticle;
    return nullptr;
}

void ArticleForm::setLabels(const QString &label, bool allRatesOfIt)
{
    // Fills m_selectedRates and the field's text but leaves m_labels alone, so callers set that
    // themselves. If two rates share a label, false takes the first and true takes both; the text
    // shows the first either way. A label that no rate has empties the field.
    m_selectedRates.clear();
    if (m_taxRates) {
        for (const TaxRate &rate : *m_taxRates) {
            if (rate.label != label)
                continue;
            m_selectedRates.append(rate);
            if (!allRatesOfIt)
                break;
        }
    }
    m_vat->setText(m_selectedRates.isEmpty() ? QString() : rateKey(m_selectedRates.first()));
}

void ArticleForm::refreshVariantLine()
{
    if (m_variantOf)
        m_variantOf->setText(l10n::tr(QStringLiteral("variantOf"),
                                      {{QStringLiteral("p"), m_parent ? m_parent->name : QString()}}));
    // The count comes from the opened article at first and from loadParentAndVariants()
    // afterwards, again each time the variants window closes.
    if (m_variants)
        m_variants->setText(l10n::tr(QStringLiteral("variantsCount"), {{QStringLiteral("p"), QString::number(m_variantsCount)}}));
}

void ArticleForm::refreshPicture()
{
    // A running load is tested first, then the bytes in hand, then the empty state. QLabel shows
    // either a pixmap or a text, so setting the one replaces the other.
    if (m_imageLoading) {
        m_picture->setPixmap({});
        m_picture->setText(QStringLiteral("…"));
    } else if (m_imageBytes) {
        QPixmap pixmap;
        pixmap.loadFromData(*m_imageBytes);
        // Scaled to cover the box, not to fit inside it: a picture of 400 by 200 becomes 240 by
        // 120, and the label shows the middle 120 of its width.
        m_picture->setPixmap(pixmap.scaled(kPictureBox, kPictureBox, Qt::KeepAspectRatioByExpanding,
                                           Qt::SmoothTransformation));
    } else {
        m_picture->setPixmap({});
        m_picture->setText(l10n::tr(QStringLiteral("articleNoImage")));
    }
    // A stored picture can be deleted even while it is loading or after its load failed, when
    // there are no bytes to show. Once marked as deleted it no longer counts, until a new picture
    // is taken.
    const bool stored = m_options.article && m_options.article->imageLastModified;
    m_pictureDelete->setVisible(m_imageBytes || (stored && !m_imageDeleted));
}

void ArticleForm::refreshCamera()
{
    m_pictureCamera->setVisible(m_hasCamera);
    m_barcodeScan->setVisible(m_hasCamera);
}

bool ArticleForm::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the picture takes a photo where there is a camera, else picks a file.
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        if (m_hasCamera)
            takePhoto();
        else
            pickPicture();
        // The release ends here, so the label doesn't handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ArticleForm::refreshReason()
{
    if (!m_reasonRow)
        return;
    // Hiding the row doesn't clear m_taxReason; input() still passes on a reason whose row isn't
    // shown.
    m_reasonRow->setVisible(m_eInvoiceEnabled && !m_reasons.isEmpty());
    m_reasonButton->setText(l10n::tr(m_taxReason.isEmpty() ? QStringLiteral("eInvoiceReasonAd")
                                                           : QStringLiteral("eInvoiceReasonEdit")));
    m_reasonText->setText(m_taxReason);
}

// ---- the loads of the opening ----

QCoro::Task<> ArticleForm::loadParentAndVariants()
{
    // A new article has nothing stored to ask for, so the load ends here without a loadFinished
    // signal.
    if (!m_options.article)
        co_return;
    const QPointer<ArticleForm> self(this);
    const Article article = *m_options.article;
    // A variant fetches its parent, to name it and to validate against it when saving. Any other
    // article fetches itself, to get its current number of variants.
    const QString uuid = article.parentUuid ? *article.parentUuid : article.uuid;
    std::optional<Article> fetched;
    // A failure is passed over: a variant is left without a parent name, and another article keeps
    // the count it had.
    try {
        fetched = co_await PosMwUtils::getArticleByUuid(uuid);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (article.parentUuid) {
        m_parent = fetched;
    } else if (fetched && fetched->variantsCount) {
        m_variantsCount = int(*fetched->variantsCount);
    }
    refreshVariantLine();
    Q_EMIT loadFinished(QStringLiteral("parent"));
}

QCoro::Task<> ArticleForm::loadCategories()
{
    const QPointer<ArticleForm> self(this);
    QList<Category> categories;
    try {
        categories = co_await PosMwUtils::getCategories();
    } catch (const std::exception &) {
        // The field stays hidden.
    }
    if (!self)
        co_return;
    // The map supplies the paths that the field and the choice show. A uuid it doesn't contain
    // leaves the field blank, yet m_categoryUuid keeps it, so saving doesn't drop the category.
    m_categories = Category::getMapWithPath(categories);
    const Category *chosen = m_categories.find(m_categoryUuid);
    m_category->setText(chosen && !m_categoryUuid.isEmpty() ? chosen->path.value_or(QString()) : QString());
    m_categoryFrame->setVisible(m_categories.size() > 0);
    Q_EMIT loadFinished(QStringLiteral("categories"));
}

QCoro::Task<> ArticleForm::loadNextId()
{
    // An existing article keeps its number; a new variant gets the next one just like any new
    // article.
    if (m_options.article)
        co_return;
    const QPointer<ArticleForm> self(this);
    const QString next = co_await PosMwUtils::getNextArticleId();
    if (!self)
        co_return;
    if (!next.trimmed().isEmpty())
        m_number->setText(next.trimmed());
    Q_EMIT loadFinished(QStringLiteral("nextId"));
}

QCoro::Task<> ArticleForm::loadPrefsAndReasons()
{
    const QPointer<ArticleForm> self(this);
    Preferences *prefs = m_state ? m_state->prefs() : nullptr;
    // Defaults apply only to a wholly new article. An edited article or a variant already has the
    // tax values the constructor copied, and these must not be overwritten.
    if (!m_options.article && !m_options.parentArticle && prefs) {
        if (m_eInvoiceEnabled) {
            m_taxCategory->setText(pref::kDefaultEInvoiceTax.get(*prefs).value_or(QString()));
            m_taxReason = pref::kDefaultEInvoiceTaxReason.get(*prefs).value_or(QString());
        }
        const QString label = pref::kDefaultTax.get(*prefs).value_or(QString());
        m_labels.clear();
        bool known = false;
        if (m_taxRates)
            for (const TaxRate &rate : *m_taxRates)
                known = known || (!label.isEmpty() && rate.label == label);
        // The default label is taken only if the device currently has a rate for it. Otherwise
        // m_labels stays empty and the user has to choose.
        if (known) {
            m_labels = {label};
            setLabels(label, true);
        }
    }
    // Also needed for a category copied from an article or parent: without its reasons the row
    // would stay hidden and save() would validate as if there were none.
    if (m_eInvoiceEnabled && !m_taxCategory->text().isEmpty()) {
        co_await loadReasons(m_taxCategory->text());
        if (!self)
            co_return;
    }
    std::optional<bool> camera;
    try {
        camera = co_await PosMwUtils::hasCamera();
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    // If the question failed there is no answer, and the flag and both camera buttons stay as they
    // were.
    if (camera) {
        m_hasCamera = *camera;
        refreshCamera();
    }
    refreshReason();
    Q_EMIT loadFinished(QStringLiteral("prefs"));
}

QCoro::Task<> ArticleForm::loadReasons(QString category)
{
    // The category arrives by value, so the coroutine has its own copy while it waits and later
    // changes to the field don't reach it.
    const QPointer<ArticleForm> self(this);
    PosMwUtils::OrError<QList<VatExemptionReason>> answer = co_await PosMwUtils::getVatExemptionReason(category);
    if (!self)
        co_return;
    if (auto *reasons = std::get_if<QList<VatExemptionReason>>(&answer)) {
        m_reasons = *reasons;
    } else {
        // Reasons of the previous category must not be offered for this one. The empty list also
        // hides the row and tells the validation in save() that there is nothing to choose.
        m_reasons.clear();
        qDebug().noquote() << "Error: " + std::get<ErrorResponse>(answer).message;
    }
    refreshReason();
}

QCoro::Task<> ArticleForm::loadPicture()
{
    // Without a modification time no picture is stored, so nothing is requested and no
    // loadFinished follows.
    if (!m_options.article || !m_options.article->imageLastModified)
        co_return;
    const QPointer<ArticleForm> self(this);
    m_imageLoading = true;
    refreshPicture();
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await PosMwUtils::getArticleImage(m_options.article->uuid);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error loading article image: " << error.what();
    }
    if (!self)
        co_return;
    // Reached after a failed load too; otherwise the picture box would show the dots for good.
    m_imageLoading = false;
    // A picture the user picked or removed meanwhile wins over the stored one.
    if (bytes && !m_imageChanged && !m_imageDeleted)
        m_imageBytes = bytes;
    refreshPicture();
    Q_EMIT loadFinished(QStringLiteral("picture"));
}

// ---- the choices ----

QCoro::Task<> ArticleForm::chooseCategory()
{
    // Rows and uuids are filled side by side, so the row's index leads to its uuid. The callback
    // has its own copies, which stay in step even if m_categories is replaced while the dialog is
    // open.
    QList<SelectRow> rows;
    QStringList uuids;
    for (const Category &c : m_categories.values) {
        rows.append({c.path, std::nullopt});
        uuids.append(c.uuid.value_or(QString()));
    }
    const QPointer<ArticleForm> self(this);
    std::function<void(int)> onRow = [self, rows, uuids](int index) {
        if (!self || index < 0 || index >= uuids.size())
            return;
        self->m_category->setText(rows.at(index).key.value_or(QString()));
        self->m_categoryUuid = uuids.at(index);
    };
    const QString title = l10n::tr(QStringLiteral("selectCategoryTitle"));
    std::optional<QString> selected = m_category->text();
    co_await showSelectRows(this, std::move(rows), std::move(onRow), std::move(selected), title);
}

QCoro::Task<> ArticleForm::chooseVat()
{
    QList<SelectRow> rows;
    QStringList labels;
    if (m_taxRates)
        for (const TaxRate &rate : *m_taxRates) {
            rows.append({rateKey(rate), std::nullopt});
            labels.append(rate.label);
        }
    const QPointer<ArticleForm> self(this);
    std::function<void(int)> onRow = [self, labels](int index) {
        if (!self || index < 0 || index >= labels.size())
            return;
        self->setLabels(labels.at(index), false);
        // Replaces the whole list: an article that came with several labels has only the picked
        // one afterwards.
        self->m_labels = {labels.at(index)};
    };
    std::optional<QString> selected;
    if (!m_selectedRates.isEmpty())
        selected = rateKey(m_selectedRates.first());
    const QString title = l10n::tr(QStringLiteral("vatGroup"));
    co_await showSelectRows(this, std::move(rows), std::move(onRow), std::move(selected), title);
}

QCoro::Task<> ArticleForm::chooseTaxCategory()
{
    QList<SelectRow> rows;
    for (const QString &code : tax_defaults::eInvoiceCategories())
        rows.append({tax_defaults::eInvoiceCategoryText(code), std::nullopt});
    // The callback merely notes the code, because loading the reasons has to be awaited and is
    // done by the coroutine after the dialog closes. The value is shared so that it outlasts
    // whichever of the two ends first.
    auto picked = std::make_shared<std::optional<QString>>();
    std::function<void(int)> onRow = [picked](int index) {
        if (index >= 0 && index < tax_defaults::eInvoiceCategories().size())
            *picked = tax_defaults::eInvoiceCategories().at(index);
    };
    std::optional<QString> selected;
    // The field holds the code while the rows show its description, so the row is found by
    // position. A text that isn't a known code gives -1 and nothing is marked.
    if (const int at = int(tax_defaults::eInvoiceCategories().indexOf(m_taxCategory->text())); at >= 0)
        selected = rows.at(at).key;
    const QPointer<ArticleForm> self(this);
    const QString title = l10n::tr(QStringLiteral("eInvoiceCategoryTitle"));
    co_await showSelectRows(this, std::move(rows), std::move(onRow), std::move(selected), title);
    // A dialog closed without a pick leaves the category, its reason and the list of reasons
    // untouched.
    if (!self || !*picked)
        co_return;
    m_taxCategory->setText(**picked);
    // The old reason belonged to the old category, so it goes before the new reasons arrive.
    m_taxReason.clear();
    co_await loadReasons(**picked);
}

QCoro::Task<> ArticleForm::chooseReason()
{
    QList<SelectRow> rows;
    for (const VatExemptionReason &reason : m_reasons)
        rows.append({reason.key, reason.text});
    const QPointer<ArticleForm> self(this);
    // A copy, so that the index still fits if m_reasons is reloaded while the dialog is open.
    const QList<VatExemptionReason> reasons = m_reasons;
    std::function<void(int)> onRow = [self, reasons](int index) {
        if (!self || index < 0 || index >= reasons.size())
            return;
        self->m_taxReason = reasons.at(index).key;
        // The pick also becomes the default that loadPrefsAndReasons() gives to the next new
        // article.
        if (self->m_state && self->m_state->prefs())
            pref::kDefaultEInvoiceTaxReason.set(*self->m_state->prefs(), self->m_taxReason);
        self->refreshReason();
    };
    std::optional<QString> selected;
    if (!m_taxReason.isEmpty())
        selected = m_taxReason;
    const QString title = l10n::tr(QStringLiteral("eInvoiceReasonTitle"));
    co_await showSelectRows(this, std::move(rows), std::move(onRow), std::move(selected), title);
}

void ArticleForm::openVariants()
{
    if (!m_options.article)
        return;
    auto *variants = new ArticleVariants(m_state, *m_options.article);
    const QPointer<ArticleForm> self(this);
    MyModalOptions modal;
    // Variants may have been added or deleted meanwhile. The fresh count goes on the button and
    // also decides in deleteArticle() whether deletion is allowed.
    modal.onClose = [self] {
        if (self)
            async::startDetached(self->loadParentAndVariants(), QStringLiteral("article: variants count"));
    };
    async::startDetached(myModal(this, variants, std::move(modal)), QStringLiteral("article variants"));
}

// ---- the picture ----

void ArticleForm::pickPicture()
{
    async::startDetached(pick(), QStringLiteral("article: pick picture"));
}

QCoro::Task<> ArticleForm::pick()
{
    // One picker at a time; takePhoto() respects the same flag. It is cleared right after the
    // wait, ahead of the returns for a cancelled or oversized file, or no picture could be picked
    // again.
    if (m_picking)
        co_return;
    const QPointer<ArticleForm> self(this);
    m_picking = true;
    const QString title = l10n::tr(QStringLiteral("articleImage"));
    QStringList filters{title + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")};
    const files::PickedFile picked = co_await files::pickFile(title, std::move(filters), article_picture::kMaxFileBytes);
    if (!self)
        co_return;
    m_picking = false;
    if (picked.status == files::PickStatus::Cancelled)
        co_return;
    if (picked.status == files::PickStatus::TooLarge) {
        // The limit is in bytes and is shown in units of 1024 * 1024.
        showToast(l10n::tr(QStringLiteral("articleImageTooLarge"),
                           {{QStringLiteral("p"), QString::number(article_picture::kMaxFileBytes / (1024 * 1024))}}),
                  {.context = this});
        co_return;
    }
    // Stays empty if the file couldn't be read or its bytes couldn't be processed; takePicture()
    // then shows the error for both cases.
    std::optional<QByteArray> jpeg;
    if (picked.status == files::PickStatus::Picked)
        jpeg = article_picture::process(picked.bytes);
    if (!jpeg)
        qDebug().noquote() << "Error picking image: " << picked.path;
    takePicture(jpeg);
}

void ArticleForm::takePhoto()
{
    if (m_picking)
        return;
    BarcodeScannerPage::Options camera;
    camera.title = l10n::tr(QStringLiteral("articleImageCamera"));
    if (m_options.camera)
        camera.source = m_options.camera();
    const QPointer<ArticleForm> self(this);
    // The photo goes through the same processing as a file and ends in takePicture(), so both
    // sources behave alike from there on.
    camera.onPhoto = [self](const QImage &photo) {
        if (self)
            self->takePicture(article_picture::process(photo));
    };
    BarcodeScannerPage::open(this, std::move(camera));
}

void ArticleForm::takePicture(const std::optional<QByteArray> &jpeg)
{
    // A failure leaves the picture that was there before, along with its flags.
    if (!jpeg) {
        showToast(l10n::tr(QStringLiteral("articleImageUploadError")), {.context = this});
        return;
    }
    // Nothing is sent yet: the bytes wait here until storePicture() runs as part of a save. The
    // changed and deleted flags are always set as a pair, so at most one of them is true.
    m_imageBytes = jpeg;
    m_imageChanged = true;
    m_imageDeleted = false;
    refreshPicture();
    Q_EMIT pictureChanged();
}

void ArticleForm::removePicture()
{
    // Local until the form is saved, like a new picture. Clearing the changed flag keeps a picture
    // picked earlier from being uploaded.
    m_imageBytes.reset();
    m_imageChanged = false;
    m_imageDeleted = true;
    refreshPicture();
    Q_EMIT pictureChanged();
}

QCoro::Task<> ArticleForm::storePicture(QString uuid)
{
    // Tells an untouched picture from a sent one: without a change there is no request, and the
    // lists keep the picture they have cached.
    bool sent = false;
    bool stored = true;
    try {
        if (m_imageChanged && m_imageBytes) {
            sent = true;
            // The upload works on a copy, so picking or removing a picture during the wait doesn't
            // alter what is being sent.
            const QByteArray bytes = *m_imageBytes;
            stored = co_await PosMwUtils::uploadArticleImage(uuid, bytes);
        } else if (m_imageDeleted) {
            sent = true;
            stored = co_await PosMwUtils::deleteArticleImage(uuid);
        }
    } catch (const std::exception &error) {
        stored = false;
        qDebug().noquote() << "Error uploading/deleting article image: " << error.what();
    }
    if (!sent)
        co_return;
    // Every list shows the new picture (or none) at once, not the one it kept.
    ArticleImageCache::instance()->forget(uuid);
    // The record is already stored at this point, so a failed picture is only a warning and
    // doesn't stop the save. It goes to the root window because the form is about to close.
    if (!stored)
        showToast(l10n::tr(QStringLiteral("articleImageNotStored")), {.context = nullptr, .type = ToastType::Warning});
}

// ---- saving and deleting ----

article_form::Input ArticleForm::input() const
{
    // A snapshot of the form with numbers still as typed text; whether they can be read is decided
    // by the checks in save().
    article_form::Input in;
    in.edited = m_options.article;
    in.parentArticle = m_options.parentArticle;
    in.name = m_name->text();
    in.price = m_price->text();
    in.qty = m_qty->text();
    in.articleId = m_number->text();
    in.gtin = m_barcode->text();
    in.uom = m_uom->text();
    in.externalId = m_externalId->text();
    in.taxCategory = m_taxCategory->text();
    in.taxReason = m_taxReason;
    in.labels = m_labels;
    in.priceLocked = m_priceLocked->isChecked();
    in.sellable = m_sellable->isChecked();
    const QString printer = m_workOrder->currentData().toString();
    if (!printer.isEmpty())
        in.workOrderPrinter = printer;
    in.categoryUuid = m_categoryUuid;
    in.color = m_color;
    return in;
}

void ArticleForm::confirm()
{
    // One save at a time: a second press while one runs sends nothing more.
    if (m_saving)
        return;
    m_saving = true;
    m_buttons->confirmButton()->setEnabled(false);
    // The fields are read in save(), after the delay, so a change that lands within these 300 ms
    // is still included. With the form as context object, the timer is dropped if the form is
    // destroyed first.
    QTimer::singleShot(kSaveDelayMs, this, [this] { async::startDetached(save(), QStringLiteral("article: save")); });
}

void ArticleForm::stop(const QString &message)
{
    // Undoes what confirm() did, so the user can correct the entry and press again. Each failure
    // in save() that is reported to the user comes through here. The alert isn't awaited; the
    // caller goes on at once.
    m_saving = false;
    m_buttons->confirmButton()->setEnabled(true);
    Q_EMIT saveStopped(message);
    AlertOptions options;
    options.context = this;
    options.title = l10n::tr(QStringLiteral("error"));
    async::startDetached(showAlertDialog(message, std::move(options)), QStringLiteral("article: alert"));
}

QCoro::Task<> ArticleForm::save()
{
    const QPointer<ArticleForm> self(this);
    // Taken once: what is typed while the search or the store is running doesn't reach the record.
    const article_form::Input typed = input();
    if (!article_form::hasRequiredFields(typed)) {
        stop(l10n::tr(QStringLiteral("articleRequiredFields")));
        co_return;
    }
    if (article_form::priceUnreadable(typed)) {
        stop(l10n::tr(QStringLiteral("errorPrice")));
        co_return;
    }
    Article record = article_form::buildRecord(typed, QUuid::createUuid().toString(QUuid::WithoutBraces));
    article_form::Check check;
    // The error is kept as text and reported after the check that the form still exists, since
    // stop() uses its members.
    QString searchFailure;
    try {
        article_form::Search search = &PosMwUtils::searchArticles;
        // Besides the record, the rules get the article as it was, the parent if known, and
        // whether the category offers reasons.
        check = co_await article_form::validate(record, m_options.article, m_parent, !m_reasons.isEmpty(),
                                                std::move(search));
    } catch (const std::exception &error) {
        searchFailure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!searchFailure.isEmpty()) {
        stop(l10n::tr(QStringLiteral("errorArticleSearch"), {{QStringLiteral("p"), searchFailure}}));
        co_return;
    }
    if (!check.ok()) {
        stop(l10n::tr(check.key, {{QStringLiteral("p"), check.p}, {QStringLiteral("p1"), check.p1}}));
        co_return;
    }

    // An article without a uuid can't be updated, so it is added as a new one even though the form
    // was opened with it.
    const bool update = m_options.article && !m_options.article->uuid.isEmpty();
    std::optional<Article> stored;
    QString failure;
    try {
        stored = co_await PosMwUtils::addArticle(record, update);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!stored) {
        if (self)
            stop(failure);
        co_return;
    }
    PosMwUtils::postLogMessage(QStringLiteral("Info"), article_form::inventoryLogLine(record));
    co_await storePicture(stored->uuid);
    if (!self)
        co_return;
    // The confirm button isn't enabled again, because the form closes a few lines below.
    m_saving = false;
    if (m_state)
        m_state->updateClients();
    Q_EMIT saved(*stored);
    if (m_options.onSaved)
        m_options.onSaved(*stored);
    close();
}

void ArticleForm::close()
{
    // As a page of its own, with no onSaved callback and no layer around it, the form is taken off
    // the route. In every other case it was opened on top of something and closes as a secondary
    // page.
    if (!m_options.onSaved && !ModalLayer::enclosing(this)) {
        AdaptiveLayoutRoute::pop(this);
        return;
    }
    secondary_page::close(this);
}

QCoro::Task<> ArticleForm::deleteArticle()
{
    // m_deleting is set only after the user has agreed, so it guards the request itself and not
    // the question before it.
    if (m_deleting || !m_options.article)
        co_return;
    const QPointer<ArticleForm> self(this);
    // The variants have to go first. The count is the last one loaded, which is why closing the
    // variants window loads it again.
    if (m_variantsCount > 0) {
        AlertOptions options;
        options.context = this;
        // Named first: GCC 12 destroys a braced temporary inside a co_await argument twice.
        QString message = l10n::tr(QStringLiteral("articleHasVariants"), {{QStringLiteral("p"), m_options.article->name}});
        co_await showAlertDialog(std::move(message), std::move(options));
        co_return;
    }
    YesNoDialog::Options ask;
    ask.text = l10n::tr(QStringLiteral("articleDelete"));
    auto *dialog = new YesNoDialog(std::move(ask));
    const int answer = co_await kit::openDialog(this, dialog);
    if (!self || answer != QDialog::Accepted)
        co_return;
    m_deleting = true;
    // The alert below is awaited, and C++ doesn't allow co_await inside a catch block, so the
    // message is carried out of it.
    QString failure;
    try {
        co_await PosMwUtils::deleteArticle(m_options.article->uuid);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_deleting = false;
    if (!failure.isEmpty()) {
        AlertOptions options;
        options.context = this;
        options.title = l10n::tr(QStringLiteral("error"));
        co_await showAlertDialog(failure, std::move(options));
        co_return;
    }
    // Clients are updated and the signal is sent while the form is still open; closing comes last.
    if (m_state)
        m_state->updateClients();
    Q_EMIT deleted();
    close();
}
