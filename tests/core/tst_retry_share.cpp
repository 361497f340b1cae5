#include "core/middleware/retry.h"
#include "core/platform/file_picking.h"
#include "core/platform/share_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

struct Calls
{
    // Counts the runs begun so far that got past their sleep; the tests compare it with the
    // expected number of runs.
    int count = 0;
    int succeedOn = 0; // the run that succeeds; 0 = none
};

// Both outcomes carry the run number, so a test can tell which run's result came back. With
// succeedOn = 3 the first two runs throw "run 1 failed" and "run 2 failed", and the third returns
// 3 * 10 = 30.
QCoro::Task<int> step(Calls *calls)
{
    // Suspends first, so a failure is thrown after resumption and not while the task is being
    // created.
    co_await QCoro::sleepFor(1ms);
    ++calls->count;
    if (calls->count != calls->succeedOn)
        throw std::runtime_error("run " + std::to_string(calls->count) + " failed");
    co_return calls->count * 10;
}

struct RetryOutcome
{
    std::optional<int> value;
    QString error;
};

// Turns the final exception into text, so the caller can compare value and error side by side
// after waitFor. At most one of the two is filled: a throw leaves the value empty, and success
// leaves the error empty.
QCoro::Task<RetryOutcome> runRetry(int attempts, Calls *calls, std::chrono::milliseconds delay)
{
    RetryOutcome outcome;
    try {
        // The lambda makes a new task for each run, since a finished coroutine cannot be started
        // again. It holds only the pointer, so the Calls object must outlive the whole wait; the
        // tests keep it on the stack around waitFor.
        outcome.value = co_await retry(attempts, [calls] { return step(calls); }, delay);
    } catch (const std::runtime_error &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    co_return outcome;
}

struct ChooserScript
{
    std::optional<QString> answer;
    QString title, folder, suggested;
};

// Points at a local of the running test and owns nothing. scriptedChooser dereferences it
// unchecked, so a test sets it before the dialog is opened.
ChooserScript *g_chooser = nullptr;

QCoro::Task<std::optional<QString>> scriptedChooser(QString title, QString folder, QString name)
{
    g_chooser->title = title;
    g_chooser->folder = folder;
    g_chooser->suggested = name;
    co_await QCoro::sleepFor(1ms);
    // A copy: QCoro 0.8 moves from an lvalue given to co_return.
    std::optional<QString> answer = g_chooser->answer;
    co_return answer;
}

struct ShareScript
{
    ShareResultStatus answer = ShareResultStatus::Success;
    bool fail = false;
    QString path, message;
    QByteArray contentSeen;
    QFile::Permissions folderPermissions;
};

ShareScript *g_share = nullptr;

// Takes its evidence during the call, because the tests expect file and folder to be gone once the
// share has ended.
QCoro::Task<ShareResultStatus> scriptedShare(QString path, QString message)
{
    g_share->path = path;
    g_share->message = message;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        g_share->contentSeen = file.readAll();
    // The inner path() yields the folder that holds the file, so these are the folder's
    // permissions and not those of the file.
    g_share->folderPermissions = QFileInfo(QFileInfo(path).path()).permissions();
    co_await QCoro::sleepFor(1ms);
    // Thrown after the suspension and after the recording, so a failing share still leaves path
    // and content for the test to check.
    if (g_share->fail)
        throw std::runtime_error("share facility failed");
    const ShareResultStatus answer = g_share->answer;
    co_return answer;
}

// Lets a test look at a failure as data: the first member is empty exactly when the task threw,
// and the second then holds the message. The task is taken by value and so lives in this
// coroutine's frame for as long as it is awaited.
template<typename T>
QCoro::Task<std::pair<std::optional<T>, QString>> capture(QCoro::Task<T> task)
{
    try {
        co_return std::pair<std::optional<T>, QString>{co_await std::move(task), QString()};
    } catch (const std::exception &e) {
        co_return std::pair<std::optional<T>, QString>{std::nullopt, QString::fromUtf8(e.what())};
    }
}

} // namespace

class TestRetryShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void retryRunsUntilSuccessOrAttemptsAreSpent_data();
    void retryRunsUntilSuccessOrAttemptsAreSpent();
    void retryWaitsBetweenRunsOnly();

    void saveWritesChosenPathWithSafeSuggestion();
    void pickedFileIsReadWithinItsLimit_data();
    void pickedFileIsReadWithinItsLimit();
    void saveCancelledWritesNothing();
    void saveWithoutChooserOrUnwritablePathFails();

    void shareWritesSharesAndDeletesFile();
    void shareWithBadBase64FailsBeforeWriting();
    void shareWithoutFacilityIsUnavailable();
    void failingShareStillDeletesFile();

private:
    QString documents() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
};

void TestRetryShare::initTestCase()
{
    // Qt's test mode moves the standard locations to separate test folders, so the checks on the
    // documents folder do not look at the user's real files.
    QStandardPaths::setTestModeEnabled(true);
}

