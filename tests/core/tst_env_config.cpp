/*
 * Checks how env-style text turns into keys and values, and how bundled text and an installation
 * file combine into one loaded configuration. The parse tests work on the map that
 * EnvConfig::parse returns; the others call load or loadFromResources and then read through value,
 * valueOr or configuredPalette. What load stores outlives a test function, so cleanup drops it
 * between tests. Problems found in the text come back as a list, and the tests compare its line,
 * key, source and required flag. Each _data function supplies the rows for the slot of the same
 * name.
 */
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"

#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

class TestEnvConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function and each data row. Without it,
    // readingBeforeLoadingFails and the isLoaded check in emptyBundledResourceFails would see
    // values left by an earlier test.
    void cleanup() { EnvConfig::unloadForTests(); }
    void lineFormat_data();
    void lineFormat();
    void firstDefinitionWins();
    void installationOverridesBundled();
    void emptyBundledResourceFails();
    void commentsOnlyIsNotEmpty();
    void unusableLinesAreReported_data();
    void unusableLinesAreReported();
    void installationFileThatCannotBeRead_data();
    void installationFileThatCannotBeRead();
    void unreadableInstallationFileStopsTheFallBack();
    void readingBeforeLoadingFails();
    void themePalettes();
};

void TestEnvConfig::lineFormat_data()
{
    // The rows tell a key with an empty value from a key that is not defined: "SN=" must give "",
    // while "# A=1" must give nothing for A.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<absent>" for no value
    QTest::newRow("plain") << "TITLE=Shop" << "TITLE" << "Shop";
    QTest::newRow("comment after value") << "TITLE=Shop # comment" << "TITLE" << "Shop";
    QTest::newRow("quoted hash kept") << "TITLE='Shop #1'" << "TITLE" << "Shop #1";
    QTest::newRow("double quoted hash kept") << "TITLE=\"Shop #1\" # c" << "TITLE" << "Shop #1";
    // A hash starts a comment after a blank or a tab, not inside a word. The quote is plain text
    // here too, because the value does not begin with one.
    QTest::newRow("hash inside a word stays") << "A=x#y'z" << "A" << "x#y'z";
    QTest::newRow("key with hash inside") << "API_KEY=K-secret#4711" << "API_KEY" << "K-secret#4711";
    // No blank stands before this hash, so it belongs to the value. In "A= # c" below a blank
    // does, and the value is empty.
    QTest::newRow("colour value") << "COLOR=#ff8800" << "COLOR" << "#ff8800";
    QTest::newRow("hash after a tab starts a comment") << "A=x\t#c" << "A" << "x";
    QTest::newRow("only a comment after equals") << "A= # c" << "A" << "";
    QTest::newRow("whole-line comment") << "# A=1" << "A" << "<absent>";
    QTest::newRow("no equals") << "A" << "A" << "<absent>";
    QTest::newRow("empty key") << "=1" << "" << "<absent>";
    QTest::newRow("export") << "export A=1" << "A" << "1";
    QTest::newRow("export spaces") << "  export   A = 1 " << "A" << "1";
    // The word export is dropped when a blank follows it. This row and the next check one line
    // from both sides: exportF is the whole key, and F is not defined.
    QTest::newRow("export needs a blank") << "exportF=2" << "exportF" << "2";
    QTest::newRow("export glued is no export") << "exportF=2" << "F" << "<absent>";
    QTest::newRow("carriage return") << "A=1\r\nB=2\r" << "A" << "1";
    QTest::newRow("text after closing quote dropped") << "A=\"x\"y" << "A" << "x";
    QTest::newRow("escaped double quote") << R"(A="say \"hi\"")" << "A" << "say \"hi\"";
    QTest::newRow("newline escape in double quotes") << R"(A="a\nb")" << "A" << "a\nb";
    // In single quotes backslash and n stay two characters, yet \' still becomes a plain quote, as
    // the next row shows.
    QTest::newRow("newline escape kept in single quotes") << R"(A='a\nb')" << "A" << "a\\nb";
    QTest::newRow("escaped single quote") << R"(A='it\'s')" << "A" << "it's";
    QTest::newRow("reference braces") << "A=x\nB=${A}y" << "B" << "xy";
    QTest::newRow("reference bare") << "A=x\nB=$A/y" << "B" << "x/y";
    QTest::newRow("undefined reference") << "B=${C}y" << "B" << "y";
    // Lines are expanded from top to bottom. A is not yet defined when B is read, so ${A} becomes
    // nothing and B is "y".
    QTest::newRow("reference to later line") << "B=${A}y\nA=x" << "B" << "y";
    QTest::newRow("single quotes keep reference") << "A=x\nB='${A}y'" << "B" << "${A}y";
    QTest::newRow("double quotes expand") << "A=x\nB=\"${A}y\"" << "B" << "xy";
    // After C++ escaping the text holds one backslash before the dollar. It is removed, and the
    // reference stays as plain text.
    QTest::newRow("escaped dollar") << "A=x\nB=\\${A}" << "B" << "${A}";
    QTest::newRow("empty single quotes") << "A=''" << "A" << "";
    QTest::newRow("empty double quotes") << "SN=\"\"" << "SN" << "";
    // The line splits at its first equals sign; later ones belong to the value.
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
    // The reference must agree with the lookup: A keeps 1, so $A on the third line gives 1, not
    // the 2 that was passed over.
    const auto values = EnvConfig::parse(QStringLiteral("A=1\nA=2\nB=$A"));
    QCOMPARE(values.value(QStringLiteral("A")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("B")), QStringLiteral("1"));
}

