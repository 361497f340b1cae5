// The camera, the PDF viewer, the print dialog and the barcode reader bring big libraries of
// their own (QtMultimedia, QtPdf, QtPrintSupport, ZXing). Each lives in a module beside the
// program, loaded when it is first used, so a start does not load and relocate them.
#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace modules {

// The entry point `symbol` of the module `fileName` (for example "libesir_pdf.so"), or null
// when neither the module nor the entry can be found; the reason goes to the log. A module
// is loaded once and stays for the process; a module that could not be loaded is not tried
// again.
QFunctionPointer entry(const QString &fileName, const char *symbol);

template<typename Function>
Function entry(const QString &fileName, const char *symbol)
{
    return reinterpret_cast<Function>(entry(fileName, symbol));
}

// Where modules are looked for, in order: beside the program, then where the build puts
// them (the tests' programs live in another folder).
QStringList places();
// Tests only, before any module is asked for: look in these folders instead.
void setPlacesForTests(QStringList places);

} // namespace modules
