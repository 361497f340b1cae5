/*
 * Keeps the module's entry, or null, from the first call; each document made through it belongs to
 * the caller.
 */
#include "ui/utils/pdf_pages.h"

#include "ui/utils/module_loader.h"

namespace pdf_pages {

std::unique_ptr<PdfPages> open(const QByteArray &bytes)
{
    static const auto openPages = modules::entry<OpenPdfPages>(QStringLiteral("libesir_pdf.so"), kOpenPdfPages);
    return std::unique_ptr<PdfPages>(openPages ? openPages(bytes) : nullptr);
}

} // namespace pdf_pages
