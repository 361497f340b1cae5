/*
 * Checks a key/value store kept in a JSON file, mostly by writing through one FilePreferences
 * object and reading through another opened on the same path. init gives every test function and
 * data row a new temporary folder, and cleanup deletes it. initTestCase freezes the clock, because
 * the names of files moved aside contain the time. Three outcomes are kept apart: bad content is
 * moved aside and the store starts empty, a path that cannot be read makes open throw, and a
 * failed write leaves the stored values as they were.
 */
#include "core/prefs/file_preferences.h"
#include "core/models/json_rules.h"
#include "core/platform/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file looks like an empty one.
// Check that the file exists where the difference matters.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, so the caller makes the parent folder first. A check that
    // fails here marks the test as failed but returns just from this helper; the caller goes on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestFilePreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyKindSurvivesReopening();
    void kindsDoNotConvert();
    void firstStartHasNoFileAndNoNotice();
    void unreadableContentIsMovedAsideAndStoreStartsEmpty_data();
    void unreadableContentIsMovedAsideAndStoreStartsEmpty();
    void secondUnreadableFileInSameSecondGetsItsOwnName();
    void unreadableFileThatCannotBeReadIsLeftAlone();
    void failedWriteKeepsOldValueAndReportsIt();
    void unwritableStoreIsToldOnceASession_data();
    void unwritableStoreIsToldOnceASession();
    void settingTheStoredValueAgainWritesNothing();
    void removeRewritesFile();
    void valuesOfUnknownKindAreKeptButNotGiven();
    void defaultPathLiesInAppDataFolder();

private:
    // The prefs folder does not exist after init. Opening a store creates it; tests that write the
    // file themselves must create it first.
    QString path() const { return m_dir->filePath(QStringLiteral("prefs/preferences.json")); }

    // Destroying the object deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFilePreferences::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // 1 March 2024, 14:05:09 gives the suffix 20240301-140509 expected in the tests below.
    Clock::setNowForTests([] { return QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)); });
}

void TestFilePreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFilePreferences::cleanup()
{
    m_dir.reset();
}

void TestFilePreferences::everyKindSurvivesReopening()
{
    {
        // The inner block ends this store before the file is opened again, so the values compared
        // below come from the file and not from memory.
        auto store = FilePreferences::open(path());
        QVERIFY(store->setString("locale", QStringLiteral("sr-Cyrl-RS")));
        QVERIFY(store->setString("note", QString()));
        QVERIFY(store->setInt("defaultPaymentType", 2));
        // This is -(2^53 + 1), which a double cannot hold: read as a real it would come back as
        // -9007199254740992.
        QVERIFY(store->setInt("big", Q_INT64_C(-9007199254740993)));
        QVERIFY(store->setDouble("maxInvoiceAmount", 1000000.0));
        QVERIFY(store->setDouble("tiny", 0.1));
        QVERIFY(store->setBool("autologin", false));
        QVERIFY(store->setStringList("allowedInvoiceTypes", {"0", "4"}));
        QVERIFY(store->setStringList("empty", {}));
        QVERIFY(store->setString("locale", QStringLiteral("Ћирилица ✓"))); // overwrite
    }
    auto store = FilePreferences::open(path());
    // Keys keep the order in which they were first set. Setting locale a second time changes its
    // value, not its place.
    QCOMPARE(store->keys(),
             QStringList({"locale", "note", "defaultPaymentType", "big", "maxInvoiceAmount",
                          "tiny", "autologin", "allowedInvoiceTypes", "empty"}));
    QCOMPARE(store->getString("locale"), QStringLiteral("Ћирилица ✓"));
    QCOMPARE(store->getString("note"), QString());
    QCOMPARE(store->getInt("defaultPaymentType"), qint64(2));
    QCOMPARE(store->getInt("big"), Q_INT64_C(-9007199254740993));
    QCOMPARE(store->getDouble("maxInvoiceAmount"), 1000000.0);
    QCOMPARE(store->getDouble("tiny"), 0.1);
    QCOMPARE(store->getBool("autologin"), false);
    QCOMPARE(store->getStringList("allowedInvoiceTypes"), QStringList({"0", "4"}));
    QCOMPARE(store->getStringList("empty"), QStringList());
    QVERIFY(!store->takeMovedAsideNotice());
}

