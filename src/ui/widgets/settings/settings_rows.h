// The rows the settings forms are made of, each at least a touch target high: a switch, a
// drop-down, a plain row that opens something, a heading and a note. The forms rebuild their
// rows after each change, so a row holds no state of its own.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

#include <QWidget>

class DataService;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

class SettingsRows
{
public:
    // Adds the rows to column (not owned), whose widget is their parent.
    SettingsRows(QWidget *parent, QVBoxLayout *column);

    // A switch titled by the translation of key, named "switch_<key>". The change runs
    // after the click is over, so it may rebuild the rows.
    QCheckBox *addSwitch(const QString &key, bool on, std::function<void(bool)> onChange,
                         bool enabled = true);
    // The same with a title that is no key (a row of data), named as given.
    QCheckBox *addSwitchText(const QString &objectName, const QString &text, bool on,
                             std::function<void(bool)> onChange, bool enabled = true);
    // A drop-down titled by key, named "choice_<key>"; each value is labelled by the
    // translation of labelPrefix + value (the value itself without a prefix). Picking the
    // shown value again does nothing.
    QComboBox *addChoice(const QString &key, const QStringList &values, const QString &labelPrefix,
                         const QString &current, std::function<void(const QString &)> onPick);
    // A plain row titled by key, with a subtitle when given, named "row_<key>".
    QPushButton *addAction(const QString &key, std::function<void()> onTap,
                           const QString &subtitle = {});
    void addWidget(QWidget *widget);
    void addHeading(const QString &key);
    void addNote(const QString &key);
    void addSpacing(int pixels);

private:
    QWidget *m_parent;
    QVBoxLayout *m_column;
};

// A form of rows that writes each change at once and then builds its rows anew from the
// stores, so what it shows is always what is stored. Without the form's right it shows
// nothing but a notice and writes nothing.
class RowsPage : public QWidget
{
    Q_OBJECT
public:
    explicit RowsPage(DataService *data, QWidget *parent = nullptr);

    // Builds the rows anew (once the running event is over).
    void refresh();

Q_SIGNALS:
    void rebuilt();

protected:
    // The rows, top to bottom. Called on a fresh column.
    virtual void buildRows(SettingsRows &rows) = 0;
    // The (group, right) the form needs; none: any signed-in cashier.
    virtual std::optional<std::pair<QString, QString>> requiredRight() const { return std::nullopt; }
    bool allowed() const;
    DataService *state() const { return m_data; }
    // Builds now; the constructor of a subclass calls it once.
    void build();

private:
    DataService *m_data;
    QWidget *m_content = nullptr;
    bool m_pending = false;
};

namespace settings_rows {
// A page's or a section's title: the text bold and larger.
QLabel *heading(const QString &text, QWidget *parent, qreal scale = 1.2);
// Closes the sheet or pane page that holds page.
void closeOwnPage(QWidget *page);
// The alert titled "error" of a failed settings save.
void alertError(const QString &messageKey, const QString &details = {});
void toast(const QString &key, bool success = false);
} // namespace settings_rows