void TestEnvConfig::installationOverridesBundled()
{
    // The bundled text comes first, the installation text second. TITLE stands in both, THEME and
    // API_KEY in one each, and SN in neither, which gives no value instead of an exception.
    EnvConfig::load("TITLE=Demo\nTHEME=blue\n", "TITLE=Shop\nAPI_KEY=secret\n");
    QCOMPARE(EnvConfig::value(QStringLiteral("TITLE")), QStringLiteral("Shop"));
    QCOMPARE(EnvConfig::value(QStringLiteral("THEME")), QStringLiteral("blue"));
    QCOMPARE(EnvConfig::value(QStringLiteral("API_KEY")), QStringLiteral("secret"));
    QVERIFY(!EnvConfig::value(QStringLiteral("SN")));
}

void TestEnvConfig::emptyBundledResourceFails()
{
    // A usable installation text does not make up for an empty bundled one: load throws and leaves
    // nothing loaded.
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

namespace {

// Each line doubles the one before: unbounded, the last one would need gigabytes.
QString doublingReferences(int lines)
{
    QString text = QStringLiteral("A0=xxxxxxxx\n");
    // The first arg fills %1 and the second fills both places of %2, so i = 1 gives A1=${A0}${A0}.
    for (int i = 1; i < lines; ++i)
        text += QStringLiteral("A%1=${A%2}${A%2}\n").arg(i).arg(i - 1);
    return text;
}

QString referenceChain(int lines)
{
    // Each value stays one character long, so the depth of the chain is what gets tested, not the
    // size. A16 is the deepest key the test expects to be accepted.
    QString text = QStringLiteral("A0=x\n");
    for (int i = 1; i < lines; ++i)
        text += QStringLiteral("A%1=$A%2\n").arg(i).arg(i - 1);
    return text;
}

} // namespace

void TestEnvConfig::unusableLinesAreReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("secret"); // never part of the report
    // A blank stands where the equals sign belongs. The name is still reported, and as a required
    // key, whereas the stray text in the next row is reported without a key because it may itself
    // be a secret.
    QTest::newRow("mistyped base address")
        << "TITLE=Shop\nMW_API_URL http://10.0.0.7:8095/" << 2 << "MW_API_URL" << true
        << "10.0.0.7";
    QTest::newRow("stray text") << "K-secret-4711\nA=1" << 1 << "" << false << "K-secret";
    QTest::newRow("key that is no name") << "API KEY=K-secret" << 1 << "" << false << "K-secret";
    QTest::newRow("quote not closed") << "API_KEY=\"K-secret" << 1 << "API_KEY" << false
                                      << "K-secret";
    QTest::newRow("defined again") << "A=1\nB=2\nA=K-secret" << 3 << "A" << false << "K-secret";
    // Required follows the key, not the damage: the first address remains usable, but the repeated
    // line is still reported as required.
    QTest::newRow("required key defined again")
        << "MW_API_URL=http://a/\nMW_API_URL=http://b/" << 2 << "MW_API_URL" << true
        << "http://b/";
    // 8 << 14 characters is the first beyond the limit of 64 Ki.
    QTest::newRow("doubling references") << doublingReferences(40) << 15 << "A14" << false
                                         << "xxxxxxxx";
    QTest::newRow("reference chain too deep") << referenceChain(30) << 18 << "A17" << false
                                              << "$A16";
}

