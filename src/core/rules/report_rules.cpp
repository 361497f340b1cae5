/*
 * Holds the rules for reports: who may open which, what the request body contains, and how replies
 * turn into names and texts. The table in kinds() drives the rights, and offeredReports builds the
 * menu from isAllowed. reportBody makes the base body for a report number; the display, print, PDF
 * and PNG helpers derive changed copies from it, while setSaveKeys and setEmailKeys alter the
 * caller's body. Where a helper also returns a reply key, that names the field to read, which
 * replyText can then fetch.
 */
#include "core/rules/report_rules.h"

#include "core/prefs/preference_keys.h"

#include "core/text/file_names.h"
#include "core/text/number_texts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace report_rules {

namespace {

const QString kReports = QStringLiteral("reports");

// Gives an explicit null for a missing value, so the key stays in the body.
Json optionalText(const std::optional<QString> &value)
{
    return value ? rec::out(*value) : Json(nullptr);
}

// Leaves the given body unchanged. Anything but an object, such as the null that reportBody
// returns for an unknown number, is replaced by an empty object, so the result then holds only the
// given keys.
Json copyWith(const Json &body, std::initializer_list<std::pair<const char *, Json>> keys)
{
    Json copy = body.is_object() ? body : Json::object();
    for (const auto &[key, value] : keys)
        copy[key] = value;
    return copy;
}

} // namespace

// One row per report number, built on the first call. The text after the number is the right's key
// within the group "reports", and the flag after it makes isAllowed ask hasRightsInherited instead
// of hasRights. A number without a row is refused by isAllowed.
const QList<ReportKind> &kinds()
{
    static const QList<ReportKind> table = {
        {kind::kOverview, QStringLiteral("overview"), false, ParamsForm::None, QStringLiteral("summary")},
        {kind::kDaily, QStringLiteral("dailyReport"), false, ParamsForm::Dates, QStringLiteral("summary")},
        {kind::kTax, QStringLiteral("taxReport"), false, ParamsForm::Dates, QStringLiteral("summaryByTax")},
        {kind::kByCashier, QStringLiteral("saleByCashier"), false, ParamsForm::Dates,
         QStringLiteral("summaryByCashiers")},
        {kind::kByPaymentTypes, QStringLiteral("saleByPaymentTypes"), false, ParamsForm::Dates,
         QStringLiteral("summaryByPaymentTypes")},
        {kind::kByArticles, QStringLiteral("saleByArticles"), false, ParamsForm::Articles,
         QStringLiteral("summaryByArticles")},
        {kind::kByCategories, QStringLiteral("saleByCategories"), false, ParamsForm::Categories,
         QStringLiteral("summaryByCategories")},
        {kind::kTransactions, QStringLiteral("transactions"), false, ParamsForm::Transactions,
         QStringLiteral("transactions")},
        {kind::kAdvanceOpen, QStringLiteral("advanceReceiptsReportOpen"), true, ParamsForm::Dates,
         QStringLiteral("advance-receipts")},
        {kind::kAdvanceClosed, QStringLiteral("advanceReceiptsReportClosed"), true, ParamsForm::Dates,
         QStringLiteral("advance-receipts")},
        {kind::kInventoryAll, QStringLiteral("inventoryReportAll"), true, ParamsForm::None,
         QStringLiteral("inventory")},
        {kind::kInventoryWithQty, QStringLiteral("inventoryReportWithQty"), true, ParamsForm::None,
         QStringLiteral("inventory")},
        {kind::kSentEmails, QStringLiteral("sentEmails"), true, ParamsForm::None, QString()},
    };
    return table;
}

std::optional<ReportKind> kindOf(int number)
{
    for (const ReportKind &k : kinds())
        if (k.kind == number)
            return k;
    return std::nullopt;
}

// Refuses when nobody is signed in or the number is unknown. Transactions needs two rights, its
// own and invoiceToEmail.
bool isAllowed(const std::optional<Cashier> &cashier, int number)
{
    const std::optional<ReportKind> k = kindOf(number);
    if (!cashier || !k)
        return false;
    const bool own = k->inherited ? cashier->hasRightsInherited(kReports, k->key)
                                  : cashier->hasRights(kReports, k->key);
    if (number == kind::kTransactions)
        return own && cashier->hasRights(kReports, QStringLiteral("invoiceToEmail"));
    return own;
}

bool hasCashRegisterRight(const std::optional<Cashier> &cashier)
{
    return cashier && cashier->hasRights(kReports, QStringLiteral("reports"));
}

