// The fiscal processor's status codes: four digits, the first saying info (0), warning (1)
// or error (2 and up). They travel as text in status lists, PIN replies and the
// middleware's field errors.
#pragma once

#include <QStringView>

namespace status_codes {

// Information
inline constexpr QStringView kCommandExecuted = u"0000";
inline constexpr QStringView kPinCorrect = u"0100";
inline constexpr QStringView kInternetAvailable = u"0210";
inline constexpr QStringView kInternetUnavailable = u"0220";

// Warnings
inline constexpr QStringView kStorageNearlyFull = u"1100";
inline constexpr QStringView kCardNotInserted = u"1300";
inline constexpr QStringView kAuditRequired = u"1400";
// The security element waits for its PIN.
inline constexpr QStringView kPinRequired = u"1500";
// Undefined: the reply's own message describes it.
inline constexpr QStringView kUndefinedWarning = u"1999";

// Errors
inline constexpr QStringView kPinInvalid = u"2100";
// Locked after too many wrong PINs in a row.
inline constexpr QStringView kCardLocked = u"2110";
inline constexpr QStringView kSecureElementLocked = u"2210";
inline constexpr QStringView kSecureElementCommunicationFailed = u"2220";
inline constexpr QStringView kSecureElementProtocolMismatch = u"2230";
inline constexpr QStringView kInvalidTaxLabels = u"2310";
inline constexpr QStringView kNotConfiguredForSigning = u"2400";

// Field errors of a request
inline constexpr QStringView kFieldRequired = u"2800";
inline constexpr QStringView kFieldTooLong = u"2801";
inline constexpr QStringView kFieldTooShort = u"2802";
inline constexpr QStringView kInvalidFieldLength = u"2803";
inline constexpr QStringView kFieldOutOfRange = u"2804";
inline constexpr QStringView kInvalidFieldValue = u"2805";
inline constexpr QStringView kInvalidDataFormat = u"2806";
inline constexpr QStringView kListTooShort = u"2807";
inline constexpr QStringView kListTooLong = u"2808";
inline constexpr QStringView kRefundPaymentsTooLarge = u"3100";

// Not the processor's: the client's own code for a PIN check that got no readable answer.
inline constexpr QStringView kPinCheckFailed = u"9999";

} // namespace status_codes
