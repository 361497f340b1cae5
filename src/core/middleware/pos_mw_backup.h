// Backup and restore of the middleware's data (to a file or to the cloud), the support
// report through a client the caller can abort, and the look-up and verification of
// receipts issued elsewhere. Conventions as in pos_mw_utils.h; default time-out unless
// said otherwise.
#pragma once

#include "core/models/internal/device_data.h"
#include "core/models/invoice/invoice_result.h"
#include "core/middleware/pos_mw_utils.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class HttpClient;

namespace PosMwUtils {

// ---- backup and restore ----

// The POST device/backup body of a backup: {"cloud", "filename", "overwrite": true}.
Json backupBody(bool cloud, const std::optional<QString> &filename);
// N. The name of the file the middleware made; none on any failure.
QCoro::Task<std::optional<QString>> backupData(bool cloud, std::optional<QString> filename);
// B. filename: the chosen file ("" when none) or a name from getCloudFilesList.
QCoro::Task<bool> restoreData(bool cloud, QString filename);
// T. The backups kept in the cloud.
QCoro::Task<QList<CloudFileInfo>> getCloudFilesList();

// T, no time-out, as sendSupportReport(description); requests through the client, so the
// cashier can stop waiting: closing it ends the request, which then fails with outcome
// transportFailure or notSent.
QCoro::Task<std::optional<QString>> sendSupportReport(QString description, HttpClient *client);

// ---- receipts issued elsewhere ----

// None on 404; T on every other failure. receiptLayout "Slip" when none; orientation and
// layout are sent only when given.
QCoro::Task<std::optional<TransactionResponse>>
findRemoteInvoice(QString invoiceNumber, QString imageFormat, std::optional<qint64> layout = {},
                  std::optional<QString> orientation = {},
                  std::optional<QString> receiptLayout = {});
// The query of findRemoteInvoice, for the screens' tests.
QString remoteInvoiceQuery(const QString &invoiceNumber, const QString &imageFormat,
                           const std::optional<qint64> &layout,
                           const std::optional<QString> &orientation,
                           const std::optional<QString> &receiptLayout);
// T. The whole scanned link travels as the one value of "url". The reply must be a JSON
// object ("invoiceNumber": the receipt found).
QCoro::Task<Json> getRemoteInvoiceVerification(QString verificationUrl);

} // namespace PosMwUtils