bool hasInvoiceToEmailRight(const std::optional<Cashier> &cashier)
{
    return cashier && cashier->hasRights(kReports, QStringLiteral("invoiceToEmail"));
}

// The list of numbers sets the menu order; the two groups follow and the sent e-mails come last.
QList<ListEntry> offeredReports(const std::optional<Cashier> &cashier)
{
    QList<ListEntry> out;
    if (!cashier)
        return out;
    for (const int k : {kind::kOverview, kind::kDaily, kind::kTax, kind::kByCashier,
                        kind::kByPaymentTypes, kind::kByArticles, kind::kByCategories,
                        kind::kTransactions})
        if (isAllowed(cashier, k))
            out.append({std::nullopt, {k}});
    // A group shows only its permitted kinds and vanishes when none is left: with just the right
    // for kInventoryAll, inventoryReport appears with that single kind.
    const auto group = [&](const QString &key, int first, int second) {
        ListEntry entry{key, {}};
        for (const int k : {first, second})
            if (isAllowed(cashier, k))
                entry.kinds.append(k);
        if (!entry.kinds.isEmpty())
            out.append(entry);
    };
    group(QStringLiteral("advanceReceiptsReport"), kind::kAdvanceOpen, kind::kAdvanceClosed);
    group(QStringLiteral("inventoryReport"), kind::kInventoryAll, kind::kInventoryWithQty);
    if (isAllowed(cashier, kind::kSentEmails))
        out.append({std::nullopt, {kind::kSentEmails}});
    return out;
}

QList<QPair<QString, bool>> defaultInvoiceTypes()
{
    return {{QStringLiteral("Normal"), true},
            {QStringLiteral("Proforma"), false},
            {QStringLiteral("Copy"), false},
            {QStringLiteral("Training"), false},
            {QStringLiteral("Advance"), true}};
}

// With automatic login no cashier name is given, and reportBody then writes cashier as null.
std::optional<QString> reportCashier(const std::optional<Cashier> &cashier, bool autologin)
{
    if (autologin || !cashier)
        return std::nullopt;
    return cashier->name;
}

std::optional<QString> posNameOf(const std::optional<Json> &deviceSettings)
{
    return mw_settings::kPosName.get(deviceSettings);
}

// Each report number has its own set of keys. cashier and posName are sent as null when missing,
// whereas the article and category filters are left out altogether.
Json reportBody(int number, const ReportParams &params, const ReportContext &context)
{
    const Json cashier = optionalText(context.cashier);
    const Json posName = optionalText(context.posName);
    const Json from = rec::out(params.fromDate);
    const Json to = rec::out(params.toDate);
    const Json language = "sr-Cyrl-RS";
    Json body = Json::object();
    switch (number) {
    case kind::kOverview:
        body["cashier"] = cashier;
        body["posName"] = posName;
        break;
    case kind::kDaily:
    case kind::kTax:
    case kind::kByCashier:
    case kind::kByPaymentTypes:
    case kind::kAdvanceOpen:
    case kind::kAdvanceClosed:
        body["fromDate"] = from;
        body["toDate"] = to;
        body["cashier"] = cashier;
        body["posName"] = posName;
        if (number == kind::kAdvanceOpen)
            body["status"] = "Open";
        if (number == kind::kAdvanceClosed)
            body["status"] = "Closed";
        break;
    case kind::kByArticles:
    case kind::kByCategories:
        body["language"] = language;
        body["fromDate"] = from;
        body["toDate"] = to;
        body["cashier"] = cashier;
        body["posName"] = posName;
        if (number == kind::kByArticles) {
            // The uuid and the name are independent filters: either, both or neither may be
            // present.
            if (params.articleUuid)
                body["articleUuid"] = rec::out(*params.articleUuid);
            if (params.articleName)
                body["articleName"] = rec::out(*params.articleName);
        } else if (params.categoryUuid) {
            body["categoryUuid"] = rec::out(*params.categoryUuid);
        }
        break;
    case kind::kTransactions: {
        body["fromDate"] = from;
        body["toDate"] = to;
        body["print"] = false;
        body["email"] = optionalText(params.email);
        body["format"] = "xlsx";
        body["language"] = language;
        // Only ticked types go in, in the order given; the defaults yield Normal and Advance. With
        // nothing ticked the array is empty but still sent.
        Json types = Json::array();
        for (const auto &[name, ticked] : params.invoiceTypes)
            if (ticked)
                types.push_back(rec::out(name));
        body["invoiceTypes"] = types;
        break;
    }
    case kind::kInventoryAll:
    case kind::kInventoryWithQty:
        body["print"] = false;
        body["format"] = "png";
        body["onlyWithQuantity"] = number == kind::kInventoryWithQty;
        break;
    // Also reached by kSentEmails, which has a row in the table but no body here. Callers get
    // null, not an empty object.
    default:
        return Json(nullptr);
    }
    return body;
}

