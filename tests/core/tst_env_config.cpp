#include "core/utils/app_themes.h"
#include "core/utils/env_config.h"

#include <QTest>

class TestEnvConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { EnvConfig::unloadForTests(); }
    void lineFormat_data();
    void lineFormat();
    void firstDefinitionWins();
    void installationOverridesBundled();
    void emptyBundledResourceFails();
    void commentsOnlyIsNotEmpty();
    void readingBeforeLoadingFails();
    void themePalettes();
};

void TestEnvConfig::lineFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<absent>" for no value
    QTest::newRow("plain") << "TITLE=Shop" << "TITLE" << "Shop";
    QTest::newRow("comment after value") << "TITLE=Shop # comment" << "TITLE" << "Shop";
    QTest::newRow("quoted hash kept") << "TITLE='Shop #1'" << "TITLE" << "Shop #1";
    QTest::newRow("double quoted hash kept") << "TITLE=\"Shop #1\" # c" << "TITLE" << "Shop #1";
    QTest::newRow("unquoted hash before quote") << "A=x#y'z" << "A" << "x";
    QTest::newRow("whole-line comment") << "# A=1" << "A" << "<absent>";
    QTest::newRow("no equals") << "A" << "A" << "<absent>";
    QTest::newRow("empty key") << "=1" << "" << "<absent>";
    QTest::newRow("export") << "export A=1" << "A" << "1";
    QTest::newRow("export spaces") << "  export   A = 1 " << "A" << "1";
    QTest::newRow("carriage return") << "A=1\r\nB=2\r" << "A" << "1";
    QTest::newRow("text after closing quote dropped") << "A=\"x\"y" << "A" << "x";
    QTest::newRow("escaped double quote") << R"(A="say \"hi\"")" << "A" << "say \"hi\"";
    QTest::newRow("newline escape in double quotes") << R"(A="a\nb")" << "A" << "a\nb";
    QTest::newRow("newline escape kept in single quotes") << R"(A='a\nb')" << "A" << "a\\nb";
    QTest::newRow("escaped single quote") << R"(A='it\'s')" << "A" << "it's";
    QTest::newRow("reference braces") << "A=x\nB=${A}y" << "B" << "xy";
    QTest::newRow("reference bare") << "A=x\nB=$A/y" << "B" << "x/y";
    QTest::newRow("undefined reference") << "B=${C}y" << "B" << "y";
    QTest::newRow("reference to later line") << "B=${A}y\nA=x" << "B" << "y";
    QTest::newRow("single quotes keep reference") << "A=x\nB='${A}y'" << "B" << "${A}y";
    QTest::newRow("double quotes expand") << "A=x\nB=\"${A}y\"" << "B" << "xy";
    QTest::newRow("escaped dollar") << "A=x\nB=\\${A}" << "B" << "${A}";
    QTest::newRow("empty quotes are not a quoted value") << "A=''" << "A" << "''";
    QTest::newRow("value with equals") << "URL=http://h/?a=b" << "URL" << "http://h/?a=b";
    QTest::newRow("empty value") << "SN=" << "SN" << "";
}

void TestEnvConfig::lineFormat()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const auto values = EnvConfig::parse(text);
    QCOMPARE(values.value(key, QStringLiteral("<absent>")), expected);
}

void TestEnvConfig::firstDefinitionWins()
{
    const auto values = EnvConfig::parse(QStringLiteral("A=1\nA=2\nB=$A"));
    QCOMPARE(values.value(QStringLiteral("A")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("B")), QStringLiteral("1"));
}

void TestEnvConfig::installationOverridesBundled()
{
    EnvConfig::load("TITLE=Demo\nTHEME=blue\n", "TITLE=Shop\nAPI_KEY=secret\n");
    QCOMPARE(EnvConfig::value(QStringLiteral("TITLE")), QStringLiteral("Shop"));
    QCOMPARE(EnvConfig::value(QStringLiteral("THEME")), QStringLiteral("blue"));
    QCOMPARE(EnvConfig::value(QStringLiteral("API_KEY")), QStringLiteral("secret"));
    QVERIFY(!EnvConfig::value(QStringLiteral("SN")));
}

void TestEnvConfig::emptyBundledResourceFails()
{
    QVERIFY_THROWS_EXCEPTION(ConfigError, EnvConfig::load(QByteArray(), "A=1"));
    QVERIFY(!EnvConfig::isLoaded());
}

void TestEnvConfig::commentsOnlyIsNotEmpty()
{
    EnvConfig::load("# nothing here\n\n");
    QVERIFY(EnvConfig::isLoaded());
    QCOMPARE(EnvConfig::valueOr(QStringLiteral("TITLE"), QStringLiteral("Dunex ESIR")),
             QStringLiteral("Dunex ESIR"));
}

void TestEnvConfig::readingBeforeLoadingFails()
{
    QVERIFY_THROWS_EXCEPTION(ConfigError, EnvConfig::value(QStringLiteral("TITLE")));
}

void TestEnvConfig::themePalettes()
{
    EnvConfig::load("# defaults\n");
    QCOMPARE(configuredPalette()->primary, QRgb(0xFFE75200)); // absent THEME: orange
    EnvConfig::load("THEME=Blue\n");
    QVERIFY(!configuredPalette()); // names are case-sensitive
    EnvConfig::load("THEME=dromlek\n");
    QCOMPARE(configuredPalette()->primary, QRgb(0xFFBA3A26));
    QCOMPARE(appThemeColors().size(), 11);
}

QTEST_GUILESS_MAIN(TestEnvConfig)
#include "tst_env_config.moc"
