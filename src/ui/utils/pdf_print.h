// A PDF document (the receipt of a cloud PDF printer, a rendered work order) handed to the
// system print dialog.
#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

class QWidget;

// Opens the print dialog over the context's window and prints every page when the user
// confirms; true when printed. A document that cannot be read gives false at once.
QCoro::Task<bool> printPdfDocument(QWidget *context, QByteArray pdf);
