// Facilities of the cloud variant that the desktop does not have: printing on a USB printer
// attached to the device, and the cloud sign-in at start-up.
#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

class PlatformNotSupported : public std::runtime_error
{
public:
    PlatformNotSupported()
        : std::runtime_error("Platform not supported")
    {}
};

class UsbPrinterUtils
{
public:
    static UsbPrinterUtils &instance();

    // Prints a printer-ready image; true when printed. The desktop fails.
    QCoro::Task<bool> printData(QByteArray bytes);
    // Lets the user choose a USB printer. The desktop fails.
    QCoro::Task<std::optional<QString>> selectPrinter();
    // The chosen printer's name. The desktop throws at once.
    std::optional<QString> getUsbPrinterName();

private:
    UsbPrinterUtils() = default;
};

class HtmlUtils
{
public:
    static HtmlUtils &instance();

    // The cloud sign-in; the desktop has none and answers true at once.
    QCoro::Task<bool> login();

private:
    HtmlUtils() = default;
};
