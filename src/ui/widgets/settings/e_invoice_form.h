// The access keys with which the middleware reaches the e-invoice and the e-despatch
// systems, and the local defaults of the e-invoice dialog (value days, number prefix and
// suffix). A key is a secret: the fields never show a stored key (they say that one is
// set), and a key is sent only when one is typed anew, one request per key. Cancel reads
// the stored values again and keeps the form open.
#pragma once

#include "ui/widgets/settings/settings_page.h"

class ActionButtons;
class QLineEdit;
class SettingsField;

class EInvoiceForm : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "eInvoiceApiKey", "eDespatchApiKey", "eInvoiceValuta", "eInvoicePrefix",
    // "eInvoiceSuffix", "eInvoiceConfirm", "eInvoiceCancel". Loads at once.
    explicit EInvoiceForm(DataService *data, QWidget *parent = nullptr);

    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<> load() override;
    void reset() override;

Q_SIGNALS:
    // A load ended (read or refused).
    void loaded(bool read);

protected:
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override { return std::nullopt; }

private:
    struct StoredKey
    {
        bool set = false;
        QString value; // kept to tell a retyped key from a new one; never shown
    };
    // Posts a key typed anew; true when nothing was to be sent or the middleware took it.
    QCoro::Task<bool> saveKey(const char *settingsKey, QString labelKey, QString typed);
    void showKeyState();
    void setBusy(bool busy);

    QLineEdit *m_eInvoiceKey = nullptr;
    QLineEdit *m_eDespatchKey = nullptr;
    QLineEdit *m_days = nullptr;
    QLineEdit *m_prefix = nullptr;
    QLineEdit *m_suffix = nullptr;
    SettingsField *m_daysField = nullptr;
    ActionButtons *m_actions = nullptr;
    // Absent until a load read the settings: without them no key is sent.
    std::optional<StoredKey> m_storedEInvoiceKey;
    std::optional<StoredKey> m_storedEDespatchKey;
};
