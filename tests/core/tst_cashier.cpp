/*
 * Checks how a cashier is read from JSON, written back and asked for rights. The rights travel as
 * a JSON text inside the cashier's JSON, so reading decodes twice, and an error at either level
 * has to end in JsonReadError. A cashier read without rights gets a copy of the default table,
 * while one built in code has no map until it is given one. Stored rights are asked in three ways:
 * strictly, with a fallback to a parent right, and with a fallback to the default table inside the
 * invoice group. Administrators pass whatever is stored.
 */
#include "core/models/auth/cashier.h"
#include "support/test_support.h"
#include "core/models/auth/default_access_rights.h"

#include <QTest>

using testing_support::canonical;


// Qt Test runs the private slots in the order they are declared and calls the function with the
// same name and the ending _data first to get the rows.
class TestCashier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cashierWithoutExplicitRightsMaySellButNotConfigure();
    void readWriteRoundTrip_data();
    void readWriteRoundTrip();
    void readsWithoutRightsTakeTheDefaultTable_data();
    void readsWithoutRightsTakeTheDefaultTable();
    void badReadsFail_data();
    void badReadsFail();
    void hasRightsAnswers_data();
    void hasRightsAnswers();
    void inheritedRightFollowsParentOnlyWhenMissing_data();
    void inheritedRightFollowsParentOnlyWhenMissing();
    void invoiceRightFallsBackToDefaultOnlyInsideGroup_data();
    void invoiceRightFallsBackToDefaultOnlyInsideGroup();
    void defaultRightsCopyDoesNotChangeTable();
    void toStringShowsNulls();
};

// The JSON has no accessRights key at all, so what is asked here is the default table as a user
// without settings meets it.
void TestCashier::cashierWithoutExplicitRightsMaySellButNotConfigure()
{
    // A cashier created without a rights map gets the default table: the whole sale and
    // journal side, none of the settings.
    const Cashier c = cashierFromJson(R"({"id":9,"name":"Нови"})");
    // The name of the right is given as the message, so a failure inside the loop tells which one
    // it was.
    for (const char *right : {"Normal", "Sale", "Refund", "discount", "removeItems", "changePrice"})
        QVERIFY2(c.hasRights("invoice", QString::fromLatin1(right)), right);
    // Without a particular right the question is about the group: one true right in it is enough.
    QVERIFY(c.hasRights("transactions"));
    QVERIFY(c.hasRights("reports"));
    for (const char *right : {"generalSettings", "articles", "salesman", "backup"})
        QVERIFY2(!c.hasRights("settings", QString::fromLatin1(right)), right);
    // This also covers the settings not listed above, since one true right in the group would make
    // the answer true.
    QVERIFY(!c.hasRights("settings"));
    // The text form keeps the table's order, so a rights editor lists groups as they come.
    QVERIFY(rec::dump(*c.accessRights).starts_with(R"({"invoice":{"invoiceCreate":true,)"));
}

void TestCashier::readWriteRoundTrip_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");

    // The keys come in a different order and are expected in the fixed one: id, pin, name,
    // isAdmin, accessRights. A group unknown to the program and a value that is no truth value
    // survive, so saving a cashier does not drop them.
    QTest::newRow("keys reordered, rights kept as decoded")
        << R"({"accessRights":"{\"info\":{\"infoView\":true},\"custom\":{\"x\":1}}","isAdmin":false,)"
           R"("name":"Ана","pin":"1234","id":3})"
        << R"({"id":3,"pin":"1234","name":"Ана","isAdmin":false,)"
           R"("accessRights":"{\"info\":{\"infoView\":true},\"custom\":{\"x\":1}}"})";
    // The inner text is decoded and written anew, which removes its blanks. Keys missing from the
    // input are written as null.
    QTest::newRow("rights text with blanks is written compactly")
        << R"({"id":1,"accessRights":"{ \"info\" : { \"infoView\" : true } }"})"
        << R"({"id":1,"pin":null,"name":null,"isAdmin":null,)"
           R"("accessRights":"{\"info\":{\"infoView\":true}}"})";
    // An empty map is a stored answer and stays empty; the default table steps in only when there
    // is no map.
    QTest::newRow("empty rights object")
        << R"({"accessRights":"{}"})"
        << R"({"id":null,"pin":null,"name":null,"isAdmin":null,"accessRights":"{}"})";
}

// Sends the text through a full read and write, so the rows cover both directions at once.
void TestCashier::readWriteRoundTrip()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const QString written = testing_support::roundTrip(
        [](const QByteArray &text) { return rec::dumpText(cashierFromJson(text).toJson()); }, json);
    QCOMPARE(written, canonical(expected));
}

