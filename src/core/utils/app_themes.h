// The colour palettes that the configuration key THEME chooses from.
#pragma once

#include <QList>
#include <QRgb>
#include <QString>

#include <array>
#include <optional>

struct Palette
{
    QString name;
    QRgb primary;
    QRgb secondary;
    QRgb tertiary;
};

// In table order.
const QList<Palette> &appThemeColors();
// The palette of that name (case-sensitive), or nothing.
std::optional<Palette> paletteNamed(const QString &name);
// The palette that THEME names ("orange" when the key is absent), or nothing.
std::optional<Palette> configuredPalette();

// Shown where no colour of its own can be read and no palette is configured.
inline constexpr QRgb kFallbackColor = 0xFFFFA500;
