// One row of the log of sent e-mails; only read. Every key may be absent or null.
#pragma once

#include "core/models/json_rules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct EmailLogEntry
{
    // "INVOICE", "DELIVERY_NOTE", "EINVOICE" or any other kind the middleware names.
    std::optional<QString> type;
    std::optional<QString> documentNumber;
    // For an e-invoice: the middleware's id of the e-invoice.
    std::optional<qint64> documentId;
    std::optional<QString> recipient;
    std::optional<QString> status;
    std::optional<QString> error;
    // As it came; the screens parse it for display.
    std::optional<QString> sentAt;

    // "id" and "format" are checked for their type but not kept.
    static EmailLogEntry fromJson(const Json &json);

    // Exactly the status "FAILED".
    bool failed() const { return status == QStringLiteral("FAILED"); }
};

// The top level must be an array of objects. Throws JsonReadError.
QList<EmailLogEntry> emailLogEntriesFromJson(const QByteArray &text);
