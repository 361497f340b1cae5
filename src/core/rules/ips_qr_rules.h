// The payee data of the instant-payment (NBS IPS) QR code: the account number in its
// 3-13-2 form, the checks the QR standard's limits ask for, and the stored object. Pure
// functions; the IPS QR settings form shows and forwards.
#pragma once

#include "core/models/json_rules.h"

#include <QString>

#include <optional>

namespace ips_qr {

inline constexpr int kMaxTextLength = 70; // payee name, address, city, and all three together

struct Payee
{
    QString accountNumber; // as the field holds it, with or without "-"
    QString businessName;
    QString address;
    QString city;
    QString paymentCode;
};

// The account as the field holds it, without its "-" and the mask's blanks.
QString accountDigits(const QString &account);
// 18 characters as 3-13-2 with "-" between the parts; any other text unchanged.
QString formatAccountNumber(const QString &account);
// The account without its "-" brought to 18 digits: the bank code padded right to 3, the
// account padded left to 13, the last two the control number ("265-1234-88" gives
// 265000000000123488). Empty or longer than 18 characters: the text unchanged.
QString normaliseAccountNumber(const QString &account);
// Each character is one the QR standard admits in a payee text; empty is not.
bool isQrText(const QString &text);

// The translation key of the first check the payee fails, in the form's order; none when
// the data may be stored. A name of blanks only counts as missing: a code without a payee
// name cannot be paid.
std::optional<QString> firstFailure(const Payee &payee);

// The stored object, in its key order: the normalised account when on (empty when off),
// the four other members trimmed.
Json storedObject(const Payee &payee, bool enabled);
// The form's fields from the stored object: the account 3-13-2 only when it has exactly 18
// characters, else empty.
Payee fromStored(const Json &stored);

} // namespace ips_qr
