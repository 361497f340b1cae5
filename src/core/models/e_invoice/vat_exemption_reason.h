// A legal reason for exempting a line from VAT, one of the list of a tax category.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct VatExemptionReason
{
    qint64 reasonId = 0;              // "ReasonId"
    QString key;                      // "Key": stored as an article's taxReason
    std::optional<QString> law;       // "Law"
    std::optional<QString> article;   // "Article"
    std::optional<QString> paragraph; // "Paragraph"
    std::optional<QString> point;     // "Point"
    std::optional<QString> subpoint;  // "Subpoint"
    std::optional<QString> text;      // "Text"
    std::optional<QString> freeFormNote; // "FreeFormNote"
    std::optional<Timestamp> activeFrom; // "ActiveFrom"
    std::optional<Timestamp> activeTo;   // "ActiveTo"
    QString category;                 // "Category"

    static VatExemptionReason fromJson(const Json &json);
    Json toJson() const;

    // Key, two blanks, Text.
    QString toString() const;

    // The selection lists find the chosen reason among the offered ones by its key alone.
    friend bool operator==(const VatExemptionReason &a, const VatExemptionReason &b)
    {
        return a.key == b.key;
    }
};

// Reasons with equal keys carry the same id and category within one category's list.
size_t qHash(const VatExemptionReason &reason, size_t seed = 0) noexcept;

// A JSON array of reason objects.
QList<VatExemptionReason> vatListExemptionReasonFromJson(const QByteArray &text);