// For the small view the body passes through as it is, with whatever format it already has.
Json displayBody(const Json &body, bool large)
{
    return large ? copyWith(body, {{"format", "pdf"}}) : body;
}

// The printer type serves twice: "Png" gives the format "png" and the reply key
// "reportImagePngBase64". Its letter case matters for the key, since only the format is
// lower-cased.
ActionRequest cloudUsbPrintRequest(const Json &body, const QString &printerType)
{
    return {copyWith(body, {{"format", rec::out(printerType.toLower())}, {"email", nullptr}}),
            QStringLiteral("reportImage") + printerType + QStringLiteral("Base64")};
}

ActionRequest cloudPdfPrintRequest(const Json &body)
{
    return {copyWith(body, {{"format", "pdf"}, {"email", nullptr}}),
            QStringLiteral("reportImagePdfBase64")};
}

// Sets format to null instead of removing it, overriding a value reportBody may have put there,
// such as "png" for the inventory. An e-mail address is cleared likewise.
Json middlewarePrintBody(const Json &body)
{
    return copyWith(body, {{"print", true}, {"format", nullptr}, {"email", nullptr}});
}

// Asks for the same format as cloudPdfPrintRequest but names another reply key, so the two are not
// interchangeable.
ActionRequest pdfRequest(const Json &body)
{
    return {copyWith(body, {{"format", "pdf"}, {"email", nullptr}}), QStringLiteral("reportPdfBase64")};
}

ActionRequest pngRequest(const Json &body)
{
    return {copyWith(body, {{"format", "png"}, {"email", nullptr}}),
            QStringLiteral("reportImagePngBase64")};
}

// Changes the caller's body in place, so the new format and the cleared address remain for later
// uses of it. A body that is not an object is replaced first.
QString setSaveKeys(Json &body)
{
    if (!body.is_object())
        body = Json::object();
    body["format"] = "xlsx";
    body["email"] = nullptr;
    return QStringLiteral("reportXlsxBase64");
}

// Works in place like setSaveKeys, so an address set here stays in the body until another call
// clears it.
void setEmailKeys(Json &body, const QString &format, const QString &address)
{
    if (!body.is_object())
        body = Json::object();
    body["format"] = rec::out(format);
    body["email"] = rec::out(address);
}

// Printing is offered for every device, and printSystem is left out for the two models named
// below. Saving and e-mailing depend on the same right.
QStringList previewOptionKeys(const QString &deviceModel, bool invoiceToEmail)
{
    QStringList keys{QStringLiteral("print")};
    if (deviceModel != u"TPS900" && deviceModel != u"i9100/W")
        keys << QStringLiteral("printSystem");
    if (invoiceToEmail)
        keys << QStringLiteral("save") << QStringLiteral("email");
    return keys;
}

