// Texts derived from receipt numbers and release names.
#pragma once

#include <QString>

#include <optional>

struct TransactionResponse;
struct Status;

// "A-B-" from a journal entry whose fiscal number is "A-B-C"; otherwise "uid-uid-" of the
// fiscal processor's status (DeviceState::lpfrStatus); otherwise "".
QString getRefNrPrefix(const TransactionResponse *entry, const std::optional<Status> &status);

// "Rel0042" gives "42"; any other text stays as it is; absent gives "".
QString releaseNumber(const std::optional<QString> &branch);
