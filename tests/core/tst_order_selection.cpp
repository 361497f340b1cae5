// The ticks and printers of a hand-made work order: where each line starts, how the
// select-all row follows the lines and drives them, and which lists the request gets.
#include "core/prefs/preferences.h"
#include "core/rules/order_selection.h"

#include <QTest>

using order_selection::Selection;

namespace {

// One line per printer text: "KITCHEN", "BAR", or anything else for an article without one.
QList<Item> lines(const QStringList &printers)
{
    // The names count from 0 and the quantities from 1, so the second line is "Артикал 1" with
    // quantity 2. The list texts expected further down, such as "Артикал 1 2", follow from this.
    QList<Item> out;
    for (qsizetype i = 0; i < printers.size(); ++i) {
        Item item;
        item.name = QStringLiteral("Артикал %1").arg(i);
        item.quantity = double(i + 1);
        item.labels = {QStringLiteral("Ђ")};
        // Only "-" leaves the printer empty. Other text is stored unchanged, also "kitchen" in
        // small letters, so a row can hand the selection a printer text it doesn't know.
        if (printers[i] == u"-")
            item.workOrderPrinter = std::nullopt;
        else
            item.workOrderPrinter = printers[i];
        out.append(item);
    }
    return out;
}

// Reads the ticks back in line order through the id of each line, since the selection is keyed by
// id and not by index.
QList<bool> ticks(const Selection &s)
{
    QList<bool> out;
    for (const Item &line : s.lines())
        out.append(s.isTicked(line.uniqueId()));
    return out;
}

// The answers are the selection's own small-letter texts, "kitchen" and "bar", while the articles
// carry "KITCHEN" and "BAR".
QStringList printers(const Selection &s)
{
    QStringList out;
    for (const Item &line : s.lines())
        out.append(s.printerOf(line.uniqueId()));
    return out;
}

// "name quantity" of one list; "absent" when the request has none.
QString listText(const std::optional<QList<ArticlesForOrder>> &list)
{
    // A list that is present but empty would come out as an empty text and fail against "absent",
    // so the tests can tell the two apart.
    if (!list)
        return QStringLiteral("absent");
    QStringList out;
    for (const ArticlesForOrder &a : *list)
        out.append(QStringLiteral("%1 %2").arg(a.name).arg(a.quantity));
    return out.join(u", ");
}

// Steps on a selection: "tick <i> 0|1", "printer <i> kitchen|bar", "all 0|1",
// "allPrinter kitchen|bar".
void apply(Selection &s, const QStringList &steps)
{
    // Steps run in the order given, on the state the earlier ones left. An unknown word aborts the
    // run, because a mistyped step that did nothing could let a row pass wrongly.
    for (const QString &step : steps) {
        const QStringList w = step.split(u' ');
        // "tick 1 0" splits into "tick", "1", "0": the second word picks the line whose id is
        // used, and a third word other than "1" unticks it.
        if (w[0] == u"tick")
            s.setTicked(s.lines().at(w[1].toInt()).uniqueId(), w[2] == u"1");
        else if (w[0] == u"printer")
            s.setPrinter(s.lines().at(w[1].toInt()).uniqueId(), w[2]);
        else if (w[0] == u"all")
            s.setAllTicked(w[1] == u"1");
        else if (w[0] == u"allPrinter")
            s.setAllPrinter(w[1]);
        else
            qFatal("unknown step");
    }
}

} // namespace

