// Small helpers shared by records and rules.
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// Lenient truth value of a JSON record: true, the integer 1 and the text "1" are true;
// everything else (the text "true", 1.0, absent) is false.
bool isTrue(const nlohmann::ordered_json &value);

// Brings a value to a number of decimals: the exact binary value rounded half away from
// zero, as a decimal text, parsed back (2.675 gives 2.67, 0.125 gives 0.13).
double bringToDecimals(double value, int decimals);

// The decimal text of bringToDecimals, with exactly that many fraction digits and ".".
QString toFixedDecimals(double value, int decimals);

// ---- validators and small helpers shared by several screens ----

struct TransactionResponse;
struct Status;

// An 18-digit Serbian bank account number (bank, account, control) whose digits, taken as
// one number, leave 1 modulo 97 (ISO 7064 MOD 97-10). Only the digits are judged, so dashes
// and blanks may stand between them; a text without digits is invalid.
bool validateMod97(const QString &account);

// A payment reference of model 97: two control digits, then up to 20 digits or letters
// (A = 10 … Z = 35); blanks and "-" are ignored, letters in either case.
bool validateMod97ReferenceNumber(const QString &reference);

// The form fields' "required" rule: an absent or empty text gives the error text, anything
// else (blanks included) none.
std::optional<QString> requiredField(const std::optional<QString> &text);

// "A-B-" from a journal entry whose fiscal number is "A-B-C"; otherwise "uid-uid-" of the
// fiscal processor's status; otherwise "". The first form reads LpfrUtils::currentStatus.
QString getRefNrPrefix(const TransactionResponse *entry);
QString getRefNrPrefix(const TransactionResponse *entry, const std::optional<Status> &status);

// "Rel0042" gives "42"; any other text stays as it is; absent gives "".
QString releaseNumber(const std::optional<QString> &branch);

// A file name from outside input (a document number, a shop name, a server reply) made
// safe to put into a path: path separators, characters Windows forbids and control
// characters become "_", leading dots and trailing dots and blanks go, device names such as
// "CON" get a "_" in front, the length is capped; an empty result becomes the fallback.
QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("file"));
