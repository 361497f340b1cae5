// Creates, edits and deletes one catalogue article, or creates a variant of one: the
// picture at the top, the fields, and the confirm and cancel (or delete) pair. Saving
// checks the record against the catalogue first and sends the picture change after the
// article itself.
#pragma once

#include "core/models/article.h"
#include "core/models/category.h"
#include "core/models/e_invoice/vat_exemption_reason.h"
#include "core/models/lpfr/status.h"
#include "core/rules/article_form_rules.h"
#include "ui/widgets/primitives/frame_source.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ActionButtons;
class DataService;
class FieldFrame;
class KitButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TileColorPicker;

class ArticleForm : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<Article> article;       // the article to edit
        std::optional<Article> parentArticle; // the parent of a new variant
        // Given: called with the stored article after a save, then the form closes.
        std::function<void(const Article &)> onSaved;
        // The camera of the photo and the barcode scan; empty: the default one.
        FrameSourceFactory camera;
    };

    // Children by name: "articleVariantOf", "articlePicture", "articlePictureCamera",
    // "articlePictureFile", "articleBarcodeScan",
    // "articlePictureDelete", "articleVariants", the line edits "articleCategory",
    // "articleName", "articleUom", "articlePrice", "articleQty", "articleNumber",
    // "articleBarcode", "articleExternalId", "articleVat", "articleTaxCategory", the
    // check boxes "articlePriceLocked", "articleSellable", "articleReason" (button),
    // "articleWorkOrder", "articleColors", "articleConfirm", "articleSecond".
    ArticleForm(DataService *state, Options options, QWidget *parent = nullptr);

    bool isVariant() const;
    // The picture state, for what shows it.
    const std::optional<QByteArray> &imageBytes() const { return m_imageBytes; }
    bool imageChanged() const { return m_imageChanged; }
    bool imageDeleted() const { return m_imageDeleted; }
    int variantsCount() const { return m_variantsCount; }
    bool isSaving() const { return m_saving; }

    // Starts what confirm starts (after its pause) and delete; for the keyboard and tests.
    void confirm();
    void pickPicture();
    // Opens the camera page; its photo is processed as a picked file is.
    void takePhoto();
    void removePicture();
    bool hasCamera() const { return m_hasCamera; }

Q_SIGNALS:
    // One of the opening's loads ended.
    void loadFinished(const QString &which);
    // A save or deletion ended: stored (the answer), or stopped (with its message key or text).
    void saved(const Article &stored);
    void saveStopped(const QString &message);
    void deleted();
    void pictureChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Article *source() const;
    void takePicture(const std::optional<QByteArray> &jpeg);
    void refreshCamera();
    article_form::Input input() const;
    QCoro::Task<> loadParentAndVariants();
    QCoro::Task<> loadCategories();
    QCoro::Task<> loadNextId();
    QCoro::Task<> loadPrefsAndReasons();
    QCoro::Task<> loadPicture();
    QCoro::Task<> loadReasons(QString category);
    QCoro::Task<> save();
    QCoro::Task<> storePicture(QString uuid);
    QCoro::Task<> deleteArticle();
    QCoro::Task<> pick();
    QCoro::Task<> chooseCategory();
    QCoro::Task<> chooseVat();
    QCoro::Task<> chooseTaxCategory();
    QCoro::Task<> chooseReason();
    void openVariants();
    void stop(const QString &message);
    void close();
    void setLabels(const QString &label, bool allRatesOfIt);
    void refreshPicture();
    void refreshReason();
    void refreshVariantLine();

    DataService *m_state;
    Options m_options;
    std::optional<QList<TaxRate>> m_taxRates;
    bool m_eInvoiceEnabled = false;

    QLabel *m_variantOf = nullptr;
    QLabel *m_picture;
    KitButton *m_pictureDelete;
    KitButton *m_pictureCamera;
    QToolButton *m_barcodeScan;
    KitButton *m_variants = nullptr;
    QLineEdit *m_category;
    FieldFrame *m_categoryFrame;
    QLineEdit *m_name;
    QLineEdit *m_uom;
    QLineEdit *m_price;
    QCheckBox *m_priceLocked;
    QCheckBox *m_sellable;
    QLineEdit *m_qty;
    QLineEdit *m_number;
    QLineEdit *m_barcode;
    QLineEdit *m_externalId;
    QLineEdit *m_vat;
    QLineEdit *m_taxCategory = nullptr;
    QWidget *m_reasonRow = nullptr;
    KitButton *m_reasonButton = nullptr;
    QLabel *m_reasonText = nullptr;
    QComboBox *m_workOrder;
    TileColorPicker *m_colors;
    ActionButtons *m_buttons;

    QStringList m_labels;
    QList<TaxRate> m_selectedRates;
    QList<VatExemptionReason> m_reasons;
    QString m_taxReason;
    std::optional<Article> m_parent;
    int m_variantsCount = 0;
    CategoryMap m_categories;
    QString m_categoryUuid;
    std::optional<QRgb> m_color;

    std::optional<QByteArray> m_imageBytes;
    bool m_imageChanged = false;
    bool m_imageDeleted = false;
    bool m_imageLoading = false;
    bool m_picking = false;
    // Until the device status says otherwise.
    bool m_hasCamera = true;
    bool m_saving = false;
    bool m_deleting = false;
};