void TestEnvConfig::unusableLinesAreReported()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, key);
    QFETCH(bool, required);
    QFETCH(QString, secret);
    EnvConfig::Problems problems;
    const auto values = EnvConfig::parse(text, &problems, QStringLiteral("installation"));
    QVERIFY(!problems.isEmpty());
    // The rows fix the first problem, not how many follow it.
    const EnvConfig::Problem &first = problems.first();
    QCOMPARE(first.line, line);
    QCOMPARE(first.key, key);
    QCOMPARE(first.required, required);
    QCOMPARE(first.source, QStringLiteral("installation"));
    QVERIFY2(!first.describe().contains(secret), qPrintable(first.describe()));
    QVERIFY(first.describe().contains(QStringLiteral("line %1").arg(line)));
    // A and MW_API_URL are left out because in the "defined again" rows their first definition
    // stays valid. The check therefore applies to API_KEY, A14 and A17.
    if (!key.isEmpty() && key != u"A" && key != u"MW_API_URL")
        QVERIFY(!values.contains(key)); // a line that cannot be used defines nothing
    for (const QString &value : values)
        QVERIFY(value.size() <= EnvConfig::kMaxValueLength);
}

void TestEnvConfig::installationFileThatCannotBeRead_data()
{
    QTest::addColumn<QByteArray>("installation");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("required");
    QTest::newRow("too large") << QByteArray(EnvConfig::kMaxFileBytes + 1, '#') << 0 << true;
    QTest::newRow("a line not in UTF-8") << QByteArray("API_KEY=K-\xff\xfe\nSN=7\n") << 1
                                         << false;
    // 0xE8 opens a three-byte UTF-8 sequence, but a slash follows. Just this line is lost, and the
    // key on it makes the problem a required one.
    QTest::newRow("base address not in UTF-8")
        << QByteArray("SN=7\nMW_API_URL=http://kasa-\xe8/\n") << 2 << true;
}

void TestEnvConfig::installationFileThatCannotBeRead()
{
    QFETCH(QByteArray, installation);
    QFETCH(int, line);
    QFETCH(bool, required);
    // A bad installation file is reported, not thrown, and the bundled TITLE stays in force.
    const EnvConfig::Problems problems = EnvConfig::load("TITLE=Demo\n", installation);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().source, QStringLiteral("installation"));
    QCOMPARE(problems.first().line, line);
    QCOMPARE(problems.first().required, required);
    QCOMPARE(EnvConfig::value(QStringLiteral("TITLE")), QStringLiteral("Demo"));
    QVERIFY(!EnvConfig::value(QStringLiteral("API_KEY")));
    // SN stands on a sound line next to the bad one. The oversized file has no such line.
    if (line > 0)
        QCOMPARE(EnvConfig::value(QStringLiteral("SN")), QStringLiteral("7"));
}

void TestEnvConfig::unreadableInstallationFileStopsTheFallBack()
{
    // Switches the QStandardPaths locations to test folders. It comes before the path is taken,
    // because this test creates a folder there and deletes it with its contents.
    QStandardPaths::setTestModeEnabled(true);
    // A folder where the file should be: it exists, but cannot be read as a file.
    const QString path = EnvConfig::installationFilePath();
    QVERIFY(QDir().mkpath(path));
    // A failing QVERIFY or QCOMPARE returns from the function at once, so a guard does the removal
    // on those paths too.
    const auto removeFolder = qScopeGuard([&] { QDir(path).removeRecursively(); });
    const EnvConfig::Problems problems = EnvConfig::loadFromResources();
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().line, 0);
    QVERIFY(problems.first().required);
    QVERIFY(EnvConfig::value(QStringLiteral("MW_API_URL"))); // the bundled keys are loaded
}

void TestEnvConfig::readingBeforeLoadingFails()
{
    QVERIFY_THROWS_EXCEPTION(ConfigError, EnvConfig::value(QStringLiteral("TITLE")));
}

void TestEnvConfig::themePalettes()
{
    EnvConfig::load("# defaults\n");
    QCOMPARE(configuredPalette()->primary, QRgb(0xFFE75200)); // absent THEME: orange
    // Loading again without unloading replaces the earlier values. An unknown name gives no
    // palette, unlike an absent THEME, which gives the default.
    EnvConfig::load("THEME=Blue\n");
    QVERIFY(!configuredPalette()); // names are case-sensitive
    EnvConfig::load("THEME=dromlek\n");
    QCOMPARE(configuredPalette()->primary, QRgb(0xFFBA3A26));
    // Adding or removing a theme means changing this count.
    QCOMPARE(appThemeColors().size(), 11);
}

// Runs the tests without a GUI application, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEnvConfig)
#include "tst_env_config.moc"
