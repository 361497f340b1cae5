// Where the middleware reaches the local fiscal processor, with its card reader and
// external storage folder. Saving an address is a small transaction: the middleware takes
// it, the processor is probed there, and when either fails the address in force before is
// posted back. The reader and the folder follow only once an address passed the probe;
// a processor that waits for its PIN then opens the PIN entry.
#pragma once

#include "ui/widgets/settings/settings_page.h"

#include <QString>

#include <optional>

class ActionButtons;
class QComboBox;
class QLineEdit;

class LpfrUrlForm : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "choice_smartCardReaderName", "externalStorageFolder", "lpfrUrl",
    // "lpfrConfirm", "lpfrCancel".
    explicit LpfrUrlForm(DataService *data, QWidget *parent = nullptr);

    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<> load() override;
    // Empties the address only.
    void reset() override;
    // The address in force before the save: read on opening, or the last that passed the
    // probe; none when the settings could not be read.
    const std::optional<QString> &previousAddress() const { return m_previous; }

Q_SIGNALS:
    void loaded();

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override { return std::nullopt; }

private:
    QCoro::Task<> restore();

    std::optional<QString> m_previous;
    std::optional<QString> m_reader;
    QComboBox *m_readers = nullptr;
    QLineEdit *m_folder = nullptr;
    QLineEdit *m_url = nullptr;
    ActionButtons *m_actions = nullptr;
};
