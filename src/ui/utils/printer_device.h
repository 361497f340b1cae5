// A printer and its system print dialog as the print module (libesir_print, QtPrintSupport)
// gives them to the print helper. The module is loaded with the first print.
#pragma once

#include <memory>

class QDialog;
class QPagedPaintDevice;

class PrinterDevice
{
public:
    virtual ~PrinterDevice() = default;

    // The pages of the printer chosen in the dialog, at resolution() dots per inch.
    virtual QPagedPaintDevice *pages() = 0;
    virtual int resolution() const = 0;
    // The system print dialog for this printer, without a parent; the caller deletes it.
    virtual QDialog *createDialog() = 0;
};

// The module's entry: a high-resolution printer at the given dots per inch.
using CreatePrinterDevice = PrinterDevice *(*)(int dpi);
inline constexpr char kCreatePrinterDevice[] = "esir_createPrinterDevice";

namespace printer_device {

// The printer, or null when the print module cannot be loaded.
std::unique_ptr<PrinterDevice> create(int dpi);

} // namespace printer_device
