// The bill's lines model follows the bill row by row: the rows it announces, the texts it
// shows and the roles the bill table reads.
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "ui/models/bill_lines_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace {

using Step = std::function<void(DataService *)>;

// No total is set here. Lines sent through add() get theirs from the service, which is why the
// expected rows show 10,00 for one piece at 10; a test that calls setLines() and checks a total
// sets it itself.
Item line(const QString &name, double unitPrice = 10, QStringList labels = {QStringLiteral("Ђ")})
{
    Item item = Item::blank();
    item.name = name;
    item.quantity = 1;
    item.unitPrice = unitPrice;
    item.labels = std::move(labels);
    return item;
}

// addToInvoice() is a coroutine. waitFor() runs the event loop until it has finished, so the
// model's signals for this line are in the log when the helper returns.
void add(DataService *ds, const QString &name)
{
    QVERIFY(QCoro::waitFor(ds->addToInvoice(line(name))));
}

} // namespace

// Lets a Step travel through the columns of a data table, which hold their values as QVariant. It
// stands outside the unnamed namespace because the macro specialises a template of the global
// namespace.
Q_DECLARE_METATYPE(Step)

class TstBillLinesModel : public QObject
{
    Q_OBJECT

    MemoryPreferences m_prefs;
    DataService *ds = nullptr;
    std::unique_ptr<BillLinesModel> m_model;
    // Declared after the model it watches, so it is also destroyed first when the members go.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QStringList m_log;

    // Each row as the table shows it, columns joined by "|".
    QStringList shown() const
    {
        QStringList rows;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < m_model->columnCount(); ++column)
                cells << m_model->index(row, column).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }

    // Called once the starting bill is in place, so the log holds just the signals of the step
    // under test. A second call for the same model would log each signal twice. The connections
    // end with the model in cleanup().
    void record()
    {
        BillLinesModel *model = m_model.get();
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    m_log << QStringLiteral("inserted %1-%2").arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    m_log << QStringLiteral("removed %1-%2").arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex &from, const QModelIndex &to) {
                    // A changed line is announced whole.
                    QCOMPARE(from.column(), 0);
                    // A failed comparison returns from the lambda alone, so such a change is also
                    // absent from the log that the test compares afterwards.
                    QCOMPARE(to.column(), model->columnCount() - 1);
                    m_log << QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row());
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_log << QStringLiteral("reset"); });
    }