// Three ways of having no rights. The text null is the one an empty cashier writes itself, so it
// must be readable again.
void TestCashier::readsWithoutRightsTakeTheDefaultTable_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("absent") << R"({"id":1})";
    QTest::newRow("JSON null") << R"({"id":1,"accessRights":null})";
    QTest::newRow("the text null") << R"({"id":1,"accessRights":"null"})";
}

void TestCashier::readsWithoutRightsTakeTheDefaultTable()
{
    QFETCH(QString, json);
    const Cashier c = cashierFromJson(json.toUtf8());
    // Has to come before the comparison: a failed check leaves the function, so the missing value
    // is not dereferenced.
    QVERIFY(c.accessRights.has_value());
    QCOMPARE(*c.accessRights, defaultAccessRights());
    QVERIFY(c.hasRights("invoice", QStringLiteral("Refund")));
    QVERIFY(!c.hasRights("settings"));
}

// Wrong types are refused rather than converted. A guess would be worse than an error here,
// because these values decide what a cashier may do.
void TestCashier::badReadsFail_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("rights as an object, not a text")
        << R"({"accessRights":{"info":{"infoView":true}}})";
    QTest::newRow("rights text that is no JSON") << R"({"accessRights":"{info"})";
    // Valid JSON is not enough: the decoded text has to be a map, so an array fails, and so does
    // the truth value in the next row.
    QTest::newRow("rights text holding an array") << R"({"accessRights":"[1]"})";
    QTest::newRow("rights text holding a truth value") << R"({"accessRights":"true"})";
    QTest::newRow("id as text") << R"({"id":"1"})";
    // Must not be cut down to 1, which would turn it into the id of a different cashier.
    QTest::newRow("id with fraction") << R"({"id":1.5})";
    QTest::newRow("admin flag as 1") << R"({"isAdmin":1})";
    QTest::newRow("pin as number") << R"({"pin":1234})";
    QTest::newRow("not an object") << R"(["a"])";
    // The number is 2^64 - 1. The largest signed 64-bit value is 9223372036854775807, so a plain
    // conversion would turn this id into -1.
    QTest::newRow("id beyond the signed range") << R"({"id":18446744073709551615})";
    // Decoded rights nested this deep would overflow the stack when copied.
    QTest::newRow("rights text nested 60,000 levels")
        << R"({"accessRights":"{\"a\":)" + QString(60000, u'[') + QString(60000, u']')
               + R"(,\"b\":1}"})";
}

// Passes only for JsonReadError: another exception type coming through, such as one from the JSON
// parser itself, fails the row.
void TestCashier::badReadsFail()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, cashierFromJson(json.toUtf8()));
}

// Fixes the strict question: administrators first, then only what is stored, and only a real true
// counts.
void TestCashier::hasRightsAnswers_data()
{
    QTest::addColumn<QString>("rights"); // JSON of the map; empty = no map
    QTest::addColumn<bool>("isAdmin");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("right"); // empty = no particular right
    QTest::addColumn<bool>("expected");

    // The administrator flag is enough by itself; no map is needed, and the row with a stored
    // false shows that the map cannot take a right away either.
    QTest::newRow("admin without map, whole group") << "" << true << "settings" << "" << true;
    QTest::newRow("admin without map, one right")
        << "" << true << "settings" << "backup" << true;
    QTest::newRow("admin with false right")
        << R"({"settings":{"backup":false}})" << true << "settings" << "backup" << true;
    QTest::newRow("no map") << "" << false << "info" << "" << false;
    QTest::newRow("group missing, whole group")
        << R"({"info":{"infoView":true}})" << false << "settings" << "" << false;
    QTest::newRow("group missing, one right")
        << R"({"info":{"infoView":true}})" << false << "settings" << "backup" << false;
    // A group that is null or no map at all is treated like a missing one: the answer is false and
    // nothing throws.
    QTest::newRow("group null") << R"({"settings":null})" << false << "settings" << "" << false;
    QTest::newRow("group not a map") << R"({"settings":true})" << false << "settings" << ""
                                     << false;
    QTest::newRow("right true") << R"({"info":{"infoView":true}})" << false << "info"
                                << "infoView" << true;
    QTest::newRow("right false") << R"({"info":{"infoView":false}})" << false << "info"
                                 << "infoView" << false;
    // Refund is true in the default table, but hasRights() does not look there once a map is
    // stored. The fallback belongs to hasRightsOrDefault().
    QTest::newRow("right absent, even with default true")
        << R"({"invoice":{"Sale":true}})" << false << "invoice" << "Refund" << false;
    QTest::newRow("right null") << R"({"info":{"infoView":null}})" << false << "info"
                                << "infoView" << false;
    // The number 1 and the text "true" are not converted, so a map with wrongly typed values gives
    // fewer rights and not more.
    QTest::newRow("right as 1 counts false")
        << R"({"info":{"infoView":1}})" << false << "info" << "infoView" << false;
    QTest::newRow("right as text true counts false")
        << R"({"info":{"infoView":"true"}})" << false << "info" << "infoView" << false;
    QTest::newRow("whole group, one true among false")
        << R"({"reports":{"a":false,"b":true}})" << false << "reports" << "" << true;
    QTest::newRow("whole group, none true")
        << R"({"reports":{"a":false,"b":false}})" << false << "reports" << "" << false;
    QTest::newRow("whole group, empty") << R"({"reports":{}})" << false << "reports" << ""
                                        << false;
    QTest::newRow("whole group, first true before a non truth value")
        << R"({"reports":{"a":true,"b":"x"}})" << false << "reports" << "" << true;
    // A value of another type is passed over and the search goes on, so the order of the rights in
    // a group does not change the answer.
    QTest::newRow("whole group, non truth value before a true")
        << R"({"reports":{"a":"x","b":true}})" << false << "reports" << "" << true;
    QTest::newRow("whole group, only non truth values")
        << R"({"reports":{"a":"x","b":1}})" << false << "reports" << "" << false;
}

