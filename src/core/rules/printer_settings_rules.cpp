/*
 * Converts printer settings between their stored JSON and the state of a form. slotSource() finds
 * the stored map, formFromSlot() reads it, the pick and preset functions return changed copies,
 * and slotMap() followed by slotBody() builds what is saved. The table in slotKeys() drives both
 * reading and writing, so a key's kind there decides how its text is converted. Further functions
 * do the same for the printer roles and check the bytes of a receipt image.
 */
#include "core/rules/printer_settings_rules.h"

#include "core/rules/article_picture.h"

#include <cmath>

namespace printer_settings {

namespace {

// The stored spellings, compared exactly: another letter case is another value.
const QString kEscPos = QStringLiteral("EscPos");
const QString kStarGraphic = QStringLiteral("StarGraphic");
const QString kSystem = QStringLiteral("System");
const QString kSlip = QStringLiteral("Slip");
const QString kInvoice = QStringLiteral("Invoice");

const Json *member(const Json &object, const char *key)
{
    // A value that is no object gives null, so callers need only one null test.
    return object.is_object() ? rec::find(object, key) : nullptr;
}

QString textOf(const Json &object, const char *key, const QString &absent)
{
    // A value of another kind counts as absent: a stored printerType of 5 reads as the default.
    const Json *value = member(object, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : absent;
}

Json wholeNumber(const QString &text)
{
    // "24" gives 24, while "", "2.5" and numbers beyond 64 bits give null. An integer field
    // therefore never stops a save.
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? Json(number) : Json(nullptr);
}

// The keys slotMap() leaves out unless the printer type is System.
bool paperKey(const QString &key)
{
    return key == QLatin1String("paperWidth") || key == QLatin1String("paperHeight")
        || key == QLatin1String("paperMargin") || key == QLatin1String("printerDpi");
}

} // namespace

const QList<SlotKey> &slotKeys()
{
    // The label can differ from the stored key, as with qrCodeSize. Choice and Flag rows have no
    // text in SlotForm::fields; slotMap() passes over them in its loop and writes their values
    // afterwards.
    static const QList<SlotKey> keys{
        {"receiptWidth", Kind::Text, "receiptWidth"},
        {"receiptFontSizeNormal", Kind::Integer, "receiptFontSizeNormal"},
        {"receiptFontSizeLarge", Kind::Integer, "receiptFontSizeLarge"},
        {"qrCodeSize", Kind::Integer, "receiptQrCodeSize"},
        {"receiptFeedLinesBegin", Kind::Integer, "receiptFeedLinesBegin"},
        {"receiptFeedLinesEnd", Kind::Integer, "receiptFeedLinesEnd"},
        {"receiptSplitMaxHeight", Kind::Integer, "receiptSplitMaxHeight"},
        {"receiptsDelay", Kind::Integer, "receiptsDelay"},
        {"usbPrinterWriteBatchSizeKb", Kind::Integer, "usbWriteBatchSizeKb"},
        {"usbPrinterWriteTimeoutMs", Kind::Integer, "usbWriteTimeoutMs"},
        {"usbPrinterReadTimeoutMs", Kind::Integer, "usbReadTimeoutMs"},
        {"paperWidth", Kind::Real, "receiptPaperWidth"},
        {"paperHeight", Kind::Real, "receiptPaperHeight"},
        {"paperMargin", Kind::Real, "receiptPaperMargin"},
        {"printerDpi", Kind::Integer, "receiptPrinterDpi"},
        {"pdfOutputFolder", Kind::Text, "pdfOutputFolder"},
        {"printerName", Kind::Choice, "printer"},
        {"printerType", Kind::Choice, "printerType"},
        {"receiptLayout", Kind::Choice, "selectReceiptLayout"},
        {"receiptCutPaper", Kind::Choice, "receiptCutPaper"},
        {"receiptOpenCashDrawer", Kind::Choice, "receiptOpenCashDrawer"},
        {"escPosPrinterCheckStatus", Kind::Flag, "checkPrinterStatus"},
    };
    return keys;
}

Json slotSource(const std::optional<Json> &settings, bool cloud, const QString &slot)
{
    if (!settings || !settings->is_object())
        return Json::object();
    if (cloud)
        return *settings;
    // A missing or non-object step on the way to printerSettings[slot] gives an empty map, which
    // formFromSlot() reads as all defaults. The temporary string behind c_str() lives to the end
    // of its statement, long enough for the lookup.
    const Json *slotMapOf = member(*settings, "printerSettings");
    const Json *map = slotMapOf ? member(*slotMapOf, slot.toStdString().c_str()) : nullptr;
    return map && map->is_object() ? *map : Json::object();
}

QString fieldText(const Json *value)
{
    // An integer that slotMap() saved as null comes back as an empty field.
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // dump() would put quotes round a string, which is why strings are handled above.
    return QString::fromStdString(value->dump());
}

SlotForm formFromSlot(const Json &slot)
{
    SlotForm form;
    for (const SlotKey &key : slotKeys())
        if (key.kind == Kind::Text || key.kind == Kind::Integer || key.kind == Kind::Real)
            form.fields.insert(QString::fromLatin1(key.name), fieldText(member(slot, key.name)));
    form.printerName = textOf(slot, "printerName", QString());
    // Only an absent or non-text value takes the default. An unknown text is kept, so it is not
    // lost when the form is saved.
    form.printerType = textOf(slot, "printerType", kEscPos);
    form.receiptLayout = textOf(slot, "receiptLayout", kSlip);
    form.receiptCutPaper = textOf(slot, "receiptCutPaper", QStringLiteral("None"));
    form.receiptOpenCashDrawer = textOf(slot, "receiptOpenCashDrawer", QStringLiteral("None"));
    const Json *check = member(slot, "escPosPrinterCheckStatus");
    // Only a stored boolean true switches it on; the text "true" or the number 1 reads as off.
    form.checkStatus = check && check->is_boolean() && check->get<bool>();
    return form;
}

bool isSystemPrinter(const SlotForm &form)
{
    return form.printerType == kSystem;
}

bool isCloudPdfPrinter(const SlotForm &form, bool cloud)
{
    return cloud && form.printerName == QLatin1String("PDF");
}

bool isCloudUsbPrinter(const SlotForm &form, bool cloud)
{
    return cloud && form.printerName == QLatin1String("USB");
}

bool isSavePdfPrinter(const SlotForm &form, bool cloud)
{
    return !cloud && form.printerName == kSavePdfPrinter;
}

Visibility visibility(const SlotForm &form, bool cloud)
{
    const bool pdf = isCloudPdfPrinter(form, cloud);
    const bool system = isSystemPrinter(form);
    const bool escPos = form.printerType == kEscPos;
    Visibility v;
    v.slotPicker = !cloud;
    v.usbPrinter = isCloudUsbPrinter(form, cloud);
    v.pdfFolder = isSavePdfPrinter(form, cloud);
    v.printerType = !pdf && !v.pdfFolder;
    v.layout = system || pdf;
    v.presets = !pdf && form.receiptLayout == kSlip;
    // The Invoice layout hides these rows only where the layout can be picked. An EscPos form with
    // a stored Invoice layout still shows them.
    v.receiptFields = !((system || pdf) && form.receiptLayout == kInvoice);
    // A Cpcl printer gets no cutter or drawer rows.
    v.cutterAndDrawer = !system && !pdf && (escPos || form.printerType == kStarGraphic);
    v.escPosFields = !pdf && escPos;
    v.paperFields = system || pdf;
    return v;
}

SlotForm pickPrinter(SlotForm form, const QString &name, bool cloud)
{
    form.printerName = name;
    if (cloud && name == QLatin1String("USB"))
        form.receiptLayout = kSlip;
    // Outside cloud mode visibility() hides the type row for this printer, so the type has to be
    // set here.
    if (name == kSavePdfPrinter)
        form.printerType = kSystem;
    return form;
}

SlotForm pickType(SlotForm form, const QString &type)
{
    form.printerType = type;
    // Except for the cloud PDF printer, the layout row is hidden for these types, so an Invoice
    // layout left over from System could not be changed on the form. Other types keep their
    // layout.
    if (type == kEscPos || type == QLatin1String("Cpcl") || type == kStarGraphic)
        form.receiptLayout = kSlip;
    return form;
}

SlotForm applyPreset(SlotForm form, int paperMillimetres)
{
    // Any value but 80 gets the narrow set, not just 58.
    const bool wide = paperMillimetres == 80;
    form.fields[QStringLiteral("receiptWidth")] = wide ? QStringLiteral("576") : QStringLiteral("384");
    form.fields[QStringLiteral("receiptFontSizeNormal")] = wide ? QStringLiteral("24") : QStringLiteral("19");
    form.fields[QStringLiteral("receiptFontSizeLarge")] = wide ? QStringLiteral("30") : QStringLiteral("24");
    return form;
}

std::variant<Json, FieldError> slotMap(const SlotForm &given, bool cloud)
{
    SlotForm form = given;
    const bool savePdf = isSavePdfPrinter(form, cloud);
    // Repeats the rule of pickPrinter(), as a form read from stored settings may pair this printer
    // with another type. It must come before isSystemPrinter(), or the paper sizes would be left
    // out.
    if (savePdf)
        form.printerType = kSystem;
    const bool system = isSystemPrinter(form);
    Json map = Json::object();
    for (const SlotKey &key : slotKeys()) {
        const QString name = QString::fromLatin1(key.name);
        const QString text = form.field(name).trimmed();
        // Skipped before any conversion, so an unreadable paper width cannot stop the save of an
        // EscPos printer.
        if (paperKey(name) && !system)
            continue;
        if (name == QLatin1String("pdfOutputFolder")) {
            // For other printers the key is left out of the map, not sent empty.
            if (savePdf)
                map[key.name] = text.toStdString();
            continue;
        }
        switch (key.kind) {
        case Kind::Text:
            map[key.name] = text.toStdString();
            break;
        case Kind::Integer:
            map[key.name] = wholeNumber(text);
            break;
        case Kind::Real: {
            // An empty text fails here too, unlike in an integer field. The first bad size in
            // table order is returned and the map built so far is dropped.
            bool ok = false;
            const double number = text.toDouble(&ok);
            // JSON has no infinity: "inf" would go out as null.
            if (!ok || !std::isfinite(number))
                return FieldError{name, QString::fromLatin1(key.label)};
            map[key.name] = number;
            break;
        }
        case Kind::Choice:
        case Kind::Flag:
            break;
        }
    }
    map["printerName"] = form.printerName.toStdString();
    map["printerType"] = form.printerType.toStdString();
    map["receiptLayout"] = form.receiptLayout.toStdString();
    map["receiptCutPaper"] = form.receiptCutPaper.toStdString();
    map["receiptOpenCashDrawer"] = form.receiptOpenCashDrawer.toStdString();
    map["escPosPrinterCheckStatus"] = form.checkStatus;
    return map;
}

Json slotBody(const Json &map, bool cloud, const QString &slot)
{
    if (cloud)
        return map;
    // Holds the given slot alone; the other slots are not part of the body.
    Json slotsOf = Json::object();
    slotsOf[slot.toStdString()] = map;
    Json body = Json::object();
    body["printerSettings"] = std::move(slotsOf);
    return body;
}

QString slotLabel(const std::optional<Json> &settings, const QString &slot, const QString &printerWord)
{
    // Passes false for cloud, because a label belongs to a numbered slot. A printer name stored as
    // empty text shows "-" just as a missing one does.
    QString printer = textOf(slotSource(settings, false, slot), "printerName", QString());
    if (printer.isEmpty())
        printer = QStringLiteral("-");
    return printerWord + QLatin1Char(' ') + slot + QStringLiteral(" (") + printer + QLatin1Char(')');
}

bool isInteractivePrinter(const QString &name)
{
    static const QStringList kInteractive{
        QStringLiteral("Microsoft Print to PDF"), QStringLiteral("Microsoft XPS Document Writer"),
        QStringLiteral("Fax"), QStringLiteral("OneNote"), QStringLiteral("Send To OneNote"),
        QStringLiteral("PDFCreator"), QStringLiteral("PDF24"), QStringLiteral("CutePDF"),
        QStringLiteral("doPDF"), QStringLiteral("novaPDF"), QStringLiteral("PrimoPDF"),
        QStringLiteral("Bullzip"), QStringLiteral("Adobe PDF"), QStringLiteral("Foxit PDF"),
    };
    // Only the start counts: "fax 2" matches "Fax", but "Office Fax" does not.
    const QString lower = name.toLower();
    for (const QString &known : kInteractive)
        if (lower.startsWith(known.toLower()))
            return true;
    return false;
}

const std::array<const char *, 5> &roleKeys()
{
    // The positions matter: rolesFromSettings() takes index 2 as the orders printer and index 3 as
    // the bar printer.
    static const std::array<const char *, 5> keys{"receiptsPrinter", "paymentPrinter", "ordersPrinter",
                                                  "barPrinter", "reportsPrinter"};
    return keys;
}

std::array<QString, 5> rolesFromSettings(const std::optional<Json> &settings)
{
    const Json map = settings && settings->is_object() ? *settings : Json::object();
    std::array<QString, 5> roles;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // fieldText() accepts both kinds, so a slot stored as 2 or as "2" gives "2".
        const QString stored = fieldText(member(map, roleKeys()[i]));
        roles[i] = stored.isEmpty() ? QStringLiteral("1") : stored;
    }
    // The bar prints where the kitchen does unless it was given a slot of its own.
    const QString bar = fieldText(member(map, "barPrinter"));
    // The loop has already put "1" here for a missing bar printer, so the stored value is read
    // again. It must follow the loop, which fills roles[2]: orders on "3" and no bar entry give
    // "3".
    roles[3] = bar.isEmpty() ? roles[2] : bar;
    return roles;
}

Json rolesBody(const std::array<QString, 5> &roles)
{
    // A bar slot taken over from the orders printer is written like any other; once stored, it no
    // longer follows that printer.
    Json body = Json::object();
    for (std::size_t i = 0; i < roles.size(); ++i)
        body[roleKeys()[i]] = roles[i].toStdString();
    return body;
}

} // namespace printer_settings

namespace receipt_images {

std::optional<QString> problem(const QByteArray &bytes)
{
    // Tested before decoding, so an oversized file costs no decoding work. Exactly 1048576 bytes
    // still pass.
    if (bytes.size() > kMaxFileBytes)
        return QStringLiteral("receiptImageTooLarge");
    // The pixel limit goes to the decoder because a small compressed file can unpack to a very
    // large picture.
    if (!article_picture::decode(bytes, kMaxPixels))
        return QStringLiteral("receiptImageUnreadable");
    return std::nullopt;
}

} // namespace receipt_images
