/*
 * Reads the log of sent e-mails from JSON, one entry at a time or as a whole list.
 */
#include "core/models/internal/email_log_entry.h"

EmailLogEntry EmailLogEntry::fromJson(const Json &json)
{
    rec::requireObject(json, "EmailLogEntry");
    EmailLogEntry e;
    // Called for the type check alone and the value is dropped; without this line an id of the
    // wrong type would pass unnoticed.
    rec::optInteger(json, "id");
    e.type = rec::optText(json, "type");
    e.documentNumber = rec::optText(json, "documentNumber");
    e.documentId = rec::optInteger(json, "documentId");
    e.recipient = rec::optText(json, "recipient");
    rec::optText(json, "format");
    e.status = rec::optText(json, "status");
    e.error = rec::optText(json, "error");
    e.sentAt = rec::optText(json, "sentAt");
    return e;
}

QList<EmailLogEntry> emailLogEntriesFromJson(const QByteArray &text)
{
    return rec::listFromText<EmailLogEntry>(text);
}
