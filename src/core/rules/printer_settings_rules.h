// The receipt printers as the middleware keeps them: five slots "1" to "5" under
// "printerSettings" (in cloud mode one set of the same keys at the top level of the
// settings map), each a map of exact value kinds, and the five roles naming a slot each.
// Pure functions: the printer form reads, shows and writes through these.
#pragma once

#include "core/models/json_rules.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

namespace printer_settings {

inline constexpr int kSlotCount = 5;
// The middleware's printer that writes PDF files into a folder.
inline const QString kSavePdfPrinter = QStringLiteral("Save PDF to file");

enum class Kind { Text, Integer, Real, Choice, Flag };

struct SlotKey
{
    const char *name;
    Kind kind;
    const char *label; // translation key of the field (also its hint)
};

// Every key of a slot map, in the order a save writes them.
const QList<SlotKey> &slotKeys();

// What the form holds: one text per field key, the picked values and the switch.
struct SlotForm
{
    QMap<QString, QString> fields; // receiptWidth ... printerDpi, pdfOutputFolder
    QString printerName;
    QString printerType = QStringLiteral("EscPos");
    QString receiptLayout = QStringLiteral("Slip");
    QString receiptCutPaper = QStringLiteral("None");
    QString receiptOpenCashDrawer = QStringLiteral("None");
    bool checkStatus = false;

    QString field(const QString &key) const { return fields.value(key); }
};

// The stored map of a slot: in cloud mode the whole settings map, else
// printerSettings[slot]; an empty map when any of it is missing.
Json slotSource(const std::optional<Json> &settings, bool cloud, const QString &slot);
// The form as the stored map shows it; absent keys take the defaults.
SlotForm formFromSlot(const Json &slot);
// A stored value as a field shows it: a text as it is, 576 as "576", 80.0 as "80.0".
QString fieldText(const Json *value);

// Which rows the form shows for its state.
struct Visibility
{
    bool slotPicker = false;     // not cloud
    bool usbPrinter = false;     // cloud USB
    bool pdfFolder = false;      // Save PDF to file
    bool printerType = false;
    bool layout = false;
    bool presets = false;
    bool receiptFields = false;  // width, fonts, QR, feeds
    bool cutterAndDrawer = false;
    bool escPosFields = false;   // split height, USB sizes, check status
    bool paperFields = false;
};
bool isSystemPrinter(const SlotForm &form);
bool isCloudPdfPrinter(const SlotForm &form, bool cloud);
bool isCloudUsbPrinter(const SlotForm &form, bool cloud);
bool isSavePdfPrinter(const SlotForm &form, bool cloud);
Visibility visibility(const SlotForm &form, bool cloud);

// A printer picked: "USB" in cloud mode takes the slip layout, "Save PDF to file" the
// System type.
SlotForm pickPrinter(SlotForm form, const QString &name, bool cloud);
// A type picked: the command languages print slips only.
SlotForm pickType(SlotForm form, const QString &type);
// The "58mm" and "80mm" buttons: width and the two font sizes, nothing else.
SlotForm applyPreset(SlotForm form, int paperMillimetres);

// A field whose text cannot be sent (a paper size that is no number); label names it.
struct FieldError
{
    QString key;
    QString label;
};
// The slot map in key order with its exact value kinds: whole numbers or null, the width as
// text, the paper sizes (System type only) as real numbers, the folder (Save PDF only) as
// trimmed text.
std::variant<Json, FieldError> slotMap(const SlotForm &form, bool cloud);
// What a save posts: {"printerSettings": {slot: map}}, in cloud mode the map itself.
Json slotBody(const Json &map, bool cloud, const QString &slot);

// "Printer 2 (POS-80)": the translated word, the slot and its stored printer or "-".
QString slotLabel(const std::optional<Json> &settings, const QString &slot, const QString &printerWord);

// A Windows printer that opens a dialog of its own (a PDF writer, a fax): the middleware
// running as a service would hang on it. Compared at the start, in any letter case.
bool isInteractivePrinter(const QString &name);

// ---- roles ----

// The role keys, in the order a save writes them.
const std::array<const char *, 5> &roleKeys();
// Each role's slot as text; absent: "1", the bar printer the orders printer's slot.
std::array<QString, 5> rolesFromSettings(const std::optional<Json> &settings);
Json rolesBody(const std::array<QString, 5> &roles);

} // namespace printer_settings

namespace receipt_images {

// A picked header, footer or memorandum image is sent whole as Base64 in the settings map:
// kept small, and refused unless it decodes as a picture.
inline constexpr qint64 kMaxFileBytes = 1024 * 1024;
inline constexpr qint64 kMaxPixels = 4'000'000;
// The translation key of what is wrong with the bytes; none when they may be stored.
std::optional<QString> problem(const QByteArray &bytes);

} // namespace receipt_images