void TestCashier::hasRightsAnswers()
{
    QFETCH(QString, rights);
    QFETCH(bool, isAdmin);
    QFETCH(QString, group);
    QFETCH(QString, right);
    QFETCH(bool, expected);

    Cashier c;
    c.isAdmin = isAdmin;
    // An empty text leaves the cashier without a map, which is a different case from the map {}.
    if (!rights.isEmpty())
        c.accessRights = rec::parse(rights.toUtf8());
    // An empty text in the row means no particular right, so the question goes to the whole group.
    const std::optional<QString> r = right.isEmpty() ? std::nullopt : std::optional(right);
    QCOMPARE(c.hasRights(group, r), expected);
}

// Some rights follow a parent right in the same group as long as they are not stored themselves.
// The last column is false in every row, so each true in the column before it comes from the
// parent.
void TestCashier::inheritedRightFollowsParentOnlyWhenMissing_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("inherited");
    QTest::addColumn<bool>("own");

    QTest::newRow("sent e-mails follow transactions")
        << R"({"reports":{"transactions":true}})" << "reports" << "sentEmails" << true << false;
    QTest::newRow("sent e-mails stored false wins")
        << R"({"reports":{"transactions":true,"sentEmails":false}})" << "reports"
        << "sentEmails" << false << false;
    // Null counts as stored: the parent is not asked, and null by itself is not true.
    QTest::newRow("sent e-mails stored null is present")
        << R"({"reports":{"transactions":true,"sentEmails":null}})" << "reports"
        << "sentEmails" << false << false;
    // The parent's answer is taken over as it is, so a false parent gives false.
    QTest::newRow("despatch follows e-invoice false")
        << R"({"transactions":{"eInvoiceOverview":false}})" << "transactions"
        << "eDespatchOverview" << false << false;
    QTest::newRow("despatch follows e-invoice true")
        << R"({"transactions":{"eInvoiceOverview":true}})" << "transactions"
        << "eDespatchOverview" << true << false;
    QTest::newRow("open advances follow advances")
        << R"({"reports":{"advanceReceiptsReport":true}})" << "reports"
        << "advanceReceiptsReportOpen" << true << false;
    QTest::newRow("closed advances follow advances")
        << R"({"reports":{"advanceReceiptsReport":true}})" << "reports"
        << "advanceReceiptsReportClosed" << true << false;
    QTest::newRow("inventory with quantities follows inventory")
        << R"({"reports":{"inventoryReport":true}})" << "reports" << "inventoryReportWithQty"
        << true << false;
    QTest::newRow("inventory all follows inventory")
        << R"({"reports":{"inventoryReport":true}})" << "reports" << "inventoryReportAll"
        << true << false;
    // Without the group there is no parent to ask, and the default table is not used in its place.
    QTest::newRow("group missing: no inheritance")
        << R"({"info":{"infoView":true}})" << "reports" << "sentEmails" << false << false;
    // dailyReport has no parent, so the true right standing next to it in the group does not help.
    QTest::newRow("right outside the table is its own")
        << R"({"reports":{"reports":true}})" << "reports" << "dailyReport" << false << false;
    // inventoryReportAll asks inventoryReport, finds false and stops there; the true value of
    // reports is not reached.
    QTest::newRow("one level only: parent of parent not followed")
        << R"({"reports":{"inventoryReport":false,"reports":true}})" << "reports"
        << "inventoryReportAll" << false << false;
    // sentEmails follows transactions inside reports. The same two names in another group are not
    // a pair.
    QTest::newRow("table pair in another group is not inherited")
        << R"({"transactions":{"transactions":true}})" << "transactions" << "sentEmails"
        << false << false;
}

