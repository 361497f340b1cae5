// One option of the selection dialog. Options are equal when their keys are.
#pragma once

#include "core/models/json_rules.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

struct SelectItem
{
    std::optional<QString> key; // identity, and the title in the dialog
    std::optional<QString> text; // subtitle
    std::optional<QString> hiddenText; // carried along, not shown

    // Key, Text, HiddenText, nulls included.
    Json toJson() const;
    // The key, a blank and the text; "null" for a missing one.
    QString toString() const;

    friend bool operator==(const SelectItem &a, const SelectItem &b) { return a.key == b.key; }
};

inline size_t qHash(const SelectItem &item, size_t seed = 0)
{
    return item.key ? qHash(*item.key, seed) : qHash(0, seed);
}
