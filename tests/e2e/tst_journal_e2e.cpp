// The journal as a cashier opens it: signed in, menu 1 lists today's receipts of a journal
// filled over the last day, and the list stays at the three widths.
#include "e2e_program.h"
#include "support/test_standin.h"

#include "core/models/json_rules.h"

#include <QDateTime>
#include <QTest>

class TstJournalE2e : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestShopStandin> m_standin;
    std::unique_ptr<E2eProgram> m_program;

    // The receipts of the stand-in's journal signed today, local time.
    int todays() const
    {
        int count = 0;
        for (const Json &entry : m_standin->state().journal) {
            const QString at = QString::fromStdString(entry["invoiceResponse"]["sdcDateTime"].get<std::string>());
            // The day is compared in local time: at UTC+2, a receipt signed at 23:30 UTC counts
            // for the next day. A time that does not parse gives an invalid date and is not
            // counted.
            count += QDateTime::fromString(at, Qt::ISODateWithMs).toLocalTime().date() == QDate::currentDate() ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_standin = std::make_unique<TestShopStandin>();
        QVERIFY(m_standin->listen());
    }
    void cleanup()
    {
        m_program.reset();
        m_standin.reset();
    }

    void todaysReceiptsAreListedAtEveryWidth()
    {
        QCOMPARE(standinControl(*m_standin, QStringLiteral("__control/journal"),
                                Json{{"receipts", 12}, {"days", 1}})
                     .first,
                 200);
        QVERIFY(todays() > 0); // the newest is signed now
        // Counted, not fixed at 12: receipts spread over a day can fall partly on yesterday,
        // depending on the hour.
        const QString expected = QString::number(todays());
        m_program = std::make_unique<E2eProgram>();
        QVERIFY(m_program->start(*m_standin));
        QVERIFY2(m_program->signIn(QStringLiteral("1234")), m_program->log().right(2000).constData());
        QCOMPARE(m_program->command(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("wait railItem1 20000")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("click railItem1")), QStringLiteral("ok"));
        QCOMPARE(m_program->command(QStringLiteral("wait journalList 20000")), QStringLiteral("ok"));
        // Asked repeatedly, as the list can be visible before its rows are in.
        QCOMPARE(m_program->commandUntil(QStringLiteral("rows journalList"), expected), expected);
        for (const char *size : {"800 800", "400 800"}) {
            QCOMPARE(m_program->command(QStringLiteral("resize ") + QLatin1String(size)), QStringLiteral("ok"));
            QCOMPARE(m_program->commandUntil(QStringLiteral("rows journalList"), expected), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TstJournalE2e)
#include "tst_journal_e2e.moc"
