/*
 * Desktop answers for the cloud facilities: USB printing reports PlatformNotSupported, sign-in
 * succeeds.
 */
#include "ui/utils/platform_stubs.h"

UsbPrinterUtils &UsbPrinterUtils::instance()
{
    static UsbPrinterUtils singleton;
    return singleton;
}

QCoro::Task<bool> UsbPrinterUtils::printData(QByteArray bytes)
{
    Q_UNUSED(bytes);
    throw PlatformNotSupported();
    // Never reached, but it makes this a coroutine, so the exception travels in the task and not
    // out of the call.
    co_return false;
}

QCoro::Task<std::optional<QString>> UsbPrinterUtils::selectPrinter()
{
    throw PlatformNotSupported();
    co_return std::nullopt;
}

std::optional<QString> UsbPrinterUtils::getUsbPrinterName()
{
    throw PlatformNotSupported();
}

HtmlUtils &HtmlUtils::instance()
{
    static HtmlUtils singleton;
    return singleton;
}

QCoro::Task<bool> HtmlUtils::login()
{
    co_return true;
}
