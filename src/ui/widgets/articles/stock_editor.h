// Changes the stock (and the price) of one article after another: goods received (add),
// taken out (sub) or counted (set). The article is found by its number, its barcode or a
// weighed-item code; the save re-reads the article first, so a sale made meanwhile is not
// lost, and logs the change.
#pragma once

#include "core/models/article.h"
#include "core/rules/stock_rules.h"
#include "ui/widgets/primitives/frame_source.h"

#include <QSizeF>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class DataService;
class ActionButtons;
class KitButton;
class FieldFrame;
class NumericKeyboard;
class QLabel;
class QLineEdit;
class QToolButton;
class QuantityItem;
class QVBoxLayout;

class StockEditor : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The scanner's camera; empty: the default one.
        FrameSourceFactory camera;
    };

    // The field the keypad types into: the one that last had the focus.
    enum class Active { Article = 1, Price = 2, Quantity = 3 };

    // Children by name: "stockTitle", "stockArticle", "stockScan", "stockPrice", "stockQty",
    // "stockCurrent", "stockResult", "stockConfirm", "stockCancel", "stockKeypad" (its keys
    // "numericKey_0" … "numericKey_9", "numericKey_left", "numericKey_right").
    StockEditor(DataService *state, stock_rules::Mode mode, Options options = {}, QWidget *parent = nullptr);

    const std::optional<Article> &loaded() const { return m_loaded; }
    double current() const { return m_current; }
    double resulting() const { return m_resulting; }
    bool isSaving() const { return m_saving; }
    Active active() const { return m_active; }

    // What confirm, Enter in the quantity and a scan do: store when the loaded article is
    // the one in the article field, else look the field up.
    void findOrAdd();

Q_SIGNALS:
    // A look-up ended: found (and loaded) or not.
    void lookedUp(bool found);
    // A save ended: the stored stock, or the message that stopped it.
    void stored(double qty);
    void stopped(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool loadedMatchesField() const;
    QLineEdit *activeField() const;
    void focusMoved(QWidget *now);
    void keypadTyped(const QString &text);
    void openScanner();
    void applySizes();
    QCoro::Task<> loadCamera();
    QCoro::Task<> lookUp(QString code);
    QCoro::Task<> save();
    void fill(const Article &article);
    void recompute();
    void clearForm();
    void refreshConfirm();
    void stop(const QString &message);

    DataService *m_state;
    stock_rules::Mode m_mode;
    Options m_options;
    QLineEdit *m_article;
    FieldFrame *m_articleFrame;
    QToolButton *m_scan = nullptr;
    FieldFrame *m_priceFrame;
    QuantityItem *m_quantityItem;
    // What the keypad types into: a copy of the active field's text.
    QLineEdit *m_keypadText;
    NumericKeyboard *m_keypad = nullptr;
    QVBoxLayout *m_keypadRow;
    ActionButtons *m_buttons;
    Active m_active = Active::Article;
    QSizeF m_sizedFor;
    QLineEdit *m_price;
    QLineEdit *m_qty;
    QLabel *m_currentLabel;
    QLabel *m_resultLabel;
    KitButton *m_confirm;
    std::optional<Article> m_loaded;
    double m_current = 0;
    double m_resulting = 0;
    bool m_saving = false;
    bool m_looking = false;
};
