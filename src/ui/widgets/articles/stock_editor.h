// Changes the stock (and the price) of one article after another: goods received (add),
// taken out (sub) or counted (set). The article is found by its number, its barcode or a
// weighed-item code; the save re-reads the article first, so a sale made meanwhile is not
// lost, and logs the change.
#pragma once

#include "core/models/article.h"
#include "core/rules/stock_rules.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class DataService;
class KitButton;
class QLabel;
class QLineEdit;

class StockEditor : public QWidget
{
    Q_OBJECT
public:
    // Children by name: "stockTitle", "stockArticle", "stockPrice", "stockQty",
    // "stockCurrent", "stockResult", "stockConfirm", "stockCancel".
    StockEditor(DataService *state, stock_rules::Mode mode, QWidget *parent = nullptr);

    const std::optional<Article> &loaded() const { return m_loaded; }
    double current() const { return m_current; }
    double resulting() const { return m_resulting; }
    bool isSaving() const { return m_saving; }

    // What confirm, Enter in the quantity and a scan do: store when the loaded article is
    // the one in the article field, else look the field up.
    void findOrAdd();

Q_SIGNALS:
    // A look-up ended: found (and loaded) or not.
    void lookedUp(bool found);
    // A save ended: the stored stock, or the message that stopped it.
    void stored(double qty);
    void stopped(const QString &message);

private:
    bool loadedMatchesField() const;
    QCoro::Task<> lookUp(QString code);
    QCoro::Task<> save();
    void fill(const Article &article);
    void recompute();
    void clearForm();
    void refreshConfirm();
    void stop(const QString &message);

    DataService *m_state;
    stock_rules::Mode m_mode;
    QLineEdit *m_article;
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
