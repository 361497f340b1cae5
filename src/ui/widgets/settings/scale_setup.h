// The scale's form: the switch the sales screen reads to offer the scale button and to
// weigh a tapped article, and the scale the middleware drives with its serial port. The
// switch is stored at once and tells the middleware nothing.
#pragma once

#include "ui/widgets/settings/serial_device_setup.h"

class ScaleSetup : public SerialDeviceSetup
{
    Q_OBJECT
public:
    explicit ScaleSetup(DataService *data, QWidget *parent = nullptr)
        : SerialDeviceSetup(data, serial_port::scaleKeys(), pref::kPrefScaleEnabled,
                            {QStringLiteral("useScale"), QStringLiteral("selectScaleDevice"),
                             QStringLiteral("scaleProtocol")},
                            parent)
    {
        build();
    }

    std::optional<std::pair<QString, QString>> requiredRight() const override
    {
        return std::pair{QStringLiteral("settings"), QStringLiteral("scale")};
    }
};