// Qt Test calls this after each test function and each data row, even when a check failed and
// returned early. Without it the hooks would reach later tests with pointers to script objects
// that no longer exist.
void TestRetryShare::cleanup()
{
    share::setSaveFileChooser({});
    share::setShareFacility({});
    g_chooser = nullptr;
    g_share = nullptr;
}

void TestRetryShare::retryRunsUntilSuccessOrAttemptsAreSpent_data()
{
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("succeedOn");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("value"); // 0 = failed
    QTest::addColumn<QString>("error");

    QTest::newRow("first run succeeds") << 3 << 1 << 1 << 10 << "";
    QTest::newRow("third of three succeeds") << 3 << 3 << 3 << 30 << "";
    QTest::newRow("three failures: the third is passed on") << 3 << 0 << 3 << 0 << "run 3 failed";
    QTest::newRow("one attempt") << 1 << 0 << 1 << 0 << "run 1 failed";
    QTest::newRow("zero attempts still runs once") << 0 << 0 << 1 << 0 << "run 1 failed";
    QTest::newRow("negative attempts still runs once") << -5 << 1 << 1 << 10 << "";
}

void TestRetryShare::retryRunsUntilSuccessOrAttemptsAreSpent()
{
    QFETCH(int, attempts);
    QFETCH(int, succeedOn);
    QFETCH(int, runs);
    QFETCH(int, value);
    QFETCH(QString, error);

    Calls calls{0, succeedOn};
    const RetryOutcome outcome = QCoro::waitFor(runRetry(attempts, &calls, 1ms));
    QCOMPARE(calls.count, runs);
    QCOMPARE(outcome.value.value_or(0), value);
    QCOMPARE(outcome.error, error);
}

void TestRetryShare::retryWaitsBetweenRunsOnly()
{
    QElapsedTimer timer;
    // A succeedOn of 0 never matches a count, so every attempt is used up and every wait between
    // runs takes place.
    Calls three{0, 0};
    timer.start();
    QCoro::waitFor(runRetry(3, &three, 60ms));
    const qint64 threeRuns = timer.elapsed();
    // Two waits; coarse timers may fire up to 5 % early.
    QVERIFY2(threeRuns >= 114, qPrintable(QString::number(threeRuns)));

    Calls one{0, 0};
    timer.restart();
    // The delay is far above the 400 ms limit, so even one wait fired 5 % early (475 ms) would be
    // noticed.
    QCoro::waitFor(runRetry(1, &one, 500ms));
    QVERIFY2(timer.elapsed() < 400, "a single attempt does not wait");
}