void TestFilePreferences::kindsDoNotConvert()
{
    {
        auto store = FilePreferences::open(path());
        // The file has to mark 12.0 as a real. Written as plain 12, it would read as an integer
        // after reopening, and getInt would return it.
        store->setDouble("whole", 12.0);
        store->setInt("count", 3);
        store->setString("digits", QStringLiteral("1"));
        store->setBool("flag", true);
    }
    auto store = FilePreferences::open(path());
    QCOMPARE(store->getInt("whole"), std::nullopt); // a whole real stays a real
    QCOMPARE(store->getDouble("whole"), 12.0);
    QCOMPARE(store->getDouble("count"), 3.0); // an integer also reads as a real
    QCOMPARE(store->getInt("digits"), std::nullopt);
    QCOMPARE(store->getString("flag"), std::nullopt);
    QCOMPARE(store->getInt("flag"), std::nullopt);
    // A single text is not taken for a list with one entry.
    QCOMPARE(store->getStringList("digits"), std::nullopt);
    QVERIFY(!store->containsKey("missing"));
}

void TestFilePreferences::firstStartHasNoFileAndNoNotice()
{
    auto store = FilePreferences::open(path());
    QVERIFY(store->keys().isEmpty());
    // Opening creates the folder but writes no file; a missing file is a normal start and not bad
    // content.
    QVERIFY(!QFile::exists(path()));
    QVERIFY(!store->takeMovedAsideNotice());
    QVERIFY(QDir(m_dir->filePath("prefs")).exists());
}

void TestFilePreferences::unreadableContentIsMovedAsideAndStoreStartsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("locale=sr");
    QTest::newRow("cut short") << QByteArray(R"({"locale":"sr)");
    QTest::newRow("array, not object") << QByteArray(R"(["locale"])");
    // An empty file counts as bad content, unlike a missing one.
    QTest::newRow("empty file") << QByteArray();
    // The length is given because the data begins with a zero byte; without it the array would end
    // there and be empty.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    // Deep enough to overflow the stack while reading: every later start would crash too.
    QTest::newRow("nested 80,000 levels")
        << QByteArray(R"({"locale":"sr","x":)") + QByteArray(80000, '[') + QByteArray(80000, ']')
               + R"(,"theme":"blue"})";
    // The loop runs up to and including the limit, which gives one key too many: {"k0":1,"k1":1
    // and so on.
    QByteArray manyKeys = "{";
    for (std::size_t i = 0; i <= rec::kMaxKeysPerObject; ++i)
        manyKeys += (i ? ",\"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\":1";
    QTest::newRow("too many keys") << manyKeys + "}";
    // The filler alone reaches the byte limit; the 13 bytes around it take the file over.
    QTest::newRow("larger than any store")
        << QByteArray(R"({"locale":")") + QByteArray(qsizetype(rec::kMaxTextBytes), 'x') + "\"}";
}

void TestFilePreferences::unreadableContentIsMovedAsideAndStoreStartsEmpty()
{
    QFETCH(QByteArray, content);
    QDir().mkpath(m_dir->filePath("prefs"));
    writeAll(path(), content);

    auto store = FilePreferences::open(path());
    QVERIFY(store->keys().isEmpty());
    const QString aside = path() + ".unreadable-20240301-140509";
    // Asking for the notice also clears it, so the next call gives nothing.
    QCOMPARE(store->takeMovedAsideNotice(), aside);
    QVERIFY(!store->takeMovedAsideNotice()); // told once
    QVERIFY(QFile::exists(aside));
    QCOMPARE(readAll(aside), content); // kept byte for byte
    // The file is moved, not copied, which leaves the path free for the new store.
    QVERIFY(!QFile::exists(path()));

    // The store works at once after the move, and its first write must not touch the file set
    // aside.
    QVERIFY(store->setString("locale", "en-US"));
    QCOMPARE(FilePreferences::open(path())->getString("locale"), QStringLiteral("en-US"));
    QCOMPARE(readAll(aside), content);
}

