// The keyboard bill input's pending values: what the cashier typed on the keypad for the
// next line, and the previous values shown while they are being replaced.
#pragma once

#include <QString>

#include <optional>

struct LegacyInputData
{
    // What copyWith changes; a field left out keeps its value, so copyWith never clears one.
    struct Changes
    {
        std::optional<double> quantity;
        std::optional<double> price;
        std::optional<double> discount;
        std::optional<QString> article;
        std::optional<QString> prevQuantity;
        std::optional<QString> prevPrice;
        std::optional<QString> prevDiscount;
        std::optional<bool> showOld;
    };

    // Absent = not typed.
    std::optional<double> quantity;
    std::optional<double> price;
    std::optional<double> discount;
    QString article;
    QString prevQuantity;
    QString prevPrice;
    QString prevDiscount;
    bool showOld = false;

    [[nodiscard]] LegacyInputData copyWith(const Changes &changes = {}) const;

    // Drops the pending numbers in place; the last line's texts and showOld stay.
    void clean();

    // A copy with one pending value read from its display form ("1.234,5"); a text that does
    // not read as a number keeps the value that was there.
    [[nodiscard]] LegacyInputData setQuantity(QStringView text) const;
    [[nodiscard]] LegacyInputData setPrice(QStringView text) const;
    // Without a text the pending discount is dropped (a refused discount must not stick).
    [[nodiscard]] LegacyInputData setDiscount(std::optional<QString> text = std::nullopt) const;

    bool operator==(const LegacyInputData &) const = default;
};

// A number in the keypad's display form: "." groups thousands, "," is the decimal mark,
// blanks around it are ignored. None for anything else, infinities and NaN included.
std::optional<double> readDisplayNumber(QStringView text);
