/*
 * Checks two sets of lookups and calculations, mostly as data tables, without a window or a
 * middleware. The first turns a system locale, a middleware value or a remembered text into a key
 * of the supported locales, and whatever matches nothing ends at sr-Cyrl-RS. The second goes from
 * the rounding of one colour channel to the swatch built from it and then to the theme that THEME
 * selects. A wrong rounding therefore shows up in the channel rows as well as in the swatch rows.
 */
#include "core/localization/locales.h"
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"

#include <QTest>

class TstLocalesAndPalettes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void applicationLanguageMatchesEveryPart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");  // empty: none
        QTest::addColumn<QString>("country"); // empty: none
        QTest::addColumn<QString>("key");
        QTest::newRow("serbian latin") << "sr" << "Latn" << "RS" << "sr-RS";
        QTest::newRow("serbian cyrillic") << "sr" << "Cyrl" << "RS" << "sr-Cyrl-RS";
        // Without a script the Latin entry does not match, although language and country do. The
        // result is the fallback, which has the same key as the Cyrillic row above.
        QTest::newRow("serbian without script matches no row") << "sr" << "" << "RS" << "sr-Cyrl-RS";
        QTest::newRow("english without country") << "en" << "" << "" << "sr-Cyrl-RS";
        QTest::newRow("english") << "en" << "" << "US" << "en-US";
        QTest::newRow("chinese") << "zh" << "" << "CN" << "zh-CN";
        QTest::newRow("chinese with a script is another locale") << "zh" << "Hans" << "CN" << "sr-Cyrl-RS";
    }
    void applicationLanguageMatchesEveryPart()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QString, key);
        LocaleId id{language, std::nullopt, std::nullopt};
        // The tables write an absent part as an empty text; the id has to carry nullopt for it.
        if (!script.isEmpty())
            id.script = script;
        if (!country.isEmpty())
            id.country = country;
        QCOMPARE(locales::getApplicationLanguage(id), key);
    }

    void elevenLocalesEachWithALanguageName()
    {
        const auto &table = locales::kSupportedLocales();
        QCOMPARE(table.size(), 11);
        QCOMPARE(table.front().first, QStringLiteral("sr-Cyrl-RS"));
        for (const auto &[key, locale] : table) {
            QVERIFY2(!locales::languageName(locale).isEmpty(), qPrintable(key));
            QCOMPARE(locales::getApplicationLanguage(locale), key); // the key maps back
        }
        QCOMPARE(locales::languageName(*locales::localeForKey("sr-RS")), QStringLiteral("Srpski"));
        QCOMPARE(locales::flagResource(*locales::localeForKey("sr-RS")),
                 QStringLiteral(":/assets/images/sr.svg"));
    }

    void middlewareLanguageValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::newRow("russian") << "ru-RU" << "ru-RU";
        QTest::newRow("english") << "en-US" << "en-US";
        QTest::newRow("unknown") << "de-DE" << "sr-Cyrl-RS";
        QTest::newRow("empty") << "" << "sr-Cyrl-RS";
        QTest::newRow("letter case counts") << "EN-us" << "sr-Cyrl-RS";
    }
    void middlewareLanguageValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, key);
        QCOMPARE(locales::keyForApplicationLanguage(value), key);
    }

    void rememberedLocale_data()
    {
        QTest::addColumn<QString>("remembered"); // "-": nothing remembered
        QTest::addColumn<QString>("key");
        QTest::newRow("nothing") << "-" << "sr-Cyrl-RS";
        QTest::newRow("serbian cyrillic") << "sr_Cyrl_RS" << "sr-Cyrl-RS";
        QTest::newRow("serbian latin") << "sr_Latn_RS" << "sr-RS";
        QTest::newRow("english") << "en_US" << "en-US";
        // No entry has this country, so the language alone picks en-US. Serbian has two entries,
        // so the rows above must be settled by the script.
        QTest::newRow("english of another country: same language") << "en_GB" << "en-US";
        QTest::newRow("language only") << "hu" << "hu-HU";
        QTest::newRow("unsupported language") << "de_DE" << "sr-Cyrl-RS";
        QTest::newRow("garbage") << "___" << "sr-Cyrl-RS";
    }
    void rememberedLocale()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, key);
        const std::optional<QString> text =
            remembered == QStringLiteral("-") ? std::nullopt : std::optional<QString>(remembered);
        QCOMPARE(locales::resolveRemembered(text), key);
    }

    void rememberedTextRoundTrips()
    {
        for (const auto &[key, locale] : locales::kSupportedLocales()) {
            // Both Serbian entries pass through here: their texts have to keep them apart, or one
            // would come back as the other.
            const QString text = locales::rememberedText(locale);
            QCOMPARE(locales::resolveRemembered(text), key);
        }
        QCOMPARE(locales::rememberedText(*locales::localeForKey("sr-Cyrl-RS")),
                 QStringLiteral("sr_Cyrl_RS"));
    }

    void channelRounding_data()
    {
        QTest::addColumn<bool>("tint");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("expected");
        // A tint moves the channel towards 255 and rounds the sum: 0 + 255 * 0.9 = 229.5 gives
        // 230, and 1 + 254 * 0.5 gives 128.
        QTest::newRow("tint 0 by 0.9 is 229.5, rounded up") << true << 0 << 0.9 << 230;
        QTest::newRow("tint 255 stays") << true << 255 << 0.5 << 255;
        QTest::newRow("tint 1 by 0.5 is 128") << true << 1 << 0.5 << 128;
        QTest::newRow("shade rounds only the product") << false << 231 << 0.1 << 208; // 231 - 23
        // 5 * 0.5 = 2.5 is rounded to 3 before it is taken away, which leaves 2; rounding the
        // difference would give 3. The 231 row cannot tell the two ways apart, since 231 - 23.1 =
        // 207.9 also rounds to 208.
        QTest::newRow("shade 5 by 0.5 takes 3") << false << 5 << 0.5 << 2;
        QTest::newRow("shade 0 stays") << false << 0 << 0.4 << 0;
    }
    void channelRounding()
    {
        QFETCH(bool, tint);
        QFETCH(int, value);
        QFETCH(double, factor);
        QFETCH(int, expected);
        QCOMPARE(tint ? tintValue(value, factor) : shadeValue(value, factor), expected);
    }

    void swatchOfThePrimaryOrange_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("expected");
        // Worked for the channels 231, 82 and 0: shade 50 fits a tint by 0.9, where 252.6, 237.7
        // and 229.5 give FD, EE and E6. Shade 900 fits a shade by 0.4, which takes 92, 33 and 0
        // away and leaves 8B, 31 and 00.
        const QList<QPair<int, uint>> rows = {
            {50, 0xFFFDEEE6}, {100, 0xFFFADCCC}, {200, 0xFFF5BA99}, {300, 0xFFF19766},
            {400, 0xFFEC7533}, {500, 0xFFE75200}, {600, 0xFFD04A00}, {700, 0xFFB94200},
            {800, 0xFFA23900}, {900, 0xFF8B3100}};
        for (const auto &[key, color] : rows)
            QTest::newRow(qPrintable(QString::number(key))) << key << color;
    }
    void swatchOfThePrimaryOrange()
    {
        QFETCH(int, key);
        QFETCH(uint, expected);
        const Swatch swatch = generateMaterialColor(0xFFE75200);
        // Compared as hexadecimal text so that a failure prints the colours in the form the table
        // uses.
        QCOMPARE(QString::number(swatch.shade(key), 16), QString::number(expected, 16));
    }

    void translucentColourGivesOpaqueTintsAndKeepsItsOwnAlpha()
    {
        const Swatch swatch = generateMaterialColor(0x80E75200);
        // Shade 500 is the given colour itself, alpha 0x80 included, while the lightest and
        // darkest shades come out opaque. With the alpha masked off, shade 50 is the same FDEEE6
        // as for the opaque orange.
        QCOMPARE(swatch.shade(500), QRgb(0x80E75200));
        QCOMPARE(qAlpha(swatch.shade(50)), 255);
        QCOMPARE(qAlpha(swatch.shade(900)), 255);
        QCOMPARE(swatch.shade(50) & 0xFFFFFF, QRgb(0xFDEEE6));
    }

    void themeFromTheConfiguredPalette_data()
    {
        QTest::addColumn<QString>("theme"); // "-": THEME absent
        QTest::addColumn<uint>("primary");
        QTest::addColumn<uint>("buttonText");
        QTest::newRow("absent: built orange") << "-" << 0xFFE75200u << 0xFFFFAB40u;
        QTest::newRow("vursa") << "vursa" << 0xFF00529Cu << 0xFF808080u;
        // The primary alone cannot tell this theme from the one for an absent THEME; the white
        // button text does.
        QTest::newRow("unknown: prebuilt orange, white text") << "Orange" << 0xFFE75200u << 0xFFFFFFFFu;
        QTest::newRow("case counts") << "BLUE" << 0xFFE75200u << 0xFFFFFFFFu;
    }
    void themeFromTheConfiguredPalette()
    {
        QFETCH(QString, theme);
        QFETCH(uint, primary);
        QFETCH(uint, buttonText);
        EnvConfig::Map env;
        if (theme != QStringLiteral("-"))
            env.insert(QStringLiteral("THEME"), theme);
        // configuredTheme() takes no argument, so the configuration has to be in place before the
        // call. It is unloaded at the end, ahead of the next row.
        EnvConfig::setForTests(env);
        const ThemeSpec built = configuredTheme();
        QCOMPARE(built.primary, QRgb(primary));
        QCOMPARE(built.buttonText, QRgb(buttonText));
        QCOMPARE(built.swatch.shade(500), QRgb(primary));
        EnvConfig::unloadForTests();
    }
};

// No GUI application is needed: the slots work on strings and colour numbers alone.
QTEST_GUILESS_MAIN(TstLocalesAndPalettes)
#include "tst_locales_and_palettes.moc"
