// What the reports screen decides without a window: which report kinds a cashier is
// offered, the request body of each kind, the bodies and reply keys of the output actions,
// the names of the files written, the cash movements and the texts of the summary details
// and of the e-mail log.
#pragma once

#include "core/models/auth/cashier.h"
#include "core/models/internal/email_log_entry.h"
#include "core/models/internal/summary_status.h"
#include "core/models/json_rules.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace report_rules {

// Kind numbers as the middleware's reports know them.
namespace kind {
inline constexpr int kOverview = 0;
inline constexpr int kDaily = 1;
inline constexpr int kTax = 2;
inline constexpr int kByCashier = 3;
inline constexpr int kByArticles = 4;
inline constexpr int kByCategories = 5;
inline constexpr int kTransactions = 6;
inline constexpr int kAdvanceOpen = 7;
inline constexpr int kAdvanceClosed = 8;
inline constexpr int kInventoryAll = 9;
inline constexpr int kInventoryWithQty = 10;
inline constexpr int kByPaymentTypes = 11;
inline constexpr int kSentEmails = 12;
} // namespace kind

enum class ParamsForm { None, Dates, Articles, Categories, Transactions };

struct ReportKind
{
    int kind = 0;
    // The title's translation key and the right's key in the area "reports".
    QString key;
    // Asks the parent right when the cashier's map lacks the key.
    bool inherited = false;
    ParamsForm form = ParamsForm::None;
    // The last segment of financial/report/<name>; empty for the e-mail log.
    QString endpoint;
};

// Every kind, in list order.
const QList<ReportKind> &kinds();
std::optional<ReportKind> kindOf(int kind);

// With nobody signed in no right holds.
bool isAllowed(const std::optional<Cashier> &cashier, int kind);
// The cash summary and its actions.
bool hasCashRegisterRight(const std::optional<Cashier> &cashier);
// The report's save and e-mail actions.
bool hasInvoiceToEmailRight(const std::optional<Cashier> &cashier);

// One row of the list: a single kind (no group key) or a group of the allowed kinds.
struct ListEntry
{
    std::optional<QString> groupKey;
    QList<int> kinds;
};
QList<ListEntry> offeredReports(const std::optional<Cashier> &cashier);

// What the parameter form hands back.
struct ReportParams
{
    QString fromDate; // "yyyy-MM-dd"; empty for the kinds without a form
    QString toDate;
    std::optional<QString> email;
    // Invoice-type name → ticked, in the order Normal, Proforma, Copy, Training, Advance.
    QList<QPair<QString, bool>> invoiceTypes;
    std::optional<QString> articleUuid;
    std::optional<QString> articleName;
    std::optional<QString> categoryUuid;
};

// The transactions form's start: Normal and Advance ticked.
QList<QPair<QString, bool>> defaultInvoiceTypes();

// The "cashier" of a report body: none with autologin or nobody signed in.
std::optional<QString> reportCashier(const std::optional<Cashier> &cashier, bool autologin);

struct ReportContext
{
    std::optional<QString> cashier;
    std::optional<QString> posName;
};
// The settings copy's "posName", none when absent or no text.
std::optional<QString> posNameOf(const std::optional<Json> &deviceSettings);

// The body of a kind, keys in the middleware's order; null for the e-mail log.
Json reportBody(int kind, const ReportParams &params, const ReportContext &context);
// What is sent to show a kind: on large windows a copy with "format" "pdf".
Json displayBody(const Json &body, bool large);

// ---- output actions ----

struct ActionRequest
{
    Json body;
    QString replyKey;
};
// Copies with the keys each action sets.
ActionRequest cloudUsbPrintRequest(const Json &body, const QString &printerType);
ActionRequest cloudPdfPrintRequest(const Json &body);
Json middlewarePrintBody(const Json &body);
ActionRequest pdfRequest(const Json &body);
ActionRequest pngRequest(const Json &body);
// Written into the display's own body: later actions start from it.
QString setSaveKeys(Json &body); // the reply key of the spreadsheet
void setEmailKeys(Json &body, const QString &format, const QString &address);

// Menu keys of the PDF page, in order.
QStringList previewOptionKeys(const QString &deviceModel, bool invoiceToEmail);

// A safe base name that ends in ".<extension>"; the fallback base when nothing is left.
QString safeReportFileName(const QString &raw, const QString &extension,
                           const QString &fallbackBase = QStringLiteral("report"));
// The spreadsheet's name from the reply's "filename".
QString savedReportFileName(const Json &reply);
// The shared PNG's name: the body's "filename", else its "posName" + ".png", else "report.png".
QString sharedReportFileName(const Json &body);
// The page title: "reportName", else "filename" without ".pdf".
QString reportTitle(const Json &reply);
// The Base64 text under the key; throws JsonReadError when it is missing or no text.
QString replyText(const Json &reply, const QString &key);

// ---- cash summary ----

// {"cashier"?, "amount"}: the cashier's name whenever someone is signed in.
Json cashMovementBody(const std::optional<Cashier> &cashier, double amount);
// The amount typed in the form ("1.234,50"); 0 when it does not read.
double typedAmount(const QString &typed);

struct DetailLabels
{
    QString quantity;
    QString total;
    QString rate;
};
QString articleSubtitle(const TotalByArticle &row, const DetailLabels &labels);
QString taxSubtitle(const TotalByTax &row, const DetailLabels &labels);
QString totalSubtitle(double amount, const DetailLabels &labels);

// ---- e-mail log ----

// The translation key of a document type; none: the type itself is shown.
std::optional<QString> emailTypeLabelKey(const std::optional<QString> &type);
// "dd.MM.yyyy HH:mm" as written in an ISO text, the text itself otherwise.
QString formatSentAt(const std::optional<QString> &sentAt);

enum class EmailLogTarget { Nothing, EInvoicePdf, Receipt };
EmailLogTarget emailLogTarget(const EmailLogEntry &entry);

} // namespace report_rules
