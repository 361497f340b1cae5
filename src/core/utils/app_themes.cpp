/*
 * Holds the fixed palette table and picks from it by name, the configured name coming from the
 * environment settings.
 */
#include "utils/app_themes.h"

#include "utils/env_config.h"

const QList<Palette> &appThemeColors()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    // Colours are 0xAARRGGBB, in the order primary, secondary, tertiary.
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

// "orange" stands in only for an absent key: a THEME that matches no row gives nothing. Reading
// before the configuration is loaded throws ConfigError.
std::optional<Palette> configuredPalette()
{
    return paletteNamed(EnvConfig::valueOr(QStringLiteral("THEME"), QStringLiteral("orange")));
}
