// The failure conventions, each proven on a real endpoint against the stand-in, and the
// URL rules every endpoint shares.
#include "pos_mw_test_support.h"
#include "core/utils/pos_mw_utils.h"

#include <QTest>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

const QByteArray kJsonError = R"({"message":"x","statusCode":1500})";
const QByteArray kHtml = "<html><body>Bad gateway</body></html>";

} // namespace

class TstPosMwConventions : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

private Q_SLOTS:
    void init() { m_session = std::make_unique<StandinSession>(); }
    void cleanup() { m_session.reset(); }

    void failureConventions_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QString>("kind");
        for (const QChar letter : QStringLiteral("TEBNRHU")) {
            for (const char *kind : {"json", "html", "timeout", "down"})
                QTest::addRow("%c %s", letter.toLatin1(), kind)
                    << letter << QString::fromLatin1(kind);
        }
    }
    void failureConventions()
    {
        QFETCH(QChar, letter);
        QFETCH(QString, kind);
        StandinSession &s = *m_session;
        // The endpoint of each letter and its relative path.
        const QHash<QChar, std::pair<QString, QByteArray>> paths{
            {u'T', {QStringLiteral("invoices/X1"), "GET"}},
            {u'E', {QStringLiteral("settings"), "GET"}},
            {u'B', {QStringLiteral("device/drawer/open"), "GET"}},
            {u'N', {QStringLiteral("positions/1"), "GET"}},
            {u'R', {QStringLiteral("device"), "GET"}},
            {u'H', {QStringLiteral("device/token"), "GET"}},
            {u'U', {QStringLiteral("device/"), "GET"}}};
        const auto [path, method] = paths.value(letter);
        int httpStatus = 0;
        if (kind == u"json") {
            s.fault(path, method, 400, kJsonError);
            httpStatus = 400;
        } else if (kind == u"html") {
            s.fault(path, method, 502, kHtml);
            httpStatus = 502;
        } else if (kind == u"timeout") {
            s.fault(path, method, std::nullopt, std::nullopt, 2500); // beyond the scaled 1.2 s
            httpStatus = 408;
        } else {
            s.pointAtNothing();
            httpStatus = 500;
        }
        // What an error record must say for this kind; E knows no HTTP status.
        const auto checkRecord = [&](const ErrorResponse &e, bool withHttpStatus) {
            if (kind == u"json") {
                QCOMPARE(e.message, QStringLiteral("x"));
                QCOMPARE(e.statusCode, std::optional<qint64>(1500));
            } else if (kind == u"html") {
                QCOMPARE(e.message, QString::fromLatin1(kHtml));
                QCOMPARE(e.statusCode, withHttpStatus ? std::optional<qint64>(502) : std::nullopt);
            } else if (kind == u"timeout") {
                QCOMPARE(e.message, QStringLiteral("Timeout"));
                QCOMPARE(e.statusCode, std::optional<qint64>(408));
            } else {
                QVERIFY2(e.message.startsWith(QStringLiteral("Error: ")), qPrintable(e.message));
                QCOMPARE(e.statusCode, withHttpStatus ? std::optional<qint64>(500) : std::nullopt);
            }
        };

        LogCapture log;
        switch (letter.unicode()) {
        case u'T': {
            const auto r = outcome(mw::getTransaction(QStringLiteral("X1")));
            const auto error = r.errorAs<ErrorException>();
            QVERIFY(error);
            checkRecord(error->errorResponse(), true);
            QCOMPARE(QString::fromUtf8(error->what()), error->errorResponse().message);
            break;
        }
        case u'E': {
            const auto r = outcome(mw::getSettings());
            QVERIFY(!r.error); // E never throws, whatever the body
            QVERIFY(std::holds_alternative<ErrorResponse>(*r.value));
            checkRecord(std::get<ErrorResponse>(*r.value), false);
            break;
        }
        case u'B':
            QCOMPARE(valueOf(mw::getOpenDrawer()), false);
            break;
        case u'N':
            QVERIFY(!valueOf(mw::getPosition(1)));
            break;
        case u'R': {
            const auto r = outcome(mw::getDevice());
            const auto retry = r.errorAs<mw::RetrySignal>();
            QVERIFY(retry);
            QCOMPARE(QString::fromUtf8(retry->what()), QStringLiteral("Error, retry!"));
            QVERIFY(log.lines.last().startsWith(QStringLiteral("Status:") + mw::url(path) + u' '
                                                + QString::number(httpStatus) + u' '));
            break;
        }
        case u'H': {
            const auto r = outcome(mw::getDeviceToken());
            const auto error = r.errorAs<HttpException>();
            QVERIFY(error);
            QCOMPARE(error->response().status, httpStatus);
            QVERIFY(log.lines.last().startsWith(QStringLiteral("Status:") + mw::url(path)));
            break;
        }
        case u'U': {
            // The body whatever the status; a body that is no map becomes a printer status
            // that carries the reply.
            const Json status = valueOf(mw::getStatus());
            if (kind == u"json") {
                QCOMPARE(status, rec::parse(kJsonError));
            } else if (kind == u"timeout") {
                QCOMPARE(rec::text(status, "message"), QStringLiteral("Timeout"));
            } else {
                const Json &printer = status.at("printerStatus");
                QCOMPARE(printer.at("status").get<int>(), httpStatus);
                QVERIFY(rec::text(printer, "description")
                            .startsWith(kind == u"html" ? QString::fromLatin1(kHtml)
                                                        : QStringLiteral("Error: ")));
            }
            break;
        }
        }
    }

    void successBodyThatIsNotTheRecordFails()
    {
        m_session->fault(QStringLiteral("positions/1"), "GET", std::nullopt, "[1,2]");
        QVERIFY(outcome(mw::getPosition(1)).errorAs<JsonReadError>());
    }

    void pathValuesAreOneSegmentAndQueryValuesArriveUnchanged()
    {
        StandinSession &s = *m_session;
        const QString number = QStringLiteral("A/B 1+č?#");
        outcome(mw::getTransaction(number, {.receiptLayout = QStringLiteral("A4&x=1")}));
        QCOMPARE(s.last().segments, (QStringList{QStringLiteral("invoices"), number}));
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("receiptLayout"), QUrl::FullyDecoded),
                 QStringLiteral("A4&x=1"));
        QVERIFY(!s.last().query.hasQueryItem(QStringLiteral("x")));

        // Plain values travel as they are.
        QCOMPARE(mw::pathSegment(QStringLiteral("AB12CD34-AB12CD34-7_x.y~z")),
                 QStringLiteral("AB12CD34-AB12CD34-7_x.y~z"));
        QCOMPARE(mw::queryValue(QStringLiteral("a+b&c@x.rs")), QStringLiteral("a%2Bb%26c%40x.rs"));
    }

    void propertiesQuery_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("query");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"invoice"} << QStringLiteral("?properties=invoice");
        QTest::newRow("two, no blanks")
            << QStringList{"price", "qty"} << QStringLiteral("?properties=price,qty");
    }
    void propertiesQuery()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, query);
        QCOMPARE(mw::propertiesQuery(items), query);
    }
};

QTEST_GUILESS_MAIN(TstPosMwConventions)
#include "tst_pos_mw_conventions.moc"