void TestFilePreferences::secondUnreadableFileInSameSecondGetsItsOwnName()
{
    QDir().mkpath(m_dir->filePath("prefs"));
    writeAll(path(), "first");
    QCOMPARE(FilePreferences::open(path())->takeMovedAsideNotice(),
             path() + ".unreadable-20240301-140509");
    // The clock stands still, so the second file would get the same name as the first. It gets
    // "-2" instead, and the first one is not overwritten.
    writeAll(path(), "second");
    QCOMPARE(FilePreferences::open(path())->takeMovedAsideNotice(),
             path() + ".unreadable-20240301-140509-2");
    QCOMPARE(readAll(path() + ".unreadable-20240301-140509"), QByteArray("first"));
    QCOMPARE(readAll(path() + ".unreadable-20240301-140509-2"), QByteArray("second"));
}

void TestFilePreferences::unreadableFileThatCannotBeReadIsLeftAlone()
{
    // A folder where the file should be: reading fails, which is not bad content.
    QVERIFY(QDir().mkpath(path()));
    // Opening throws here. An empty store would suggest that there were no settings, although they
    // just could not be read.
    QVERIFY_THROWS_EXCEPTION(PreferencesError, FilePreferences::open(path()));
    QVERIFY(QFileInfo(path()).isDir());
    // The folder holds one entry, so nothing was moved aside.
    QCOMPARE(QDir(m_dir->filePath("prefs")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"preferences.json"}));
}

void TestFilePreferences::failedWriteKeepsOldValueAndReportsIt()
{
    auto store = FilePreferences::open(path());
    QVERIFY(store->setString("locale", "sr-Cyrl-RS"));
    QVERIFY(store->lastWriteError().isEmpty());
    // Replace the file by a folder so that the next write cannot land.
    QVERIFY(QFile::remove(path()));
    QVERIFY(QDir().mkpath(path()));

    // A failed write is undone in memory too, so the store goes on giving the value that was last
    // written.
    QVERIFY(!store->setString("locale", "en-US"));
    QVERIFY(!store->lastWriteError().isEmpty());
    QCOMPARE(store->getString("locale"), QStringLiteral("sr-Cyrl-RS"));
    // A new key must not stay behind after the failure, and a key whose removal failed must still
    // be there.
    QVERIFY(!store->setInt("other", 1));
    QVERIFY(!store->containsKey("other"));
    QVERIFY(!store->remove("locale"));
    QVERIFY(store->containsKey("locale"));
}

void TestFilePreferences::unwritableStoreIsToldOnceASession_data()
{
    // The first column chooses how writes are made to fail, the second whether the handler is set
    // before or after the failures.
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("handlerBeforeFailure");
    QTest::newRow("file replaced by a folder") << false << true;
    QTest::newRow("failure before the handler is set") << false << false;
    QTest::newRow("read-only folder") << true << true;
}

