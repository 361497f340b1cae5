// The payment terminal's form: the switch the checkout reads before it waits for the card
// terminal, the terminal the middleware drives, its serial port or, for the built-in
// "Internal" terminal, its credentials, and the two print boxes. Each change of the switch
// also clears the middleware's terminal device, so a switched-off terminal is not driven;
// a following confirm posts the chosen device again. The credentials are a secret: the
// field is obscured, starts empty and is sent only when typed anew.
#pragma once

#include "ui/widgets/settings/serial_device_setup.h"

class QLineEdit;

class PtSetup : public SerialDeviceSetup
{
    Q_OBJECT
public:
    // Objects besides the base's: "eftPosKeepAlive", "eftPosCredentials", "eftPosPrint",
    // "eftPosInternalPrint".
    explicit PtSetup(DataService *data, QWidget *parent = nullptr);

    std::optional<std::pair<QString, QString>> requiredRight() const override;
    // The device name at which the serial rows give way to the credentials.
    static QString internalDevice() { return QStringLiteral("Internal"); }

Q_SIGNALS:
    // The post that follows a switch change ended.
    void switchPosted(bool confirmed);

protected:
    void addExtraRows(FormBuilder &form) override;
    void showExtras() override;
    void addToBody(Json &body) const override;
    QCoro::Task<> switchChanged(bool on) override;
    QStringList extraKeys() const override;
    bool showsSerialRows() const override;

private:
    bool isInternal() const;
    QCheckBox *addBox(FormBuilder &form, const mw_settings::Flag &key);

    QCheckBox *m_keepAlive = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_internalPrint = nullptr;
    QLineEdit *m_credentials = nullptr;
    QWidget *m_credentialsRow = nullptr;
    bool m_credentialsTyped = false;
};
