// The bill's line signals, as a table model will follow them: every change of the lines
// emits exactly the matching signals, with rows as they are after the change.
#include "core/models/invoice/invoice_result.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace {

// Every line is one piece at 10, so quantity times price matches the total of 10. Two calls with
// the same name give equal lines, which the merging rows rely on; a different name makes a
// different line.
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

// Builds the entry that refund and copy start from: a new bill with one line per name, paid in
// full.
TransactionResponse journalEntryOf(const QStringList &names)
{
    TransactionResponse entry;
    entry.invoiceRequest = Invoice::newBill();
    for (const QString &name : names)
        entry.invoiceRequest.items.append(lineNamed(name));
    // Each line totals 10, so the payment covers the bill exactly: X and Y give 10.0 * 2 = 20.
    entry.invoiceRequest.payment = {Payment{10.0 * names.size(), PaymentType::Cash}};
    entry.invoiceResponse.invoiceNumber = QStringLiteral("AB12CD34-AB12CD34-1");
    return entry;
}

// How the bill is kept while a row's operation runs.
enum class BillOption { Grouping = 1, Reverse = 2, ReadOnly = 4 };
// The options are separate bits, so a row can join them: Grouping and Reverse together are 1 | 2 =
// 3, and testFlag() still finds each.
Q_DECLARE_FLAGS(BillOptions, BillOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(BillOptions)

using Operation = std::function<void(DataService *)>;

// Returns the operation instead of running it, since the data rows are built before the test body
// has a bill. Only the pointer is captured, so the name has to outlive the row, as a string
// literal does.
Operation addLine(const char *name)
{
    // addToInvoice() is a coroutine. Waiting here means its signals are in the log before
    // lineSignals() compares it.
    return [name](DataService *ds) { QCoro::waitFor(ds->addToInvoice(lineNamed(QString::fromUtf8(name)))); };
}
// The row is passed on as given, so a row past the end reaches the service too: 3 on a bill of one
// line must change nothing.
Operation removeLine(int row)
{
    return [row](DataService *ds) { ds->removeItemFromInvoice(row); };
}
// Plain functions have to be wrapped as Operation(clear) in the rows, because QTest checks the
// type of each value against its column.
void clear(DataService *ds) { ds->clearInvoice(); }
void refund(DataService *ds) { ds->refundInvoice(journalEntryOf({QStringLiteral("X"), QStringLiteral("Y")})); }
void copy(DataService *ds) { ds->copyInvoice(journalEntryOf({QStringLiteral("X"), QStringLiteral("Y")})); }
void discount(DataService *ds) { ds->calculateDiscount(10); }

} // namespace

// QTest keeps column values as meta types, so types of our own must be declared, and at global
// scope, outside the namespace above.
Q_DECLARE_METATYPE(BillOptions)
Q_DECLARE_METATYPE(Operation)

class TstBillSignals : public QObject
{
    Q_OBJECT

    MemoryPreferences m_prefs;
    // Not owned here: install() takes the service over, and init() sets this pointer anew before
    // each row.
    DataService *ds = nullptr;
    // One log for all four signals, so that their order among each other is checked as well; a spy
    // per signal could not show it.
    QStringList m_log;

    QStringList names() const
    {
        QStringList out;
        for (const Item &line : ds->bill()->lines())
            out.append(line.name);
        return out;
    }

private Q_SLOTS:
    // Runs before each data row. The preferences object lives as long as the test object, so it is
    // emptied first; otherwise grouping switched on by one row would make a later row merge its
    // lines.
    void init()
    {
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        // Comes before the connections below, so nothing this call emits is logged.
        ds->clearInvoice();
        m_log.clear();
        // Each entry names the line found at the row when the signal arrives, so a row that
        // is not yet (or no longer) right shows.
        CurrentBill *bill = ds->bill();
        // value() gives a default line for a row out of range, so a wrong row shows up as a
        // missing name in the log instead of a failed access.
        connect(bill, &CurrentBill::lineInserted, this, [this, bill](int row) {
            m_log << QStringLiteral("inserted %1 %2").arg(row).arg(bill->lines().value(row).name);
        });
        connect(bill, &CurrentBill::lineChanged, this, [this, bill](int row) {
            m_log << QStringLiteral("changed %1 %2").arg(row).arg(bill->lines().value(row).name);
        });
        connect(bill, &CurrentBill::lineRemoved, this, [this, bill](int row) {
            // The line is already gone here, so the row may equal the new size: removing row 1 of
            // two lines leaves size 1, and 1 <= 1 holds.
            QVERIFY(row <= bill->lines().size());
            m_log << QStringLiteral("removed %1").arg(row);
        });
        connect(bill, &CurrentBill::billReset, this, [this] { m_log << QStringLiteral("reset"); });
    }

