// The e-invoice and e-despatch tabs as rules: which actions a document's state offers and
// in which colour it is shown, the search bodies the lists send (key order and explicit
// nulls matter to the middleware), how a list's filter follows each load, and when a
// status comment counts.
#pragma once

#include "core/models/json_rules.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace e_documents {

// Material palette: 500 shades, accents at A200.
inline constexpr QRgb kOrange = 0xFFFF9800;
inline constexpr QRgb kOrangeAccent = 0xFFFFAB40;
inline constexpr QRgb kBlue = 0xFF2196F3;
inline constexpr QRgb kGreen = 0xFF4CAF50;
inline constexpr QRgb kYellow = 0xFFFFEB3B;
inline constexpr QRgb kGrey = 0xFF9E9E9E;
inline constexpr QRgb kRedAccent = 0xFFFF5252;

// kind: "purchase" or "sales". Status names compare exactly; an absent or unknown status
// is grey with the default menu. A document without an id offers nothing: every action
// would address no document.
QRgb eInvoiceColor(const QString &kind, const std::optional<QString> &status);
QStringList eInvoiceMenu(const QString &kind, const std::optional<QString> &status, bool imported,
                         bool hasId);

// Received, Delivered or DeliveryConfirmed, with no receipt advice yet or a rejected or
// cancelled one.
bool canSendReceiptAdvice(const std::optional<QString> &status,
                          const std::optional<QString> &receiptAdviceStatus);
QRgb despatchColor(const std::optional<QString> &status);
QStringList despatchMenu(const std::optional<QString> &status,
                         const std::optional<QString> &receiptAdviceStatus, bool imported, bool hasId);

// Translation key of a menu entry of a kind's viewer; the despatch advice has its own
// accept and reject labels.
QString menuLabelKey(const QString &kind, const QString &key);

// A typed amount that reads as no number; what() is the translation key.
class SearchInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Whether a list of this kind ("purchase", "sales", "despatch") keeps the held filter: its
// "type" must name the kind.
bool filterFits(const std::optional<Json> &filter, const QString &kind);
// The search body of a list: without a filter the date text's range and the order; with
// one the filter's fields, in the order the middleware reads them, nulls sent explicitly.
// Throws SearchInputError for an amount that is no number, DateFormatError for a bad date.
Json searchBody(const QString &kind, const std::optional<Json> &filter, const QString &dateText,
                const QString &order);
// The held filter after a load: the previous entries, overridden by the body's.
Json mergedFilter(const std::optional<Json> &previous, const Json &body);

// Whether the comment form may submit: a comment is required for every action but
// "accept", and blanks alone are no comment.
bool commentAccepted(const QString &action, const QString &comment);

// The suggested file name of a saved document: title and number, made a safe base name,
// with the extension.
QString savedFileName(const QString &title, const QString &number, const QString &extension);

} // namespace e_documents