// Qt Test calls each test function once per row of the "_data" function with the same name. The
// column names there must match the QFETCH names, and the types must match too.
class TstOrderSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsFromTheArticlesPrinters_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("defaultOrder"); // "" = not stored
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<bool>("allTicked");
        QTest::addColumn<QString>("allPrinter");

        QTest::newRow("all kitchen") << QStringList{"KITCHEN", "KITCHEN"} << QString()
                                     << QList<bool>{true, true} << QStringList{"kitchen", "kitchen"}
                                     << true << "kitchen";
        // The stored default says kitchen, yet both lines stay at the bar: an article's own
        // printer goes before the default.
        QTest::newRow("all bar") << QStringList{"BAR", "BAR"} << QString("kitchen")
                                 << QList<bool>{true, true} << QStringList{"bar", "bar"} << true
                                 << "bar";
        // The two select-all values are worked out separately. Both lines are ticked, so the tick
        // is on, while their different printers leave the printer text empty.
        QTest::newRow("mixed printers show neither") << QStringList{"KITCHEN", "BAR"} << QString()
                                                     << QList<bool>{true, true}
                                                     << QStringList{"kitchen", "bar"} << true << "";
        // The second line has no printer, so it starts unticked and takes the default, bar.
        // Unticked lines count for the shared printer as well, which is why select-all can show
        // "bar" here.
        QTest::newRow("no printer: unticked, default bar")
            << QStringList{"BAR", "-"} << QString("bar") << QList<bool>{true, false}
            << QStringList{"bar", "bar"} << false << "bar";
        // With nothing stored, the default printer falls back to kitchen.
        QTest::newRow("no printer, absent default: kitchen")
            << QStringList{"-"} << QString() << QList<bool>{false} << QStringList{"kitchen"}
            << false << "kitchen";
        QTest::newRow("unknown printer text counts as none")
            << QStringList{"kitchen", "KITCHEN"} << QString("bar") << QList<bool>{false, true}
            << QStringList{"bar", "kitchen"} << false << "";
        // With no line unticked, select-all counts as ticked, and with no line to take a printer
        // from it shows the default.
        QTest::newRow("no lines: ticked, default printer")
            << QStringList{} << QString("bar") << QList<bool>{} << QStringList{} << true << "bar";
    }
    void startsFromTheArticlesPrinters()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, defaultOrder);
        QFETCH(QList<bool>, ticked);
        QFETCH(QStringList, printers);
        QFETCH(bool, allTicked);
        QFETCH(QString, allPrinter);
        // The store is made anew for each row, so a default from one row can't leak into the next.
        MemoryPreferences prefs;
        // The key is left out altogether when the column is empty, so those rows test a missing
        // preference and not a stored empty text.
        if (!defaultOrder.isEmpty())
            prefs.setString(QStringLiteral("defaultOrder"), defaultOrder);
        // The fetched variables "lines" and "printers" hide the helper functions of the same
        // names, hence the leading "::" here and below.
        const Selection s(::lines(lines), order_selection::defaultPrinter(&prefs));
        QCOMPARE(ticks(s), ticked);
        QCOMPARE(::printers(s), printers);
        QCOMPARE(s.allTicked(), allTicked);
        QCOMPARE(s.allPrinter(), allPrinter);
    }

    void selectAllFollowsAndDrivesTheLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<bool>("allTicked");
        QTest::addColumn<QString>("allPrinter");

        const QStringList two{"KITCHEN", "KITCHEN"};
        QTest::newRow("unticking one line unticks select-all")
            << two << QStringList{"tick 1 0"} << QList<bool>{true, false}
            << QStringList{"kitchen", "kitchen"} << false << "kitchen";
        // Ticking through select-all also reaches lines whose article has no printer; they go to
        // the kitchen they got as the default.
        QTest::newRow("ticking select-all ticks every line")
            << QStringList{"-", "-"} << QStringList{"all 1"} << QList<bool>{true, true}
            << QStringList{"kitchen", "kitchen"} << true << "kitchen";
        QTest::newRow("unticking select-all unticks every line")
            << two << QStringList{"all 0"} << QList<bool>{false, false}
            << QStringList{"kitchen", "kitchen"} << false << "kitchen";
        QTest::newRow("bar on select-all moves unticked lines too")
            << QStringList{"KITCHEN", "-"} << QStringList{"allPrinter bar"}
            << QList<bool>{true, false} << QStringList{"bar", "bar"} << false << "bar";
        QTest::newRow("one line to the bar: select-all shows neither")
            << two << QStringList{"printer 0 bar"} << QList<bool>{true, true}
            << QStringList{"bar", "kitchen"} << true << "";
        QTest::newRow("an unticked line keeps its printer for the next tick")
            << two << QStringList{"printer 1 bar", "tick 1 0", "tick 1 1"}
            << QList<bool>{true, true} << QStringList{"kitchen", "bar"} << true << "";
        // The select-all printer is worked out from the present state of the lines, so it returns
        // from empty to "kitchen" once they agree again.
        QTest::newRow("lines brought back to one printer show it")
            << QStringList{"KITCHEN", "BAR"} << QStringList{"printer 1 kitchen"}
            << QList<bool>{true, true} << QStringList{"kitchen", "kitchen"} << true << "kitchen";
    }
    void selectAllFollowsAndDrivesTheLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, ticked);
        QFETCH(QStringList, printers);
        QFETCH(bool, allTicked);
        QFETCH(QString, allPrinter);
        // The default is passed in directly, so no preferences take part, and a "-" line starts at
        // the kitchen in these rows.
        Selection s(::lines(lines), order_selection::kKitchen);
        apply(s, steps);
        QCOMPARE(ticks(s), ticked);
        QCOMPARE(::printers(s), printers);
        QCOMPARE(s.allTicked(), allTicked);
        QCOMPARE(s.allPrinter(), allPrinter);
    }

    void requestCarriesTheTickedLinesByPrinter_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("kitchen");
        QTest::addColumn<QString>("bar");

        QTest::newRow("kitchen and bar in line order")
            << QStringList{"BAR", "KITCHEN", "BAR"} << QStringList{}
            << "Артикал 1 2" << "Артикал 0 1, Артикал 2 3";
        QTest::newRow("unticked lines stay out")
            << QStringList{"KITCHEN", "-", "KITCHEN"} << QStringList{"tick 0 0"}
            << "Артикал 2 3" << "absent";
        QTest::newRow("no ticked line: no list at all")
            << QStringList{"KITCHEN", "BAR"} << QStringList{"all 0"} << "absent" << "absent";
        QTest::newRow("no lines: no list at all")
            << QStringList{} << QStringList{} << "absent" << "absent";
    }
    void requestCarriesTheTickedLinesByPrinter()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, steps);
        QFETCH(QString, kitchen);
        QFETCH(QString, bar);
        Selection s(::lines(lines), order_selection::kKitchen);
        apply(s, steps);
        // The skeleton carries what the selection knows nothing about. The cashier is the sample
        // field that has to come through the filling unchanged.
        OrderRequest skeleton;
        skeleton.cashier = QStringLiteral("Марко");
        const OrderRequest request = s.fill(skeleton);
        QCOMPARE(listText(request.articlesForKitchen), kitchen);
        QCOMPARE(listText(request.articlesForBar), bar);
        QCOMPARE(request.cashier, skeleton.cashier);
    }

    void lineTitleShowsAPlainRealNumber_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("title");
        // A whole quantity keeps one decimal, where plain number formatting would give "2". The
        // rows below ask for a decimal point and no cut-off or padded digits.
        QTest::newRow("whole") << 2.0 << "Кафа 2.0";
        QTest::newRow("fraction") << 1.5 << "Кафа 1.5";
        QTest::newRow("three decimals") << 0.125 << "Кафа 0.125";
    }
    void lineTitleShowsAPlainRealNumber()
    {
        QFETCH(double, quantity);
        QFETCH(QString, title);
        Item item;
        item.name = QStringLiteral("Кафа");
        item.quantity = quantity;
        QCOMPARE(order_selection::lineTitle(item), title);
    }
};

// Runs the tests with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstOrderSelection)
#include "tst_order_selection.moc"
