// Fiscalising invoice requests and the journal.
#include "mw_standin.h"
#include "standin_fiscal.h"

#include "core/utils/money.h"

#include <QCryptographicHash>
#include <QDateTime>

using namespace standin_fiscal;

namespace {

Json taxItemsJson(const QList<TaxLine> &taxes)
{
    Json items = Json::array();
    for (const TaxLine &tax : taxes) {
        Json item = Json::object();
        item["label"] = tax.rate.label.toStdString();
        item["categoryName"] = tax.rate.categoryName.toStdString();
        item["categoryType"] = tax.rate.categoryType;
        item["rate"] = tax.rate.rate;
        item["amount"] = tax.tax;
        items.push_back(std::move(item));
    }
    return items;
}

Json textOrNull(const Json &object, std::string_view key)
{
    const Json *value = rec::find(object, key);
    return value && value->is_string() ? *value : Json(nullptr);
}

} // namespace

StandinReply MwStandin::fiscalise(const StandinRequest &request)
{
    const QString refused = QStringLiteral("Invalid invoice request");
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return StandinReply::error(400, QStringLiteral("The issuing request must be a JSON object"));
    StandinFieldErrors errors;
    const Json *invoice = rec::find(*body, "invoiceRequest");
    if (!invoice || !invoice->is_object()) {
        errors.add(QStringLiteral("invoiceRequest"), invoice ? QStringLiteral("2806") : QStringLiteral("2800"));
        return fieldErrorReply(refused, errors);
    }
    const QList<StandinTaxRate> rates = m_state.taxRates();
    const CheckedInvoice checked = checkInvoice(*invoice, rates, errors);
    if (!errors.isEmpty())
        return fieldErrorReply(refused, errors);

    const Json &fiscal = m_state.fiscal;
    const qint64 typeCounter =
        ++m_state.typeCounters[checked.invoiceType + QLatin1Char('/') + checked.transactionType];
    const qint64 totalCounter = ++m_state.totalCounter;
    const QString invoiceNumber = QStringLiteral("%1-%2-%3")
                                      .arg(rec::text(fiscal, "requestedBy"),
                                           rec::text(fiscal, "signedBy"))
                                      .arg(totalCounter);
    const QString extension = counterExtension(checked.invoiceType, checked.transactionType);
    const QString counter = QStringLiteral("%1/%2%3").arg(typeCounter).arg(totalCounter).arg(extension);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime signedAt = now.toOffsetFromUtc(now.offsetFromUtc());
    const QString signedAtText = signedAt.toString(Qt::ISODateWithMs);
    const QList<TaxLine> taxes = taxLines(checked.lines, rates);
    const QString journal = journalText(ReceiptText{fiscal, m_state.device, *invoice, checked, taxes,
                                                    signedAt, invoiceNumber, counter});

    // Derived from the receipt, as the real data are: who, when, how much, and a digest
    // of the request.
    const QByteArray digest = QCryptographicHash::hash(rec::dumpBytes(*invoice),
                                                       QCryptographicHash::Sha256);
    const QByteArray verification =
        (invoiceNumber + QLatin1Char('|') + signedAtText + QLatin1Char('|')
         + toFixedDecimals(checked.total, 2) + QLatin1Char('|') + counter)
            .toUtf8()
        + digest.left(16);
    const QString verificationUrl =
        rec::text(fiscal, "verificationUrlBase")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(verification.toBase64())));

    Json result = Json::object();
    result["requestedBy"] = fiscal.at("requestedBy");
    result["signedBy"] = fiscal.at("signedBy");
    result["sdcDateTime"] = signedAtText.toStdString();
    result["invoiceCounter"] = counter.toStdString();
    result["invoiceCounterExtension"] = extension.toStdString();
    result["invoiceNumber"] = invoiceNumber.toStdString();
    result["verificationUrl"] = verificationUrl.toStdString();
    result["verificationQRCode"] = nullptr;
    result["journal"] = journal.toStdString();
    result["totalCounter"] = totalCounter;
    result["transactionTypeCounter"] = typeCounter;
    result["totalAmount"] = checked.total;
    result["encryptedInternalData"] =
        QCryptographicHash::hash(digest + verification, QCryptographicHash::Sha512).toBase64().toStdString();
    result["signature"] =
        QCryptographicHash::hash(verification, QCryptographicHash::Sha256).toBase64().toStdString();
    result["taxItems"] = taxItemsJson(taxes);
    for (const char *key : {"businessName", "locationName", "address", "tin", "district"})
        result[key] = textOrNull(fiscal, key);
    const Json *revision = rec::find(fiscal, "taxGroupRevision");
    result["taxGroupRevision"] = revision ? *revision : Json(nullptr);
    result["mrc"] = textOrNull(fiscal, "mrc");
    result["messages"] = "Success";
    for (const char *key : {"invoiceImagePngBase64", "invoiceImagePdfBase64", "invoiceImageEscPosBase64",
                            "invoiceImageCpclBase64", "invoiceImageStarGraphicBase64",
                            "refInvoiceResponse"})
        result[key] = nullptr;

    Json entry = Json::object();
    entry["invoiceRequest"] = *invoice;
    entry["invoiceResponse"] = result;
    entry["receiptImageFormat"] = "";
    entry["receiptImageBase64"] = "";
    for (const char *key : {"advancePaid", "advanceTax", "advancePayment", "advanceLastInvoiceNumber",
                            "advanceLastInvoiceDateTime", "originalItems", "advancePaidTotalAmount",
                            "advanceTaxTotalAmount", "advancePaidByTax", "autoGenerated",
                            "advanceRemainingAmount", "advanceRemainingByTax"})
        entry[key] = nullptr;
    entry["note"] = textOrNull(*body, "note");
    m_state.journal.append(std::move(entry));

    if (isFiscalReceipt(checked.invoiceType))
        pushToAll(rec::dumpBytes(amountSumMessage()));
    return StandinReply::json(result);
}

void MwStandin::addInvoiceRoutes()
{
    m_routes.add("POST", QStringLiteral("invoices"),
                 [this](const StandinRequest &request, const QStringList &) { return fiscalise(request); });
    m_routes.add("GET", QStringLiteral("invoices/last"), [this](const StandinRequest &, const QStringList &) {
        if (m_state.journal.isEmpty())
            return StandinReply::error(404, QStringLiteral("No invoice has been fiscalised yet"));
        return StandinReply::json(m_state.journal.last());
    });
    m_routes.add("GET", QStringLiteral("invoices/{}"),
                 [this](const StandinRequest &, const QStringList &args) {
                     if (const Json *entry = m_state.journalEntry(args[0]))
                         return StandinReply::json(*entry);
                     return StandinReply::error(404, QStringLiteral("No invoice %1").arg(args[0]));
                 });
}
