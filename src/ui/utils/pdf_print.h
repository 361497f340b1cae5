// Handing a PDF document (a cloud PDF printer's receipt or work order) to the system print
// dialog. The dialog is opened without a nested event loop and awaited.
#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

class QWidget;

namespace pdf_print {

enum class Outcome {
    Printed,
    Cancelled,   // the user closed the print dialog
    Unreadable,  // the bytes are no PDF with pages
    Failed,      // the printer could not be started
    Unavailable, // the program's PDF or print module is missing
};

// Opens the print dialog over the context's window and prints every page of the document
// when the user confirms.
QCoro::Task<Outcome> printPdf(QWidget *context, QByteArray pdf);

// printPdf, with the toast "printError" when the document cannot be read or the printer
// cannot be started, "printUnavailable" without the program's PDF or print module (a
// cancelled dialog says nothing); true when printed.
QCoro::Task<bool> printPdfOrWarn(QWidget *context, QByteArray pdf);

} // namespace pdf_print