void TestRetryShare::saveWritesChosenPathWithSafeSuggestion()
{
    QTemporaryDir dir;
    ChooserScript script;
    script.answer = dir.filePath("chosen.pdf");
    g_chooser = &script;
    share::setSaveFileChooser(scriptedChooser);
    QFile old(*script.answer);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // These 26 bytes are longer than the 8 bytes saved over them. If the save did not truncate the
    // file, the tail would remain and the final comparison would fail.
    old.write("old content that is longer");
    old.close();

    const auto [saved, error] =
        QCoro::waitFor(capture(saveDialog(QByteArray("%PDF-1.4"), "../Izveštaj 01/03.pdf")));
    QCOMPARE(error, QString());
    QCOMPARE(saved, true);
    QCOMPARE(script.title, QStringLiteral("Please select an output file:"));
    // Both slashes become underscores and the leading dots are gone, so the suggestion is a plain
    // file name that cannot lead out of the chosen folder.
    QCOMPARE(script.suggested, QStringLiteral("_Izveštaj 01_03.pdf"));
    QCOMPARE(script.folder, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QFile file(*script.answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4"));
}

void TestRetryShare::saveCancelledWritesNothing()
{
    QTemporaryDir dir;
    ChooserScript script; // no answer: cancelled
    g_chooser = &script;
    share::setSaveFileChooser(scriptedChooser);
    const auto [saved, error] = QCoro::waitFor(capture(saveDialog("x", "a.txt")));
    QCOMPARE(saved, false);
    QVERIFY(error.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestRetryShare::saveWithoutChooserOrUnwritablePathFails()
{
    // No chooser is installed here, as cleanup() has cleared the one from the test before. The
    // bindings are not const because the second half assigns to them again through std::tie.
    auto [saved, error] = QCoro::waitFor(capture(saveDialog("x", "a.txt")));
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());

    QTemporaryDir dir;
    ChooserScript script;
    script.answer = dir.filePath("missing/folder/a.txt");
    g_chooser = &script;
    share::setSaveFileChooser(scriptedChooser);
    std::tie(saved, error) = QCoro::waitFor(capture(saveDialog("x", "a.txt")));
    QVERIFY(!saved);
    QVERIFY2(error.contains("cannot write"), qPrintable(error));
}

void TestRetryShare::shareWritesSharesAndDeletesFile()
{
    ShareScript script;
    // Differs from the script's default of Success, so the comparison below shows that the
    // facility's own answer is passed through.
    script.answer = ShareResultStatus::Dismissed;
    g_share = &script;
    share::setShareFacility(scriptedShare);

    const auto [status, error] = QCoro::waitFor(capture(
        shareImage("../AB12CD34-AB12CD34-1057.png", QByteArray("PNG bytes").toBase64(), "Račun")));
    QCOMPARE(error, QString());
    QCOMPARE(status, ShareResultStatus::Dismissed);
    const QFileInfo shared(script.path);
    QCOMPARE(shared.fileName(), QStringLiteral("_AB12CD34-AB12CD34-1057.png"));
    // Not the shared documents folder: a private one that goes with the file.
    QVERIFY(!script.path.startsWith(documents()));
    QCOMPARE(script.folderPermissions & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(script.contentSeen, QByteArray("PNG bytes"));
    QCOMPARE(script.message, QStringLiteral("Račun"));
    QVERIFY(!QFile::exists(script.path));
    QVERIFY(!QFileInfo::exists(shared.path()));
}

void TestRetryShare::shareWithBadBase64FailsBeforeWriting()
{
    ShareScript script;
    g_share = &script;
    share::setShareFacility(scriptedShare);
    const auto [status, error] =
        QCoro::waitFor(capture(shareImage("bad.png", "not*base64!", "m")));
    QVERIFY(!status);
    QVERIFY(!error.isEmpty());
    // scriptedShare records the path first of all, so an empty one shows that the facility was not
    // called.
    QVERIFY(script.path.isEmpty());
    QVERIFY(!QFile::exists(documents() + "/bad.png"));
}

void TestRetryShare::shareWithoutFacilityIsUnavailable()
{
    // "QUJD" is valid base64 for "ABC", so decoding cannot be what decides the result here.
    const auto [status, error] = QCoro::waitFor(capture(shareImage("a.png", "QUJD", "m")));
    QCOMPARE(status, ShareResultStatus::Unavailable);
    QVERIFY(!QFile::exists(documents() + "/a.png"));
}

void TestRetryShare::failingShareStillDeletesFile()
{
    ShareScript script;
    script.fail = true;
    g_share = &script;
    share::setShareFacility(scriptedShare);
    const auto [status, error] = QCoro::waitFor(capture(shareImage("b.png", "QUJD", "m")));
    QVERIFY(!status);
    QCOMPARE(error, QStringLiteral("share facility failed"));
    QCOMPARE(script.contentSeen, QByteArray("ABC"));
    QVERIFY(!QFile::exists(script.path));
}

namespace {
std::optional<QString> g_pickAnswer;
QCoro::Task<std::optional<QString>> scriptedOpenChooser(QString, QStringList)
{
    co_return g_pickAnswer;
}
} // namespace

void TestRetryShare::pickedFileIsReadWithinItsLimit_data()
{
    QTest::addColumn<bool>("chooser");
    QTest::addColumn<QString>("answer"); // "-": cancelled; "missing": a path that is no file
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("status");
    QTest::newRow("no chooser") << false << "" << qint64(0) << int(files::PickStatus::Unavailable);
    QTest::newRow("cancelled") << true << "-" << qint64(0) << int(files::PickStatus::Cancelled);
    QTest::newRow("no such file") << true << "missing" << qint64(0) << int(files::PickStatus::Unreadable);
    QTest::newRow("at the limit") << true << "file" << qint64(100) << int(files::PickStatus::Picked);
    QTest::newRow("one byte over") << true << "file" << qint64(101) << int(files::PickStatus::TooLarge);
}

void TestRetryShare::pickedFileIsReadWithinItsLimit()
{
    QFETCH(bool, chooser);
    QFETCH(QString, answer);
    QFETCH(qint64, size);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString path = dir.filePath("picked.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    file.close();
    // "gone" is never created in the temporary folder, so the chooser can name a path where no
    // file exists. A cancelled choice is an empty optional, not an empty path.
    g_pickAnswer = answer == "-" ? std::nullopt
                                 : std::optional<QString>(answer == "missing" ? dir.filePath("gone") : path);
    files::setOpenFileChooser(chooser ? files::OpenFileChooser(&scriptedOpenChooser) : files::OpenFileChooser());
    const files::PickedFile picked = QCoro::waitFor(files::pickFile("title", {}, 100));
    // cleanup() does not clear this hook. It is cleared before the comparisons because a failing
    // QCOMPARE returns at once and would leave it installed for later tests.
    files::setOpenFileChooser({});
    QCOMPARE(int(picked.status), status);
    // Bytes are delivered only with Picked: 100 bytes at the limit of 100 come back whole, while
    // 101 give TooLarge and nothing, not a shortened content.
    QCOMPARE(picked.bytes.size(), status == int(files::PickStatus::Picked) ? size : 0);
}

QTEST_GUILESS_MAIN(TestRetryShare)
#include "tst_retry_share.moc"