// The map is set directly and not through reading, so no default table can get in. The strict
// answer is compared next to the inherited one to show where they part.
void TestCashier::inheritedRightFollowsParentOnlyWhenMissing()
{
    QFETCH(QString, rights);
    QFETCH(QString, group);
    QFETCH(QString, right);
    QFETCH(bool, inherited);
    QFETCH(bool, own);

    Cashier c;
    c.isAdmin = false;
    c.accessRights = rec::parse(rights.toUtf8());
    QCOMPARE(c.hasRightsInherited(group, right), inherited);
    QCOMPARE(c.hasRights(group, right), own);
}

// The default table fills gaps inside a stored invoice group and nothing else, so a map saved
// before a right existed still gives a sensible answer for it.
void TestCashier::invoiceRightFallsBackToDefaultOnlyInsideGroup_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("isAdmin");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("expected");

    // The group stores only Sale, so removeItems comes from the default table, where it is true.
    QTest::newRow("missing in group takes default")
        << R"({"invoice":{"Sale":true}})" << false << "removeItems" << true;
    QTest::newRow("stored false wins")
        << R"({"invoice":{"removeItems":false}})" << false << "removeItems" << false;
    QTest::newRow("stored true") << R"({"invoice":{"changePrice":true}})" << false
                                 << "changePrice" << true;
    // With no invoice group stored there is no gap to fill, so the default true of removeItems is
    // not used.
    QTest::newRow("no invoice group at all")
        << R"({"info":{"infoView":true}})" << false << "removeItems" << false;
    // The group exists but the default table does not know the right either, and an unknown right
    // is refused.
    QTest::newRow("right not in default table")
        << R"({"invoice":{}})" << false << "unknownRight" << false;
    QTest::newRow("admin with right missing in group")
        << R"({"invoice":{}})" << true << "removeItems" << true;
    QTest::newRow("admin with stored false") << R"({"invoice":{"removeItems":false}})" << true
                                             << "removeItems" << true;
    // The text is stored, so the default table is not asked, and a text does not count as true.
    QTest::newRow("stored non truth value counts false")
        << R"({"invoice":{"removeItems":"yes"}})" << false << "removeItems" << false;
}

void TestCashier::invoiceRightFallsBackToDefaultOnlyInsideGroup()
{
    QFETCH(QString, rights);
    QFETCH(bool, isAdmin);
    QFETCH(QString, right);
    QFETCH(bool, expected);

    Cashier c;
    c.isAdmin = isAdmin;
    c.accessRights = rec::parse(rights.toUtf8());
    QCOMPARE(c.hasRightsOrDefault(right), expected);
}

// The default table is shared by the whole program, so a change made through one cashier or one
// editor would give every later cashier other rights.
void TestCashier::defaultRightsCopyDoesNotChangeTable()
{
    AccessRights copy = Cashier::getDefaultAccessRights();
    QCOMPARE(copy, defaultAccessRights());
    // One value is changed and one group removed in the copy, so a table shared at the top or
    // further down would both be noticed.
    copy["settings"]["backup"] = true;
    copy.erase("info");
    QCOMPARE(defaultAccessRights()["settings"]["backup"], Json(false));
    QVERIFY(defaultAccessRights().contains("info"));

    // A cashier read without rights holds its own value: editing it leaves the table alone.
    Cashier c = cashierFromJson(R"({"accessRights":"null"})");
    (*c.accessRights)["invoice"]["Refund"] = false;
    // Refund was just switched off for the cashier above; the table must still allow it.
    QCOMPARE(defaultAccessRights()["invoice"]["Refund"], Json(true));
}

// The text form shows id, name and administrator flag; the pin and the rights do not appear in it.
// Unset values read null, not an empty place.
void TestCashier::toStringShowsNulls()
{
    QCOMPARE(Cashier().toString(), QStringLiteral("Cashier {id: null, name: null, admin null}"));
    Cashier c;
    c.id = 7;
    c.name = QStringLiteral("Марко");
    c.isAdmin = true;
    QCOMPARE(c.toString(), QStringLiteral("Cashier {id: 7, name: Марко, admin true}"));
    // A cashier built empty writes every key as null; its rights as the text null.
    QCOMPARE(rec::dumpText(Cashier().toJson()),
             canonical(R"({"id":null,"pin":null,"name":null,"isAdmin":null,"accessRights":"null"})"));
}

// Runs without a GUI application, so no display is needed. The class is declared in a source file,
// which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestCashier)
#include "tst_cashier.moc"
