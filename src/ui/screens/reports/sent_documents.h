// Opening the documents of the e-mail log: a fiscal receipt by its number, in the preview
// format the settings choose, and a sales e-invoice's PDF. The log opens them only
// through these, so the journal's own preview can take over here.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class DataService;
class QWidget;

namespace sent_documents {

// An empty number opens nothing. A failure is an "error" alert while the context lives.
QCoro::Task<> openReceipt(QWidget *context, DataService *state, QString documentNumber);
// A PDF that does not come opens nothing.
QCoro::Task<> openEInvoicePdf(QWidget *context, qint64 documentId, QString documentNumber);

} // namespace sent_documents