// Makes sure the name ends in the wanted extension without doubling it. For "xlsx", "report"
// becomes "report.xlsx", "report.XLSX" is kept and "a.pdf" becomes "a.pdf.xlsx", provided
// safeFileName leaves these names alone.
QString safeReportFileName(const QString &raw, const QString &extension, const QString &fallbackBase)
{
    const QString fallback = fallbackBase + u'.' + extension;
    QString name = safeFileName(raw, fallback);
    // Cleaned a second time because appending the extension has changed the name.
    if (QFileInfo(name).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        name = safeFileName(name + u'.' + extension, fallback);
    // A name that was only its extension.
    if (name.compare(u'.' + extension, Qt::CaseInsensitive) == 0 || name.size() <= extension.size() + 1)
        return fallback;
    return name;
}

namespace {

// Gives an empty string for a missing key, a value that is not text or a body that is not an
// object, so callers need just one test.
QString textAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

} // namespace

QString savedReportFileName(const Json &reply)
{
    return safeReportFileName(textAt(reply, "filename"), QStringLiteral("xlsx"));
}

QString sharedReportFileName(const Json &body)
{
    // The file name in the body wins; otherwise the till's name is used, "Till 1" giving "Till
    // 1.png". With neither, safeReportFileName gets an empty name.
    QString raw = textAt(body, "filename");
    if (raw.isEmpty() && !textAt(body, "posName").isEmpty())
        raw = textAt(body, "posName") + QStringLiteral(".png");
    return safeReportFileName(raw, QStringLiteral("png"));
}

QString reportTitle(const Json &reply)
{
    const QString name = textAt(reply, "reportName");
    if (!name.isEmpty())
        return name;
    // Without a report name the file name serves, less its ".pdf": "daily.pdf" is shown as
    // "daily".
    return textAt(reply, "filename").remove(QStringLiteral(".pdf"));
}

// For fields the caller cannot do without: a missing, non-text or empty value throws JsonReadError
// with the key in its message.
QString replyText(const Json &reply, const QString &key)
{
    const QString text = textAt(reply, key.toUtf8().constData());
    if (text.isEmpty())
        throw JsonReadError("the report reply has no " + key.toStdString());
    return text;
}

Json cashMovementBody(const std::optional<Cashier> &cashier, double amount)
{
    Json body = Json::object();
    // Without a name the cashier key is left out, not sent as null as reportBody does.
    if (cashier && cashier->name)
        body["cashier"] = rec::out(*cashier->name);
    body["amount"] = amount;
    return body;
}

// Unreadable, infinite or not-a-number input gives 0.0, so a caller cannot tell it from a typed
// zero.
double typedAmount(const QString &typed)
{
    bool ok = false;
    const double value = backToDouble(typed.trimmed()).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString articleSubtitle(const TotalByArticle &row, const DetailLabels &labels)
{
    QString text = labels.quantity + QStringLiteral(": ") + getDoubleInQuantityFormat(row.quantity)
                   + QStringLiteral(",  ") + labels.total + QStringLiteral(": ")
                   + getDoubleInPriceFormat(row.amount) + QStringLiteral(" ,  ");
    // The barcode may arrive as text or as a number; a number is written out by dump(). For null
    // or empty text the subtitle ends after the total.
    if (row.gtin.is_string() && !row.gtin.get<std::string>().empty())
        text += QStringLiteral("Barcode: ") + QString::fromStdString(row.gtin.get<std::string>());
    else if (row.gtin.is_number())
        text += QStringLiteral("Barcode: ") + QString::fromStdString(row.gtin.dump());
    return text;
}

// The rate goes through the price format as well, with the percent sign added after it.
QString taxSubtitle(const TotalByTax &row, const DetailLabels &labels)
{
    return labels.rate + QStringLiteral(": ") + getDoubleInPriceFormat(row.rate) + QStringLiteral("%,  ")
           + labels.total + QStringLiteral(": ") + getDoubleInPriceFormat(row.amount);
}

QString totalSubtitle(double amount, const DetailLabels &labels)
{
    return labels.total + QStringLiteral(": ") + getDoubleInPriceFormat(amount);
}

// A missing or unlisted type has no label key, which the caller must handle.
std::optional<QString> emailTypeLabelKey(const std::optional<QString> &type)
{
    if (type == u"INVOICE")
        return QStringLiteral("emailLogTypeInvoice");
    if (type == u"DELIVERY_NOTE")
        return QStringLiteral("emailLogTypeDeliveryNote");
    if (type == u"EINVOICE")
        return QStringLiteral("emailLogTypeEInvoice");
    return std::nullopt;
}

// A time part of "T14:07:09+02:00" is shown as 14:07; seconds are dropped. Text that does not fit
// the pattern, or fits it with an impossible value such as month 13, is returned as it came.
QString formatSentAt(const std::optional<QString> &sentAt)
{
    if (!sentAt)
        return {};
    // As written: the offset, if any, is not applied.
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = iso.match(sentAt->trimmed());
    if (!m.hasMatch())
        return *sentAt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        return *sentAt;
    return QDateTime(date, time).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// An e-invoice is opened by its document id, and any other entry, even one without a type, by a
// non-empty document number. Lacking that, there is nothing to open.
EmailLogTarget emailLogTarget(const EmailLogEntry &entry)
{
    if (entry.type == u"EINVOICE")
        return entry.documentId ? EmailLogTarget::EInvoicePdf : EmailLogTarget::Nothing;
    if (!entry.documentNumber || entry.documentNumber->isEmpty())
        return EmailLogTarget::Nothing;
    return EmailLogTarget::Receipt;
}

} // namespace report_rules