    void lineSignals_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<BillOptions>("options");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("signals");
        QTest::addColumn<QStringList>("after");
        // How often the whole state says it changed: once per operation that changed the
        // bill (each notice lays out and repaints the bill's panel), none for a refused one;
        // refund and copy say nothing but billReset().
        QTest::addColumn<int>("notices");

        using L = QStringList;
        QTest::newRow("add to an empty bill") << L{} << BillOptions() << addLine("A") << L{"inserted 0 A"} << L{"A"} << 1;
        QTest::newRow("add at the end") << L{"A"} << BillOptions() << addLine("B") << L{"inserted 1 B"} << L{"A", "B"} << 1;
        QTest::newRow("reverse order adds at the top")
            << L{"A"} << BillOptions(BillOption::Reverse) << addLine("B") << L{"inserted 0 B"} << L{"B", "A"} << 1;
        QTest::newRow("merge into an existing line")
            << L{"A", "B"} << BillOptions(BillOption::Grouping) << addLine("B") << L{"changed 1 B"} << L{"A", "B"} << 1;
        QTest::newRow("equal line without grouping is a new line")
            << L{"A"} << BillOptions() << addLine("A") << L{"inserted 1 A"} << L{"A", "A"} << 1;
        // The line is merged where it stands (changed 1), then taken out and put in at the top. A
        // model following the signals one by one ends with B, A.
        QTest::newRow("merge in reverse order moves the line to the top")
            << L{"A", "B"} << (BillOption::Grouping | BillOption::Reverse) << addLine("B")
            << L{"changed 1 B", "removed 1", "inserted 0 B"} << L{"B", "A"} << 1;
        // A is already at row 0, so the merge needs no move and a single change signal is enough.
        QTest::newRow("merge into the top line in reverse order")
            << L{"A", "B"} << (BillOption::Grouping | BillOption::Reverse) << addLine("A") << L{"changed 0 A"} << L{"A", "B"} << 1;
        QTest::newRow("refused add") << L{"A"} << BillOptions(BillOption::ReadOnly) << addLine("B") << L{} << L{"A"} << 0;
        QTest::newRow("remove a middle line")
            << L{"A", "B", "C"} << BillOptions() << removeLine(1) << L{"removed 1"} << L{"A", "C"} << 1;
        QTest::newRow("remove out of range") << L{"A"} << BillOptions() << removeLine(3) << L{} << L{"A"} << 0;
        // Two signals but one notice: the line goes first, then the emptied bill resets.
        QTest::newRow("removing the last line starts a new bill")
            << L{"A"} << BillOptions() << removeLine(0) << L{"removed 0", "reset"} << L{} << 1;
        QTest::newRow("reset") << L{"A", "B"} << BillOptions() << Operation(clear) << L{"reset"} << L{} << 1;
        QTest::newRow("refund of a journal entry")
            << L{"A"} << BillOptions() << Operation(refund) << L{"reset"} << L{"X", "Y"} << 0;
        QTest::newRow("copy of a journal entry")
            << L{"A"} << BillOptions() << Operation(copy) << L{"reset"} << L{"X", "Y"} << 0;
        QTest::newRow("whole-bill discount changes every line")
            << L{"A", "B"} << BillOptions() << Operation(discount) << L{"changed 0 A", "changed 1 B"} << L{"A", "B"} << 1;
    }
    // Brings the bill into the row's starting state, forgets what that emitted, runs the operation
    // and compares log, lines and notices.
    void lineSignals()
    {
        QFETCH(QStringList, before);
        QFETCH(BillOptions, options);
        QFETCH(Operation, operation);

        if (options.testFlag(BillOption::Grouping))
            m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
        ds->setReverseReceiptItems(options.testFlag(BillOption::Reverse));
        // Goes straight to the bill and not through addToInvoice(), so the starting lines stand in
        // the order the row lists them, whatever its options are.
        for (const QString &name : before)
            ds->bill()->appendLine(lineNamed(name));
        // Set once the starting lines are in, so that it bears on the operation alone.
        ds->bill()->setReadOnly(options.testFlag(BillOption::ReadOnly));
        // Drops the entries from appending the starting lines. The spy is created after them for
        // the same reason, so its count starts at the operation.
        m_log.clear();
        QSignalSpy notices(ds, &DataService::changed);

        operation(ds);

        QTEST(m_log, "signals");
        QTEST(names(), "after");
        QTEST(int(notices.count()), "notices");
    }
};

QTEST_GUILESS_MAIN(TstBillSignals)
#include "tst_bill_signals.moc"
