// The date-time warning before a receipt: which alerts messages carry it.
#include "core/rules/date_time_alert.h"

#include <QTest>

// Feeds JSON messages to date_time_alert::isActive and checks when the DateTimeIncorrect alert
// counts as raised. The exact text has to be an element of data.criticals or data.warnings, and
// one of the two lists is enough. A part of the message with another shape counts as holding no
// alert, and it does not make the check fail.
class TstDateTimeAlert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isActive_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("active");
        QTest::newRow("among the criticals")
            << QByteArray(R"({"type":"AlertsUpdate","data":{"criticals":["SmartCardExpired","DateTimeIncorrect"],"warnings":[]}})")
            << true;
        QTest::newRow("among the warnings")
            << QByteArray(R"({"data":{"criticals":[],"warnings":["DateTimeIncorrect"]}})") << true;
        // The lists are judged apart: the text in criticals is passed over because it is no list,
        // and warnings alone makes the result true.
        QTest::newRow("criticals not a list, warnings still read")
            << QByteArray(R"({"data":{"criticals":"DateTimeIncorrect","warnings":["DateTimeIncorrect"]}})") << true;
        QTest::newRow("only in the informations")
            << QByteArray(R"({"data":{"criticals":[],"warnings":[],"informations":["DateTimeIncorrect"]}})") << false;
        QTest::newRow("other alerts") << QByteArray(R"({"data":{"criticals":["SmartCardExpired"],"warnings":["x"]}})")
                                      << false;
        QTest::newRow("no lists at all") << QByteArray(R"({"data":{"criticals":null,"warnings":{"a":"DateTimeIncorrect"}}})")
                                         << false;
        QTest::newRow("case matters") << QByteArray(R"({"data":{"warnings":["datetimeincorrect"]}})") << false;
        QTest::newRow("a part of a text is no match") << QByteArray(R"({"data":{"warnings":["DateTimeIncorrectSoon"]}})")
                                                      << false;
        QTest::newRow("data not a map") << QByteArray(R"({"data":["DateTimeIncorrect"]})") << false;
        QTest::newRow("no data") << QByteArray(R"({"criticals":["DateTimeIncorrect"]})") << false;
        QTest::newRow("not an object") << QByteArray(R"(["DateTimeIncorrect"])") << false;
        QTest::newRow("the starting message") << QByteArray(R"({})") << false;
    }
    // The rows hold raw JSON text, so a slip in one of them would already fail in Json::parse,
    // before the rule is reached.
    void isActive()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, active);
        QCOMPARE(date_time_alert::isActive(Json::parse(message.toStdString())), active);
    }
};

QTEST_GUILESS_MAIN(TstDateTimeAlert)
#include "tst_date_time_alert.moc"
