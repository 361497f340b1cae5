/*
 * Holds the fixed table of palettes and derives complete themes from it. The configured name is
 * looked up in the table, and getTheme turns the palette found into a theme with ten generated
 * shades; a name that is not in the table ends in the prebuilt orange theme. The tables are built
 * on first use and shared afterwards.
 */
#include "core/platform/app_themes.h"

#include "core/platform/env_config.h"

#include <algorithm>
#include <cmath>

const QList<Palette> &appThemeColors()
{
    static const QList<Palette> palettes = {
        {QStringLiteral("orange"), 0xFFE75200, 0xFFFFFFFF, 0xFFFFAB40},
        {QStringLiteral("blue"), 0xFF00AEEE, 0xFFFFFFFF, 0xFF005475},
        {QStringLiteral("red"), 0xFFF44336, 0xFFFFFFFF, 0xFF9E9E9E},
        {QStringLiteral("purple"), 0xFF9C27B0, 0xFFFFFFFF, 0xFF9E9E9E},
        {QStringLiteral("pink"), 0xFFE91E63, 0xFFFFFFFF, 0xFFFF9800},
        {QStringLiteral("green"), 0xFF4CAF50, 0xFFFFFFFF, 0xFF607D8B},
        {QStringLiteral("deepPurple"), 0xFF673AB7, 0xFFFFFFFF, 0xFF607D8B},
        {QStringLiteral("darkBlue"), 0xFF362787, 0xFFFFFFFF, 0xFF607D8B},
        {QStringLiteral("zv"), 0xFFB4FF00, 0xFFFFFFFF, 0xFF002340},
        {QStringLiteral("vursa"), 0xFF00529C, 0xFFFFFFFF, 0xFF808080},
        {QStringLiteral("dromlek"), 0xFFBA3A26, 0xFFFFFFFF, 0xFF333333},
    };
    return palettes;
}

std::optional<Palette> paletteNamed(const QString &name)
{
    for (const Palette &palette : appThemeColors())
        if (palette.name == name)
            return palette;
    return std::nullopt;
}

// The configuration must be loaded first, since the lookup throws ConfigError otherwise. "orange"
// stands in only for an absent key; an unknown name gives nothing.
std::optional<Palette> configuredPalette()
{
    return paletteNamed(EnvConfig::valueOr(QStringLiteral("THEME"), QStringLiteral("orange")));
}

QRgb Swatch::shade(int key) const
{
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i] == key)
            return shades[i];
    return value;
}

// For example, 231 with factor 0.9 is 231 + 24 * 0.9 = 252.6, so 253.
int tintValue(int value, double factor)
{
    // The whole sum is rounded (std::round: half away from zero).
    const double mixed = value + (255 - value) * factor;
    return std::clamp(static_cast<int>(std::round(mixed)), 0, 255);
}

// The rounding order shows in the result: 5 with factor 0.1 takes off round(0.5) = 1 and gives 4,
// where rounding the difference 4.5 would give 5.
int shadeValue(int value, double factor)
{
    // Only the product is rounded before it is taken off.
    return std::clamp(value - static_cast<int>(std::round(value * factor)), 0, 255);
}

QRgb tintColor(QRgb color, double factor)
{
    return qRgb(tintValue(qRed(color), factor), tintValue(qGreen(color), factor),
                tintValue(qBlue(color), factor));
}

QRgb shadeColor(QRgb color, double factor)
{
    return qRgb(shadeValue(qRed(color), factor), shadeValue(qGreen(color), factor),
                shadeValue(qBlue(color), factor));
}

Swatch generateMaterialColor(QRgb color)
{
    Swatch swatch;
    swatch.value = color;
    // The order must match Swatch::kKeys, because shade() pairs key and colour by index; the
    // untouched colour sits at index 5, key 500.
    swatch.shades = {tintColor(color, 0.9), tintColor(color, 0.8), tintColor(color, 0.6),
                     tintColor(color, 0.4), tintColor(color, 0.2), color,
                     shadeColor(color, 0.1), shadeColor(color, 0.2), shadeColor(color, 0.3),
                     shadeColor(color, 0.4)};
    return swatch;
}

namespace {

ThemeSpec buildTheme(const Palette &palette, QRgb buttonText)
{
    return ThemeSpec{palette.name, palette.primary, palette.secondary, palette.tertiary,
                     generateMaterialColor(palette.primary), buttonText};
}

} // namespace

const QList<ThemeSpec> &appThemesData()
{
    static const QList<ThemeSpec> themes = [] {
        QList<ThemeSpec> out;
        // Orange must stay first: getTheme takes the front entry as its fallback.
        for (const QString &name : {QStringLiteral("orange"), QStringLiteral("blue")}) {
            // Dereferenced without a check, so each name listed here has to exist in
            // appThemeColors().
            const Palette palette = *paletteNamed(name);
            out.append(buildTheme(palette, palette.secondary));
        }
        return out;
    }();
    return themes;
}

ThemeSpec getTheme(const std::optional<Palette> &palette)
{
    if (!palette)
        return appThemesData().front();
    // A palette that was found takes this path even when it is orange: its button text is then
    // 0xFFFFAB40, not the white of the prebuilt theme.
    return buildTheme(*palette, palette->tertiary);
}

ThemeSpec configuredTheme()
{
    return getTheme(configuredPalette());
}
