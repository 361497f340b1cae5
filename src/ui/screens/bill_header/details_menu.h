// The menu at the end of the bill header: actions on the bill as a whole, offered by the
// bill's type and state and the cashier's rights, recomputed on every change of the state.
#pragma once

#include <QHash>
#include <QPointer>
#include <QToolButton>

#include <functional>

class DataService;
class QMenu;

class DetailsMenu : public QToolButton
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit DetailsMenu(DataService *data, QWidget *parent = nullptr);

    // What an entry opens. "discount" and "editInvoice" have their own; an entry whose
    // screen is not installed is not offered.
    void setAction(const QString &key, Action action);
    // The entry keys shown now, in order.
    QStringList shownEntries() const;
    // Runs the entry as a tap on it would; false when it is not shown.
    bool choose(const QString &key);

    // Its menu is "detailsMenuList"; each item carries its key as objectName.

private:
    void rebuild();

    QPointer<DataService> m_data;
    QMenu *m_list;
    QHash<QString, Action> m_actions;
    // Each built entry as its key and text.
    QStringList m_shown;
    bool m_built = false;
};
