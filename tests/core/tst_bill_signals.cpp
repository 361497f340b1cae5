// The bill's line signals, as a table model will follow them: every change of the lines
// emits exactly the matching signals, with rows as they are after the change.
#include "core/models/invoice/invoice_result.h"
#include "core/services/data_service.h"
#include "core/services/preferences.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

Item lineNamed(const QString &name)
{
    Item item;
    item.name = name;
    item.quantity = 1;
    item.unitPrice = 10;
    item.labels = {QStringLiteral("Ђ")};
    item.totalAmount = 10;
    return item;
}

TransactionResponse journalEntryOf(const QStringList &names)
{
    TransactionResponse entry;
    entry.invoiceRequest = Invoice::newBill();
    for (const QString &name : names)
        entry.invoiceRequest.items.append(lineNamed(name));
    entry.invoiceRequest.payment = {Payment{10.0 * names.size(), PaymentType::Cash}};
    entry.invoiceResponse.invoiceNumber = QStringLiteral("AB12CD34-AB12CD34-1");
    return entry;
}

} // namespace

class TstBillSignals : public QObject
{
    Q_OBJECT

    MemoryPreferences m_prefs;
    DataService *ds = nullptr;
    QStringList m_log;

    QStringList names() const
    {
        QStringList out;
        for (const Item &line : ds->bill()->lines())
            out.append(line.name);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        ds->clearInvoice();
        m_log.clear();
        // Each entry names the line found at the row when the signal arrives, so a row that
        // is not yet (or no longer) right shows.
        CurrentBill *bill = ds->bill();
        connect(bill, &CurrentBill::lineInserted, this, [this, bill](int row) {
            m_log << QStringLiteral("inserted %1 %2").arg(row).arg(bill->lines().value(row).name);
        });
        connect(bill, &CurrentBill::lineChanged, this, [this, bill](int row) {
            m_log << QStringLiteral("changed %1 %2").arg(row).arg(bill->lines().value(row).name);
        });
        connect(bill, &CurrentBill::lineRemoved, this, [this, bill](int row) {
            QVERIFY(row <= bill->lines().size());
            m_log << QStringLiteral("removed %1").arg(row);
        });
        connect(bill, &CurrentBill::billReset, this, [this] { m_log << QStringLiteral("reset"); });
    }

    void lineSignals_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("options"); // "grouping", "reverse"
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("signals");
        QTest::addColumn<QStringList>("after");

        using L = QStringList;
        QTest::newRow("add to an empty bill") << L{} << "" << "add A" << L{"inserted 0 A"} << L{"A"};
        QTest::newRow("add at the end") << L{"A"} << "" << "add B" << L{"inserted 1 B"} << L{"A", "B"};
        QTest::newRow("reverse order adds at the top")
            << L{"A"} << "reverse" << "add B" << L{"inserted 0 B"} << L{"B", "A"};
        QTest::newRow("merge into an existing line")
            << L{"A", "B"} << "grouping" << "add B" << L{"changed 1 B"} << L{"A", "B"};
        QTest::newRow("equal line without grouping is a new line")
            << L{"A"} << "" << "add A" << L{"inserted 1 A"} << L{"A", "A"};
        QTest::newRow("merge in reverse order moves the line to the top")
            << L{"A", "B"} << "grouping,reverse" << "add B"
            << L{"changed 1 B", "removed 1", "inserted 0 B"} << L{"B", "A"};
        QTest::newRow("merge into the top line in reverse order")
            << L{"A", "B"} << "grouping,reverse" << "add A" << L{"changed 0 A"} << L{"A", "B"};
        QTest::newRow("refused add") << L{"A"} << "readOnly" << "add B" << L{} << L{"A"};
        QTest::newRow("remove a middle line")
            << L{"A", "B", "C"} << "" << "remove 1" << L{"removed 1"} << L{"A", "C"};
        QTest::newRow("remove out of range") << L{"A"} << "" << "remove 3" << L{} << L{"A"};
        QTest::newRow("removing the last line starts a new bill")
            << L{"A"} << "" << "remove 0" << L{"removed 0", "reset"} << L{};
        QTest::newRow("reset") << L{"A", "B"} << "" << "clear" << L{"reset"} << L{};
        QTest::newRow("refund of a journal entry")
            << L{"A"} << "" << "refund" << L{"reset"} << L{"X", "Y"};
        QTest::newRow("copy of a journal entry")
            << L{"A"} << "" << "copy" << L{"reset"} << L{"X", "Y"};
        QTest::newRow("whole-bill discount changes every line")
            << L{"A", "B"} << "" << "discount" << L{"changed 0 A", "changed 1 B"} << L{"A", "B"};
    }
    void lineSignals()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, options);
        QFETCH(QString, operation);

        if (options.contains(u"grouping"))
            m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
        ds->setReverseReceiptItems(options.contains(u"reverse"));
        for (const QString &name : before)
            ds->bill()->appendLine(lineNamed(name));
        ds->bill()->setReadOnly(options.contains(u"readOnly"));
        m_log.clear();

        const QString argument = operation.section(u' ', 1);
        if (operation.startsWith(u"add "))
            QCoro::waitFor(ds->addToInvoice(lineNamed(argument)));
        else if (operation.startsWith(u"remove "))
            ds->removeItemFromInvoice(argument.toInt());
        else if (operation == u"clear")
            ds->clearInvoice();
        else if (operation == u"refund")
            ds->refundInvoice(journalEntryOf({QStringLiteral("X"), QStringLiteral("Y")}));
        else if (operation == u"copy")
            ds->copyInvoice(journalEntryOf({QStringLiteral("X"), QStringLiteral("Y")}));
        else if (operation == u"discount")
            ds->calculateDiscount(10);
        else
            QFAIL("unknown operation");

        QTEST(m_log, "signals");
        QTEST(names(), "after");
    }
};

QTEST_GUILESS_MAIN(TstBillSignals)
#include "tst_bill_signals.moc"
