// The print module (libesir_print): the printer and the system print dialog through
// QtPrintSupport, loaded by printer_device::create with the first print.
#include "ui/utils/printer_device.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

class QtPrinterDevice : public PrinterDevice
{
public:
    explicit QtPrinterDevice(int dpi)
        : m_printer(QPrinter::HighResolution)
    {
        m_printer.setResolution(dpi);
    }

    QPagedPaintDevice *pages() override { return &m_printer; }
    int resolution() const override { return m_printer.resolution(); }
    QDialog *createDialog() override { return new QPrintDialog(&m_printer); }

private:
    QPrinter m_printer;
};

} // namespace

extern "C" Q_DECL_EXPORT PrinterDevice *esir_createPrinterDevice(int dpi)
{
    return new QtPrinterDevice(dpi);
}
