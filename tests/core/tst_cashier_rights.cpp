// The rights editor's map: stored groups over the defaults, inherited rights, the two
// fiscal rules and the summary rights stored on confirm.
#include "core/rules/cashier_rights.h"

#include <QTest>

namespace {

// A non-administrator with these stored rights (JSON text; "absent" for none).
Cashier cashierWith(const QByteArray &stored)
{
    Cashier c;
    c.id = 7;
    c.isAdmin = false;
    // The word is checked before parsing because it is no JSON. accessRights then keeps its
    // initial state, which stands for a cashier with nothing stored, not for one with an empty
    // map.
    if (stored != "absent")
        c.accessRights = rec::parse(stored);
    return c;
}

// Reads one right strictly: a right that is missing or holds no boolean counts as false, so false
// alone does not prove that the right is in the map. A missing group is different, since at()
// throws and fails the test.
bool valueOf(const AccessRights &rights, const char *group, const char *right)
{
    const Json &map = rights.at(group);
    const auto it = map.find(right);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

// Each slot builds its own rights map, so the tests share no state and can run alone or in any
// order. A slot with a _data twin runs once for each row of that twin.
class TstCashierRights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the stored map, a (group, right) and what the editor opens with.
    void theEditorOpensWithTheMergedRights_data()
    {
        // The column names and types must match the QFETCH lines of the test. A bare literal
        // streamed into a row becomes a QString, so the stored maps need the explicit QByteArray.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("opened");

        QTest::newRow("nothing stored: a default right") << QByteArray("absent") << "invoice" << "discount" << true;
        QTest::newRow("nothing stored: settings are off") << QByteArray("absent") << "settings" << "print" << false;
        QTest::newRow("nothing stored: an inherited right is off")
            << QByteArray("absent") << "reports" << "sentEmails" << false;
        QTest::newRow("stored group replaces the default group")
            << QByteArray(R"({"settings":{"print":true}})") << "settings" << "print" << true;
        // The merge works right by right: changePrice is not in the stored group and still opens
        // ticked. Normal and Sale are stored as true so that neither fiscal rule interferes.
        QTest::newRow("a right the stored group lacks takes its default")
            << QByteArray(R"({"invoice":{"Normal":true,"Sale":true}})") << "invoice" << "changePrice" << true;
        // Same right as in the first row, where the default is true. Only a missing key falls back
        // to the default, an explicit false does not.
        QTest::newRow("a stored false stays false")
            << QByteArray(R"({"invoice":{"Normal":true,"Sale":true,"discount":false}})") << "invoice"
            << "discount" << false;
        // The two stored overviews differ on purpose: the false result shows that the right
        // follows eInvoiceOverview and not invoiceOverview.
        QTest::newRow("e-despatch follows a false e-invoice overview")
            << QByteArray(R"({"transactions":{"invoiceOverview":true,"eInvoiceOverview":false}})")
            << "transactions" << "eDespatchOverview" << false;
        QTest::newRow("e-despatch follows a true e-invoice overview")
            << QByteArray(R"({"transactions":{"eInvoiceOverview":true}})") << "transactions"
            << "eDespatchOverview" << true;
        // Inheritance only fills a gap. Here the source right is true, yet the stored false of the
        // inheriting right wins.
        QTest::newRow("a stored inherited right is kept")
            << QByteArray(R"({"transactions":{"eInvoiceOverview":true,"eDespatchOverview":false}})")
            << "transactions" << "eDespatchOverview" << false;
        QTest::newRow("open advances follow the advance report")
            << QByteArray(R"({"reports":{"advanceReceiptsReport":false}})") << "reports"
            << "advanceReceiptsReportOpen" << false;
        QTest::newRow("closed advances follow the advance report")
            << QByteArray(R"({"reports":{"advanceReceiptsReport":true}})") << "reports"
            << "advanceReceiptsReportClosed" << true;
        QTest::newRow("stock rows follow the stock report")
            << QByteArray(R"({"reports":{"inventoryReport":true}})") << "reports" << "inventoryReportWithQty" << true;
        QTest::newRow("sent e-mails follow the journal report")
            << QByteArray(R"({"reports":{"transactions":false}})") << "reports" << "sentEmails" << false;
        QTest::newRow("no reports group: a plain report right has its default")
            << QByteArray(R"({"invoice":{"Normal":true,"Sale":true}})") << "reports" << "dailyReport" << true;
        // Without a stored group there is nothing to inherit from, so the right opens off, while
        // the plain right in the row above takes its default of true.
        QTest::newRow("no reports group: inherited rights open unticked")
            << QByteArray(R"({"invoice":{"Normal":true,"Sale":true}})") << "reports" << "inventoryReportAll" << false;
        // All five invoice types must be stored as false for this rule to act, because a type left
        // out would take its default first.
        QTest::newRow("no invoice type stored: Normal")
            << QByteArray(R"({"invoice":{"Normal":false,"Proforma":false,"Copy":false,"Training":false,)"
                          R"("Advance":false,"Sale":true}})")
            << "invoice" << "Normal" << true;
        // Copy, Training and Advance are left out here, so their defaults are merged in before the
        // rule looks for an allowed type. Normal therefore keeps its stored false.
        QTest::newRow("invoice types it lacks take their defaults")
            << QByteArray(R"({"invoice":{"Normal":false,"Proforma":false,"Sale":true}})") << "invoice" << "Normal"
            << false;
        QTest::newRow("an allowed invoice type: Normal stays off")
            << QByteArray(R"({"invoice":{"Normal":false,"Training":true,"Sale":true}})") << "invoice" << "Normal"
            << false;
        // The transaction types have their own rule: with Sale and Refund both off, Sale is
        // switched on, whatever the invoice types hold.
        QTest::newRow("no transaction type stored: Sale")
            << QByteArray(R"({"invoice":{"Normal":true,"Sale":false,"Refund":false}})") << "invoice" << "Sale"
            << true;
        QTest::newRow("a value that is no truth value is off")
            << QByteArray(R"({"settings":{"print":"yes"}})") << "settings" << "print" << false;
    }
    void theEditorOpensWithTheMergedRights()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, group);
        QFETCH(QString, right);
        QFETCH(bool, opened);
        const AccessRights rights = cashier_rights::initRights(cashierWith(stored));
        // Two flags are needed because an unticked row and a right without a row would both leave
        // shown at false. Without listed, a misspelled right would pass wherever false is
        // expected.
        bool shown = false;
        bool listed = false;
        for (const cashier_rights::Row &row : cashier_rights::rows(rights, group)) {
            if (row.right == right) {
                shown = row.checked;
                listed = true;
            }
        }
        QVERIFY(listed);
        QCOMPARE(shown, opened);
    }

    void defaultsComeFirstAndExtraStoredRightsAfter()
    {
        // The stored group names custom before infoView, the reverse of the expected order, so the
        // check below fails if the merge keeps the stored order.
        const AccessRights rights = cashier_rights::initRights(
            cashierWith(R"({"info":{"custom":true,"infoView":false},"extra":{"x":true}})"));
        QStringList keys;
        for (auto it = rights.at("info").begin(); it != rights.at("info").end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // The parentheses keep the commas of the list from being read as further macro arguments.
        QCOMPARE(keys, (QStringList{"infoView", "custom"}));
        // The defaults decide the place of infoView, the stored map its value.
        QVERIFY(!valueOf(rights, "info", "infoView"));
        QVERIFY(valueOf(rights, "extra", "x")); // a group the defaults lack is kept
    }

    void untickingTheLastTypeTicksNormalOrSaleAgain_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("ticked");
        QTest::newRow("the only invoice type") << "Proforma" << "Normal";
        QTest::newRow("Normal itself") << "Normal" << "Normal";
        QTest::newRow("the only transaction type") << "Refund" << "Sale";
    }
    void untickingTheLastTypeTicksNormalOrSaleAgain()
    {
        QFETCH(QString, right);
        QFETCH(QString, ticked);
        // Exactly one invoice type (Proforma) and one transaction type (Refund) are on, so loading
        // changes nothing and the next untick removes the last of its kind.
        AccessRights rights = cashier_rights::initRights(cashierWith(
            R"({"invoice":{"Normal":false,"Proforma":true,"Copy":false,"Training":false,"Advance":false,)"
            R"("Sale":false,"Refund":true}})"));
        // Normal is ticked before Proforma is unticked, so one type stays allowed throughout and
        // the fallback is not triggered during the set-up. Normal is then the last type left.
        if (right == u"Normal") {
            cashier_rights::setRight(rights, "invoice", "Normal", true);
            cashier_rights::setRight(rights, "invoice", "Proforma", false);
        }
        // In the Normal row the fallback is the right being unticked, so the untick has no lasting
        // effect.
        cashier_rights::setRight(rights, "invoice", right, false);
        QVERIFY(valueOf(rights, "invoice", ticked.toLatin1().constData()));
    }

    void summaryRightsAreBothOfTheirParts_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("advance");
        // The advance column is the logical AND of the first two: a single part, whichever it is,
        // leaves the summary off.
        QTest::newRow("both") << true << true << true;
        QTest::newRow("open only") << true << false << false;
        QTest::newRow("closed only") << false << true << false;
        QTest::newRow("neither") << false << false << false;
    }
    void summaryRightsAreBothOfTheirParts()
    {
        QFETCH(bool, open);
        QFETCH(bool, closed);
        QFETCH(bool, advance);
        AccessRights rights = Cashier::getDefaultAccessRights();
        // The inventory pair is filled the other way round from the advance pair. As AND is
        // symmetric, one expected value serves both summaries, and the mixed rows try each part
        // alone in both reports.
        rights["reports"]["advanceReceiptsReportOpen"] = open;
        rights["reports"]["advanceReceiptsReportClosed"] = closed;
        rights["reports"]["inventoryReportAll"] = closed;
        rights["reports"]["inventoryReportWithQty"] = open;
        const AccessRights stored = cashier_rights::withSummaryRights(rights);
        QCOMPARE(valueOf(stored, "reports", "advanceReceiptsReport"), advance);
        QCOMPARE(valueOf(stored, "reports", "inventoryReport"), advance);
    }

    void resetThenConfirmStoresTheDefaultsWithBothSummaryRights()
    {
        const AccessRights stored = cashier_rights::withSummaryRights(Cashier::getDefaultAccessRights());
        AccessRights expected = Cashier::getDefaultAccessRights();
        // Both summaries are expected to be true because their parts are all on in the defaults.
        // Comparing the whole map also proves that no other right changes on confirm.
        expected["reports"]["advanceReceiptsReport"] = true;
        expected["reports"]["inventoryReport"] = true;
        QCOMPARE(stored, expected);
    }

    void hiddenRightsHaveNoRowAndKeepTheirValue()
    {
        // Both hidden settings are stored as true, so their survival can be told from a right that
        // was dropped, which valueOf would read as false.
        const AccessRights rights = cashier_rights::initRights(
            cashierWith(R"({"settings":{"salesman":true,"quantity":true},"invoice":{"Normal":true,"Sale":true}})"));
        QStringList shown;
        // Every group is scanned, so a hidden right cannot slip through by appearing under another
        // group.
        for (const QString &group : cashier_rights::groups())
            for (const cashier_rights::Row &row : cashier_rights::rows(rights, group))
                shown.append(row.right);
        for (const char *hidden : {"salesman", "quantity", "advanceReceiptsReport", "inventoryReport"})
            QVERIFY2(!shown.contains(QLatin1String(hidden)), hidden);
        // The map still carries what the rows leave out, so editing the visible rights does not
        // lose the hidden ones.
        QVERIFY(valueOf(rights, "settings", "salesman"));
        QVERIFY(valueOf(rights, "settings", "quantity"));
        // The "reports" right is shown as the cash register.
        const QList<cashier_rights::Row> reports = cashier_rights::rows(rights, "reports");
        // The position matters as well as the label: this row has to come first in its group.
        QCOMPARE(reports.first().labelKey, QStringLiteral("cashRegister"));
    }
};

QTEST_GUILESS_MAIN(TstCashierRights)
#include "tst_cashier_rights.moc"
