/*
 * Looks up the print module's entry once, null included; each call then makes a new printer that
 * the caller owns.
 */
#include "ui/utils/printer_device.h"

#include "ui/utils/module_loader.h"

namespace printer_device {

std::unique_ptr<PrinterDevice> create(int dpi)
{
    static const auto createPrinter =
        modules::entry<CreatePrinterDevice>(QStringLiteral("libesir_print.so"), kCreatePrinterDevice);
    return std::unique_ptr<PrinterDevice>(createPrinter ? createPrinter(dpi) : nullptr);
}

} // namespace printer_device
