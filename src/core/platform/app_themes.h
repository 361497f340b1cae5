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

// A colour with ten tonal shades keyed 50, 100, 200 ... 900.
struct Swatch
{
    QRgb value = 0;
    std::array<QRgb, 10> shades{};

    static constexpr std::array<int, 10> kKeys{50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    // The shade of a key of kKeys; any other key gives the value itself.
    QRgb shade(int key) const;
};

// Mixes each channel towards white (tint) or black (shade) by the factor 0..1; the result is
// opaque whatever the input's alpha.
int tintValue(int value, double factor);
int shadeValue(int value, double factor);
QRgb tintColor(QRgb color, double factor);
QRgb shadeColor(QRgb color, double factor);
// 50..400 tints, 500 the colour itself (alpha kept), 600..900 shades.
Swatch generateMaterialColor(QRgb color);

// What the application's look is built from; the widgets turn it into a palette and a style.
struct ThemeSpec
{
    QString paletteName;
    QRgb primary;
    QRgb secondary;
    QRgb tertiary;
    Swatch swatch;
    // Text on filled (primary) buttons.
    QRgb buttonText;
};

// The theme of a palette; no palette gives the prebuilt orange theme, whose button text is
// the palette's secondary colour where a built theme uses the tertiary one.
ThemeSpec getTheme(const std::optional<Palette> &palette);
// The prebuilt themes, "orange" and "blue".
const QList<ThemeSpec> &appThemesData();
// The theme of the palette that THEME names.
ThemeSpec configuredTheme();
