// What every settings form does the same way. It reads the stored values into a copy of
// its own (load) and can go back to them (reset). Applying checks and saves that copy and
// is awaited: the program's local copy of the settings changes only once the save was
// confirmed, a second apply while one runs does nothing, and nothing fails in silence — a
// refusal has told the user, a success shows its notice. The page checks its own
// right: without it, nothing is shown and nothing saved.
#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class DataService;

class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    // data: the state whose cashier's rights the page checks (not owned; may be null, then
    // nobody may open it).
    explicit SettingsPage(DataService *data, QWidget *parent = nullptr);

    // The (group, right) the page needs; none: any signed-in cashier. Rights fail closed.
    virtual std::optional<std::pair<QString, QString>> requiredRight() const;
    // A signed-in cashier with the required right; a page with a rule of its own says so.
    virtual bool allowed() const;

    // Reads the stored values into the page's fields.
    virtual QCoro::Task<> load() = 0;
    // The fields back to what load read; nothing is saved.
    virtual void reset() = 0;
    // Checks and saves the fields; true only when the save was confirmed.
    QCoro::Task<bool> apply();
    bool isApplying() const { return m_applying; }

Q_SIGNALS:
    void applied();
    void applyingChanged(bool applying);

protected:
    // The page's own check and save, awaited; on a refusal it has told the user. It
    // changes the program's local copy of the settings itself, after the confirmation.
    virtual QCoro::Task<bool> save() = 0;
    // The notice after a confirmed save; none for a form that closes itself instead.
    virtual std::optional<QString> savedNotice() const;
    DataService *state() const;

private:
    void setApplying(bool applying);

    DataService *m_data = nullptr;
    bool m_applying = false;
};
