// The e-invoice ("efaktura/") and e-despatch ("eotpremnica/") endpoints: code lists, the
// last and a new sales e-invoice, searching, one document with its PDF, XML and
// attachments, mailing, marking as read, the stock import of a received document and the
// synchronisation with the national systems. Conventions as in pos_mw_utils.h; an e-invoice
// id below 1 is refused before anything is sent (as a failure of the call); every path
// and query value is encoded. Sending an e-invoice waits 180 s, an e-despatch status
// change 240 s, a synchronisation 300 s, everything else the default.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/e_invoice/e_despatch_advice.h"
#include "core/models/e_invoice/e_invoice.h"
#include "core/models/e_invoice/import_result.h"
#include "core/models/e_invoice/unit_measures.h"
#include "core/models/e_invoice/vat_exemption_reason.h"
#include "core/middleware/pos_mw_utils.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace PosMwUtils {

// What a stock import answers: the rows (a null element of the reply gives none), or the
// middleware's refusal. Exactly one of the two is set.
struct ImportAnswer
{
    std::optional<QList<std::optional<ImportResult>>> data;
    std::optional<ErrorResponse> error;
};

// {"email", "pdf": formats names pdf, "xml": formats names xml}.
Json eDocumentEmailBody(const QString &email, const QString &formats);

// ---- code lists and issuing ----

// E.
QCoro::Task<OrError<QList<VatExemptionReason>>> getVatExemptionReason(QString category);
// N.
QCoro::Task<std::optional<QList<UnitMeasures>>> getUnitMeasures();
// N.
QCoro::Task<std::optional<EInvoice>> getLastEInvoice();
// E, 180 s. Any JSON reply, null included, is the result.
QCoro::Task<OrError<Json>> printEInvoice(Json eInvoice);

// ---- e-invoices; kind "purchase" or "sales" ----

// T. The decoded reply (a list of e-invoices); a null reply fails.
QCoro::Task<Json> getETransactions(QString kind, Json search);
// T.
QCoro::Task<EInvoice> getETransaction(qint64 id, QString kind, bool refresh);
// N.
QCoro::Task<std::optional<QByteArray>> getETransactionPdf(qint64 id, QString kind);
// T.
QCoro::Task<QByteArray> getETransactionXml(qint64 id, QString kind);
QCoro::Task<QByteArray> getETransactionAttachmentPdf(qint64 id, QString kind, qint64 attachment);
QCoro::Task<> emailEInvoice(qint64 id, QString kind, QString email, QString formats);
// B.
QCoro::Task<bool> markAllETransactionsAsRead();
// Never fails on a status: the refusal comes back in the answer.
QCoro::Task<ImportAnswer> getImportFromEInvoice(qint64 id, bool dryRun);
// B, 300 s.
QCoro::Task<bool> syncEInvoices();

// ---- e-despatch advices ----

// T. The decoded reply (a list of advices); a null reply fails.
QCoro::Task<Json> getEDespatchAdvices(Json search);
// T.
QCoro::Task<EDespatchAdvice> getEDespatchAdvice(QString id, bool refresh);
// N.
QCoro::Task<std::optional<QByteArray>> getEDespatchAdvicePdf(QString id);
// T.
QCoro::Task<QByteArray> getEDespatchAdviceXml(QString id);
// T, 240 s. action: "confirm-delivery", "accept" or "reject".
QCoro::Task<> changeEDespatchAdviceStatus(QString id, QString action, QString comment);
QCoro::Task<> emailEDespatchAdvice(QString id, QString email, QString formats);
// B.
QCoro::Task<bool> markAllEDespatchAdvicesAsRead();
QCoro::Task<ImportAnswer> getImportFromEDespatchAdvice(QString id, bool dryRun);
// B, 300 s.
QCoro::Task<bool> syncEDespatchAdvices();

} // namespace PosMwUtils