private Q_SLOTS:
    void init()
    {
        // The preferences are a member of the test object and outlive each test, so what an
        // earlier test stored is removed here.
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        // With grouping on, adding an article already on the bill raises its quantity instead of
        // adding a row. The merge cases depend on it.
        QVERIFY(pref::kGroupArticlesOnInvoice.set(m_prefs, true));
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        ds->clearInvoice();
        // The model is not given a service: it follows the installed one, which is in place and
        // holds an empty bill by now.
        m_model = std::make_unique<BillLinesModel>();
        // In Fatal mode a breach of the model rules, such as a wrong row announcement, aborts the
        // run at the spot instead of adding a failure to the report.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_log.clear();
    }
    void cleanup()
    {
        // The tester holds on to the model, so it goes first.
        m_tester.reset();
        m_model.reset();
    }

    // `before` prepares the bill unrecorded, and `change` is the step whose signals must match
    // `signalsSeen`. `rows` is what the table shows at the end.
    void followsTheLineSignalsRowByRow_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<Step>("before");
        QTest::addColumn<Step>("change");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::addColumn<QStringList>("rows");

        const Step coffeeAndTea = [](DataService *d) {
            add(d, QStringLiteral("Кафа"));
            add(d, QStringLiteral("Чај"));
        };
        // The cells are name with labels, unit price, discount, quantity and total. The discount
        // cell is empty when there is none, hence the two bars in a row.
        const QString coffee = QStringLiteral("Кафа (Ђ)|10,00||1,000|10,00");
        const QString coffeeTwice = QStringLiteral("Кафа (Ђ)|10,00||2,000|20,00");
        const QString tea = QStringLiteral("Чај (Ђ)|10,00||1,000|10,00");

        QTest::newRow("add")
            << false << Step([](DataService *d) { add(d, QStringLiteral("Кафа")); })
            << Step([](DataService *d) { add(d, QStringLiteral("Чај")); })
            << QStringList{"inserted 1-1"} << QStringList{coffee, tea};
        // The second coffee joins row 0: the quantity goes from 1,000 to 2,000 and the total from
        // 10,00 to 20,00, with no insertion.
        QTest::newRow("merge") << false << coffeeAndTea
                               << Step([](DataService *d) { add(d, QStringLiteral("Кафа")); })
                               << QStringList{"changed 0-0"} << QStringList{coffeeTwice, tea};
        QTest::newRow("remove") << false << coffeeAndTea
                                << Step([](DataService *d) { d->removeItemFromInvoice(0); })
                                << QStringList{"removed 0-0"} << QStringList{tea};
        // Taking the last line away empties the bill, and a reset follows the row removal. With a
        // line left, as in the case above, there is none.
        QTest::newRow("remove the last line of a sale")
            << false << Step([](DataService *d) { add(d, QStringLiteral("Кафа")); })
            << Step([](DataService *d) { d->removeItemFromInvoice(0); })
            << QStringList{"removed 0-0", "reset"} << QStringList{};
        QTest::newRow("reset") << false << coffeeAndTea
                               << Step([](DataService *d) { d->clearInvoice(); })
                               << QStringList{"reset"} << QStringList{};
        QTest::newRow("reverse-order add")
            << true << Step([](DataService *d) { add(d, QStringLiteral("Кафа")); })
            << Step([](DataService *d) { add(d, QStringLiteral("Чај")); })
            << QStringList{"inserted 0-0"} << QStringList{tea, coffee};
        // In reverse order tea went in above coffee, so coffee stands at row 1. The merge first
        // changes it there, then takes it out and puts it in again at row 0.
        QTest::newRow("reverse-order merge moves the line to the top")
            << true << coffeeAndTea << Step([](DataService *d) { add(d, QStringLiteral("Кафа")); })
            << QStringList{"changed 1-1", "removed 1-1", "inserted 0-0"}
            << QStringList{coffeeTwice, tea};
    }
    void followsTheLineSignalsRowByRow()
    {
        QFETCH(bool, reverse);
        QFETCH(Step, before);
        QFETCH(Step, change);
        // The order is set before the first line goes in, because it decides at which row each
        // line is inserted.
        ds->setReverseReceiptItems(reverse);
        before(ds);
        record();
        change(ds);
        QTEST(m_log, "signalsSeen");
        QTEST(shown(), "rows");
    }

    void rolesOfALine()
    {
        Item discounted = line(QStringLiteral("Сок /l"), 200, {QStringLiteral("Ђ"), QStringLiteral("Е")});
        discounted.discount = 12.5;
        discounted.totalAmount = 175;
        // setLines() takes the lines as they are, so the total was worked out by hand: 200 less
        // 12.5 percent is 175.
        ds->bill()->setLines({discounted});
        QCOMPARE(shown(), QStringList{QStringLiteral("Сок /l (Ђ,Е)|200,00|12,5%|1,000|175,00")});

        const QModelIndex name = m_model->index(0, BillLinesModel::NameColumn);
        // The alignment role can carry vertical flags too; the mask leaves the horizontal part to
        // compare.
        QCOMPARE(name.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
        for (int column = BillLinesModel::UnitPriceColumn; column < BillLinesModel::ColumnCount; ++column)
            QCOMPARE(m_model->index(0, column).data(Qt::TextAlignmentRole).toInt()
                         & Qt::AlignHorizontal_Mask,
                     int(Qt::AlignRight));
        QCOMPARE(name.data(BillLinesModel::UniqueIdRole).toString(), discounted.uniqueId());
        QCOMPARE(name.data(BillLinesModel::ItemRole).value<Item>().totalAmount, 175.0);
        QCOMPARE(name.data(BillLinesModel::MissingTaxCategoryRole).toBool(), false);

        // A changed total gives a new sweep key for the same line.
        const QString key = name.data(BillLinesModel::SweepKeyRole).toString();
        QVERIFY(key.startsWith(discounted.uniqueId()));
        discounted.totalAmount = 350;
        // The line is replaced in its place, so the index in `name` still points at it. Its unique
        // id stays, while the sweep key, which begins with that id, has to differ now that the
        // total went from 175 to 350.
        ds->bill()->setLine(0, discounted);
        QCOMPARE(name.data(BillLinesModel::UniqueIdRole).toString(), discounted.uniqueId());
        QVERIFY(name.data(BillLinesModel::SweepKeyRole).toString() != key);
    }

    void eInvoiceLinesShowTheirTaxCategory_data()
    {
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("missing");
        QTest::newRow("with a category") << std::optional<QString>(QStringLiteral("S10"))
                                         << QStringLiteral("Кафа (S10)") << false;
        // An optional that holds an empty string is not the same value as an empty optional, so
        // both are tried. Both show empty brackets and count as missing.
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringLiteral("Кафа ()")
                               << true;
        QTest::newRow("absent") << std::optional<QString>() << QStringLiteral("Кафа ()") << true;
    }
    void eInvoiceLinesShowTheirTaxCategory()
    {
        QFETCH(std::optional<QString>, category);
        Item item = line(QStringLiteral("Кафа"));
        item.taxCategory = category;
        // In this mode the brackets after the name hold the tax category in place of the tax
        // labels.
        ds->bill()->setEInvoiceMode(true);
        ds->bill()->setLines({item});
        const QModelIndex name = m_model->index(0, BillLinesModel::NameColumn);
        QTEST(name.data().toString(), "name");
        QTEST(name.data(BillLinesModel::MissingTaxCategoryRole).toBool(), "missing");
    }

    void turningTheEInvoiceModeRenamesEveryLine()
    {
        Item coffee = line(QStringLiteral("Кафа"));
        coffee.taxCategory = QStringLiteral("S10");
        Item tea = line(QStringLiteral("Чај"));
        tea.taxCategory = QStringLiteral("S20");
        ds->bill()->setLines({coffee, tea});
        record();
        ds->bill()->setEInvoiceMode(true);
        // One announcement covers both rows; a signal for each line would leave two entries in the
        // log.
        QCOMPARE(m_log, QStringList{QStringLiteral("changed 0-1")});
        QCOMPARE(m_model->index(1, BillLinesModel::NameColumn).data().toString(), QStringLiteral("Чај (S20)"));
        // Only a turn is announced.
        ds->bill()->setEInvoiceMode(true);
        QCOMPARE(m_log.size(), 1);
        ds->bill()->setEInvoiceMode(false);
        QCOMPARE(m_log.size(), 2);
    }

    void followsAFreshlyInstalledState()
    {
        DataService *old = ds;
        add(old, QStringLiteral("Кафа"));
        QCOMPARE(m_model->rowCount(), 1);
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);

        auto fresh = std::make_unique<DataService>(&m_prefs);
        // The new bill is filled before it is installed, so the model learns of its two lines from
        // the install alone and answers with a single reset.
        fresh->bill()->setLines({line(QStringLiteral("Чај")), line(QStringLiteral("Сок"))});
        ds = DataService::install(std::move(fresh));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(m_model->rowCount(), 2);

        // The replaced state's bill no longer reaches the model.
        record();
        // The replaced service is still used through `old`, so this step relies on it outliving
        // the install.
        add(old, QStringLiteral("Вода"));
        QVERIFY(m_log.isEmpty());
        add(ds, QStringLiteral("Вода"));
        // Tea and juice already hold rows 0 and 1 of the new bill.
        QCOMPARE(m_log, QStringList{QStringLiteral("inserted 2-2")});
    }
};

QTEST_MAIN(TstBillLinesModel)
#include "tst_bill_lines_model.moc"
