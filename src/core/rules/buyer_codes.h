// The buyer's identification and cost centre on a bill and a client: "<code>:<value>",
// where the type code says what kind of identification the value is. Only the first colon
// separates the code; the value may hold colons of its own.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace buyer_codes {

enum class Kind { BuyerId, CostCenter };

// The type codes of a kind, in the order every menu offers them.
const QList<int> &codes(Kind kind);
bool isCode(int code, Kind kind);

struct Parsed
{
    std::optional<int> code; // none: the whole text is the value
    QString value;
    bool operator==(const Parsed &) const = default;
};

// A stored text: a leading integer that is a code of its kind, then the rest; otherwise no
// code and the whole text.
Parsed read(const QString &text, Kind kind);

// The text to store: the value trimmed; an empty value gives no text at all.
std::optional<QString> write(std::optional<int> code, const QString &value);

// The value holds printable ASCII only (space to "~").
bool isValidValue(const QString &value);

// "buyerId20", "buyerCostCenterId10"; without a code "buyerId" / "buyerCostCenterId".
QString labelKey(std::optional<int> code, Kind kind);
// A menu item: the code, ": " and the translated label.
QString menuText(int code, Kind kind);

// As a buyer-ID type this code brings up the offer to take the tax off the lines.
inline constexpr int kTaxFreeBuyerCode = 31;

} // namespace buyer_codes