void TestFilePreferences::unwritableStoreIsToldOnceASession()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, handlerBeforeFailure);
    auto store = FilePreferences::open(path());
    QVERIFY(store->setString("locale", "sr-Cyrl-RS"));
    const QString folder = QFileInfo(path()).absolutePath();
    if (readOnlyFolder) {
        // Root may write in spite of the permission bits, so the writes below would succeed and
        // the row would prove nothing.
        if (::geteuid() == 0)
            QSKIP("permission bits do not stop the superuser");
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner));
        // Without write permission no file can be created or renamed in the folder. The execute
        // bit stays, so the path can still be reached.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir().mkpath(path()));
    }
    QStringList told;
    auto handler = [&told](const QString &reason) { told << reason; };
    if (handlerBeforeFailure)
        store->setWriteFailureHandler(handler);

    QVERIFY(!store->setString("locale", "en-US"));
    QVERIFY(!store->setInt("other", 1));
    QVERIFY(!store->remove("locale"));
    // A failure without a handler is remembered, and setting the handler later delivers it.
    if (!handlerBeforeFailure) {
        QVERIFY(told.isEmpty());
        store->setWriteFailureHandler(handler);
    }
    // Three writes have failed, but one report arrives, whichever came first, handler or failure.
    // The fourth failure below adds none.
    QCOMPARE(told.size(), 1);
    QVERIFY(!told.first().isEmpty());
    QVERIFY(!store->setBool("third", true));
    QCOMPARE(told.size(), 1);
    // Gives back the write permission, which is needed to delete the files in the folder during
    // cleanup.
    if (readOnlyFolder)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFilePreferences::settingTheStoredValueAgainWritesNothing()
{
    auto store = FilePreferences::open(path());
    QVERIFY(store->setString("locale", "sr-Cyrl-RS"));
    QVERIFY(store->setBool("flag", true));
    // A folder where the file was: any write would fail.
    QVERIFY(QFile::remove(path()));
    QVERIFY(QDir().mkpath(path()));

    // True although nothing can be written here: same key, kind and value need no write, and no
    // error is recorded.
    QVERIFY(store->setString("locale", "sr-Cyrl-RS"));
    QVERIFY(store->setBool("flag", true));
    QVERIFY(store->lastWriteError().isEmpty());
    // Another value, or the same text as another kind, is written (and fails here).
    QVERIFY(!store->setBool("flag", false));
    QVERIFY(!store->setString("flag", "true"));
    // Neither of the two failed writes left its value or its kind behind.
    QCOMPARE(store->getBool("flag"), std::optional<bool>(true));
}

void TestFilePreferences::removeRewritesFile()
{
    auto store = FilePreferences::open(path());
    store->setString("a", "1");
    store->setString("b", "2");
    QVERIFY(store->remove("a"));
    // Removing a key that does not exist counts as success.
    QVERIFY(store->remove("never there"));
    QCOMPARE(FilePreferences::open(path())->keys(), QStringList({"b"}));
}

void TestFilePreferences::valuesOfUnknownKindAreKeptButNotGiven()
{
    QDir().mkpath(m_dir->filePath("prefs"));
    // Valid JSON, but an object, a mixed list and null match none of the kinds the store offers.
    writeAll(path(), R"({"odd":{"x":1},"mixed":["a",1],"gone":null,"b":"t"})");
    auto store = FilePreferences::open(path());
    // Unknown kinds do not make the file unreadable; the getters give no value, while containsKey
    // still finds the key.
    QVERIFY(!store->takeMovedAsideNotice());
    QCOMPARE(store->getString("b"), QStringLiteral("t"));
    QVERIFY(store->containsKey("odd"));
    QCOMPARE(store->getStringList("mixed"), std::nullopt);
    QCOMPARE(store->getString("odd"), std::nullopt);
    // Setting one key writes the whole file again. The unknown values must come through unchanged
    // and in their place, with the new key at the end.
    QVERIFY(store->setString("c", "new"));
    QCOMPARE(readAll(path()),
             QByteArray(R"({"odd":{"x":1},"mixed":["a",1],"gone":null,"b":"t","c":"new"})"));
}

void TestFilePreferences::defaultPathLiesInAppDataFolder()
{
    // Relies on the test mode set in initTestCase; the check for .qttest below confirms it is on.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(FilePreferences::defaultFilePath(), folder + "/preferences.json");
    QVERIFY(folder.contains(".qttest")); // test mode: never the user's real store
}

QTEST_GUILESS_MAIN(TestFilePreferences)
#include "tst_file_preferences.moc"
