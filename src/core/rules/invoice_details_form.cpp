/*
 * Converts between the texts of the details form, the stored bill data and the JSON settings, and
 * checks them on confirmation. ipsSettings and ipsFieldsFrom prepare the payment fields when the
 * form opens. decide then runs the checks in a fixed order and stops at the first failure; only
 * after checkIps passes are ipsRecord and ipsPreference built from the same fields. The writers
 * therefore rely on input that has already been checked.
 */
#include "core/rules/invoice_details_form.h"

#include "core/text/number_texts.h"
#include "core/rules/validators.h"

#include <QRegularExpression>

#include <cmath>
#include <exception>

namespace invoice_details_form {

namespace {

// Blank and unreadable texts both give none; decide rules out the unreadable ones with
// isReadableOrEmpty before it calls this.
std::optional<Timestamp> readMoment(const QString &text)
{
    if (const std::optional<QDateTime> read = checkDateFormat(text.trimmed()))
        return Timestamp(*read);
    return std::nullopt;
}

// A date-time field that holds text must be readable.
bool isReadableOrEmpty(const QString &text)
{
    return text.trimmed().isEmpty() || checkDateFormat(text.trimmed()).has_value();
}

// A missing key and a JSON null both give none. A value that is not a string is returned as its
// JSON text, so the number 289 reads as "289".
std::optional<QString> textOf(const Json &settings, const char *key)
{
    const auto it = settings.find(key);
    if (it == settings.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Takes the account as an integer, a float without a fraction or a string of digits. Other types,
// and strings that do not parse as a 64-bit number, give none.
std::optional<qint64> accountOf(const Json &settings)
{
    const auto it = settings.find("accountNumber");
    if (it == settings.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // The bound lies below 2^63, about 9.22e18, so the conversion cannot overflow.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e18)
            return qint64(value);
        return std::nullopt;
    }
    if (!it->is_string())
        return std::nullopt;
    bool ok = false;
    const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString withoutDashes(QString text)
{
    return text.remove(u'-');
}

} // namespace

CodedValue readPicked(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    // The colon must follow at least one character. "10:12345" gives code 10 and "12345", while
    // ":123" and "abc:123" stay whole without a code.
    if (colon > 0) {
        bool ok = false;
        const int code = text.first(colon).toInt(&ok);
        if (ok)
            return {code, text.sliced(colon + 1)};
    }
    return {std::nullopt, text};
}

Json ipsSettings(const std::optional<QString> &text)
{
    if (!text)
        return Json::object();
    // A parse error and a valid value that is no object, such as an array, both end at the empty
    // object below, so callers can look up keys without a type check.
    try {
        Json parsed = rec::parse(text->toUtf8());
        if (parsed.is_object())
            return parsed;
    } catch (const std::exception &) {
    }
    return Json::object();
}

IpsFields ipsFieldsFrom(const std::optional<NbsIpsQrCodeData> &data, const Json &settings)
{
    IpsFields ips;
    if (data) {
        ips.paymentCode = data->paymentCode.value_or(QString());
        // purposeFiscal starts as true and is cleared only by a purpose with text, so a bill
        // without one opens with the fiscal purpose.
        if (data->paymentPurpose && !data->paymentPurpose->isEmpty()) {
            ips.purposeFiscal = false;
            ips.purpose = *data->paymentPurpose;
        }
        const QString reference = data->referenceNumber.value_or(QString());
        // The stored number starts with the two-character model: "97123" gives model "97" and
        // reference "123". Three characters are needed to leave a reference after the model; a
        // shorter text goes whole into the reference.
        if (reference.size() >= 3) {
            ips.model = reference.first(2);
            ips.reference = reference.sliced(2);
        } else {
            ips.reference = reference;
        }
    }
    const QString defaultCode = textOf(settings, "paymentCode").value_or(QString());
    if (ips.paymentCode.isEmpty() && !defaultCode.isEmpty())
        ips.paymentCode = defaultCode;
    return ips;
}

bool isPaymentPurpose(const QString &purpose)
{
    static const QRegularExpression allowed(QStringLiteral(
        "^[A-Za-z0-9ŠĐČĆŽšđčćž !()/:\\[\\]~#*;$+<^%,=_&\\-.?{}@'\"`\u201C\u201D\u201E]+$"));
    return allowed.match(purpose).hasMatch();
}

// Fields are checked in the order code, purpose, model, reference, on trimmed text. A blank code,
// model or reference is accepted.
std::optional<QString> checkIps(const IpsFields &ips)
{
    static const QRegularExpression threeDigits(QStringLiteral("^[0-9]{3}$"));
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    static const QRegularExpression alphanumeric(QStringLiteral("^[A-Za-z0-9]+$"));

    const QString code = ips.paymentCode.trimmed();
    if (!code.isEmpty()) {
        // Length is tested before content so that each has its own message: "28" fails for its
        // length, "2a9" for its characters.
        if (code.size() != 3)
            return QStringLiteral("ipsPaymentCodeInvalidLength");
        if (!threeDigits.match(code).hasMatch())
            return QStringLiteral("ipsPaymentCodeInvalid");
    }
    if (!ips.purposeFiscal) {
        const QString purpose = ips.purpose.trimmed();
        if (purpose.size() > 35)
            return QStringLiteral("ipsPaymentPurposeTooLong");
        // The pattern needs at least one character, so a blank purpose fails here once the fiscal
        // purpose is switched off.
        if (!isPaymentPurpose(purpose))
            return QStringLiteral("ipsPaymentPurposeInvalid");
    }
    const QString model = ips.model.trimmed();
    if (!model.isEmpty()) {
        if (model.size() != 2)
            return QStringLiteral("ipsReferenceModelInvalidLength");
        if (!twoDigits.match(model).hasMatch())
            return QStringLiteral("ipsReferenceModelInvalid");
    }
    const QString reference = ips.reference.trimmed();
    if (!reference.isEmpty()) {
        // Dashes do not count toward the 20 characters, and ipsRecord drops them too. A reference
        // of dashes alone leaves an empty text, which the pattern below refuses.
        const QString compact = withoutDashes(reference);
        if (compact.size() > 20)
            return QStringLiteral("ipsReferenceNumberTooLong");
        if (!alphanumeric.match(compact).hasMatch())
            return QStringLiteral("ipsReferenceNumberInvalid");
        if (ips.model == u"97" && !validateMod97ReferenceNumber(reference))
            return QStringLiteral("ipsReferenceNumberMod97Invalid");
    }
    return std::nullopt;
}

// The payee comes from the settings, the payment data from the form. Blank form values stay absent
// in the record rather than becoming empty strings.
NbsIpsQrCodeData ipsRecord(const IpsFields &ips, const Json &settings)
{
    NbsIpsQrCodeData record;
    record.accountNumber = accountOf(settings);
    record.businessName = textOf(settings, "businessName");
    record.address = textOf(settings, "address");
    record.city = textOf(settings, "city");
    const QString code = ips.paymentCode.trimmed();
    if (!code.isEmpty())
        record.paymentCode = code;
    const QString purpose = ips.purpose.trimmed();
    if (!ips.purposeFiscal && !purpose.isEmpty())
        record.paymentPurpose = purpose;
    const QString reference = ips.reference.trimmed();
    if (!reference.isEmpty()) {
        const QString model = ips.model.trimmed();
        // The model is always written before the reference, because ipsFieldsFrom cuts the first
        // two characters off again. With a blank model "12-345" is stored as "0012345".
        record.referenceNumber = (model.isEmpty() ? QStringLiteral("00") : model)
            + withoutDashes(reference);
    }
    return record;
}

Json ipsPreference(const IpsFields &ips)
{
    Json stored = Json::object();
    stored["paymentCode"] = ips.paymentCode.trimmed().toStdString();
    stored["paymentPurposeFiscal"] = ips.purposeFiscal;
    // A purpose typed before switching back to the fiscal one is not kept. All five keys are
    // written, blank ones as empty strings.
    stored["paymentPurpose"] = ips.purposeFiscal ? std::string() : ips.purpose.trimmed().toStdString();
    stored["referenceModel"] = ips.model.trimmed().toStdString();
    stored["referenceNumber"] = ips.reference.trimmed().toStdString();
    return stored;
}

Decision decide(const Fields &fields, const Context &context)
{
    Decision decision;
    // Runs before anything is filled in, so a none from readMoment further down can only mean a
    // blank field.
    if (!isReadableOrEmpty(fields.refDocDate) || !isReadableOrEmpty(fields.issueDate)) {
        decision.error = QStringLiteral("errorDateTimeFormat");
        return decision;
    }
    if (!buyer_codes::isValidValue(fields.buyerId.trimmed())) {
        decision.error = QStringLiteral("errorBuyerIdFormat");
        return decision;
    }
    if (context.ipsApplies) {
        if (std::optional<QString> error = checkIps(fields.ips)) {
            decision.error = std::move(error);
            return decision;
        }
        decision.ipsPreference = ipsPreference(fields.ips);
        decision.details.nbsIpsQrCodeData = ipsRecord(fields.ips, context.ipsSettings);
    }

    InvoiceDetailsData &details = decision.details;
    const QString refNr = fields.refDocNr.trimmed();
    // The prefix alone counts as no number. Both the raw and the trimmed text are compared, so
    // blanks around the typed text or within the ends of the prefix itself do not hide the match.
    if (!refNr.isEmpty() && fields.refDocNr != context.refNrPrefix && refNr != context.refNrPrefix)
        details.referentDocumentNumber = refNr;
    details.referentDocumentDT = readMoment(fields.refDocDate);
    details.buyerCostCenterId = buyer_codes::write(fields.costCenterType, fields.costCenter);
    details.buyerId = buyer_codes::write(fields.buyerIdType, fields.buyerId);
    details.dateAndTimeOfIssue = readMoment(fields.issueDate);
    details.note = fields.note.trimmed();
    return decision;
}

// Gathers the labels whose current rate is above 0, then looks for one of them on the lines. A
// label with rate 0 or one missing from the current rates does not count, and without a status or
// rates the answer is false.
bool hasArticlesWithTax(const QList<Item> &lines, const std::optional<Status> &status)
{
    if (!status || !status->currentTaxRates)
        return false;
    QStringList taxed;
    for (const TaxCategory &category : status->currentTaxRates->taxCategories)
        for (const TaxRate &rate : category.taxRates)
            if (rate.rate > 0)
                taxed.append(rate.label);
    for (const Item &line : lines)
        for (const QString &label : line.labels)
            if (taxed.contains(label))
                return true;
    return false;
}

} // namespace invoice_details_form
