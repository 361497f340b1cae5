/*
 * Checks how nested JSON texts become dotted keys, and how the shared Localization object changes
 * locale and falls back. The flatten rows need no state, but the other tests work on one instance,
 * so the locale one test leaves behind is where the next begins. QTest runs the slots in
 * declaration order.
 */
#include "core/localization/localization.h"

#include <QSignalSpy>
#include <QTest>

class TstLocalization : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void flattenJoinsNestedKeysAndSkipsMarkers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // empty: key absent
        QTest::newRow("flat") << QByteArray(R"({"save":"Сачувај"})") << "save" << "Сачувај";
        QTest::newRow("nested") << QByteArray(R"({"menu":{"sales":{"title":"Продаја"}}})")
                                << "menu.sales.title" << "Продаја";
        QTest::newRow("marker skipped") << QByteArray(R"({"_kit":"x","a":"b"})") << "_kit" << "";
        QTest::newRow("non-text value skipped") << QByteArray(R"({"n":5})") << "n" << "";
        QTest::newRow("broken file gives nothing") << QByteArray("{oops") << "a" << "";
    }
    void flattenJoinsNestedKeysAndSkipsMarkers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto texts = Localization::flatten(json);
        // value() gives an empty string for a key that is not in the map, so an expected "" stands
        // for an absent key.
        QCOMPARE(texts.value(key), expected);
    }

    // First, while no text has been looked up: the choice made then is what shows.
    void localeChosenBeforeTheFirstTextIsShown()
    {
        auto *l = Localization::instance();
        QSignalSpy spy(l, &Localization::localeChanged);
        QVERIFY(l->setLocale("en-US"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(l10n::tr("login"), QStringLiteral("Log in"));
        // An unknown name returns false yet still switches to the fallback, so the text turns
        // Cyrillic and the signal count goes from 1 to 2.
        QVERIFY(!l->setLocale("xx-XX"));
        QCOMPARE(l10n::tr("login"), QStringLiteral("Пријава"));
        QCOMPARE(spy.count(), 2);
    }

    void missingKeyShowsTheKey()
    {
        QCOMPARE(l10n::tr("noSuchKey.anywhere"), QStringLiteral("noSuchKey.anywhere"));
    }

    void unknownLocaleFallsBackToSerbianCyrillic()
    {
        auto *l = Localization::instance();
        QVERIFY(l->setLocale("en-US"));
        QCOMPARE(l->localeKey(), QStringLiteral("en-US"));
        // The spy starts after the switch to en-US, so its count of 1 is the fallback alone.
        QSignalSpy spy(l, &Localization::localeChanged);
        QVERIFY(!l->setLocale("xx-XX"));
        QCOMPARE(l->localeKey(), Localization::kFallbackLocale);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TstLocalization)
#include "tst_localization.moc"
