// The split of an advance over the bill's tax labels: the labels' order, the proposed
// amounts, the difference put on the greatest label, and the checks of the cashier's split
// in their order.
#include "core/rules/advance_split.h"

#include <QTest>

namespace {

Item line(double total, QStringList labels)
{
    Item item;
    item.name = QStringLiteral("Артикал");
    item.quantity = 1;
    item.unitPrice = total;
    item.totalAmount = total;
    item.labels = std::move(labels);
    return item;
}

// A status whose current rates know three labels: Ђ at 20, Е at 10 and А at 0 percent. Any other
// label has no rate here.
Status status()
{
    Status s;
    TaxRateGroup group;
    TaxCategory vat;
    for (const auto &[label, rate] : {std::pair{QStringLiteral("Ђ"), 20.0}, std::pair{QStringLiteral("Е"), 10.0},
                                      std::pair{QStringLiteral("А"), 0.0}}) {
        TaxRate r;
        r.label = label;
        r.rate = rate;
        vat.taxRates << r;
    }
    group.taxCategories << vat;
    s.currentTaxRates = group;
    return s;
}

// An argument left out leaves its key out of the object, which is different from a 0: an amount of
// 300 alone gives "advanceRemainingAmount" and no split by label.
Json remaining(std::optional<double> amount, std::optional<QList<std::pair<QString, double>>> byTax)
{
    Json json = Json::object();
    if (amount)
        json["advanceRemainingAmount"] = *amount;
    if (byTax) {
        // Made an array at once, so each list of two pairs is appended as an object with label and
        // amount, and an empty split becomes [] and not null.
        Json list = Json::array();
        for (const auto &[label, value] : *byTax)
            list.push_back({{"label", label.toStdString()}, {"amount", value}});
        json["advanceRemainingByTax"] = list;
    }
    return json;
}

// "Ђ=1.200,00" per field, in the dialog's (sorted) order.
QStringList shownFields(const QList<advance_split::Field> &fields, const QMap<QString, QString> &texts)
{
    QStringList out;
    for (const advance_split::Field &f : fields)
        out << f.label + u'=' + texts.value(f.label);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(advance_split::Input)
Q_DECLARE_METATYPE(advance_split::Check)

class TstAdvanceSplit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelsInFirstOccurrenceOrderFieldsSorted()
    {
        // Е comes first on the first line and again on the second, where only Ђ is new; the repeat
        // is dropped and А closes the list.
        const QList<Item> lines = {line(100, {QStringLiteral("Е")}), line(50, {QStringLiteral("Ђ"), QStringLiteral("Е")}),
                                   line(10, {QStringLiteral("А")})};
        QCOMPARE(advance_split::labelsInOrder(lines),
                 (QStringList{QStringLiteral("Е"), QStringLiteral("Ђ"), QStringLiteral("А")}));
        const QList<advance_split::Field> fields
            = advance_split::sortedFields(advance_split::labelsInOrder(lines), status());
        QCOMPARE(fields.size(), 3);
        // By character codes: Ђ (U+0402) comes before А and Е.
        QCOMPARE(fields.at(0).label, QStringLiteral("Ђ"));
        QCOMPARE(fields.at(2).label, QStringLiteral("Е"));
        QCOMPARE(advance_split::caption(fields.at(0)), QStringLiteral("Ђ  20.0%"));
        // Without a status the label alone names the field.
        QCOMPARE(advance_split::caption(advance_split::sortedFields({QStringLiteral("Ж")}, std::nullopt).first()),
                 QStringLiteral("Ж"));
    }

    // Qt Test runs this table first and then calls the test of the same name once per row. An
    // input holds the lines, the bill's total, the payments entered and the remaining amounts, if
    // any; the expected fields are in sorted order, Ђ before А before Е.
    void proposalFromTheBill_data()
    {
        QTest::addColumn<advance_split::Input>("input");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("remainingAmount");

        QTest::newRow("one label") << advance_split::Input{{line(1200, {QStringLiteral("Ђ")})}, 1200, 0, std::nullopt}
                                   << QStringList{"Ђ=1.200,00"} << 1200.0 << 1200.0;
        // The 150 entered is shared as the lines are: 150 × 200 / 300 = 100 for Ђ and 150 × 100 /
        // 300 = 50 for Е. The remaining amount stays at 300.
        QTest::newRow("two labels, payments entered")
            << advance_split::Input{{line(100, {QStringLiteral("Е")}), line(200, {QStringLiteral("Ђ")})}, 300, 150, std::nullopt}
            << QStringList{"Ђ=100,00", "Е=50,00"} << 150.0 << 300.0;
        QTest::newRow("line with two labels")
            << advance_split::Input{{line(100, {QStringLiteral("Ђ"), QStringLiteral("Е")})}, 100, 0, std::nullopt}
            << QStringList{"Ђ=50,00", "Е=50,00"} << 100.0 << 100.0;
        // 10 × 33.33 / 100 and 10 × 33.34 / 100 both round to 3.33, and three times that is 9.99.
        // The missing 0.01 goes to Е, the greatest label by character code, although the line of Ђ
        // has the greatest amount.
        QTest::newRow("shortfall to the greatest label")
            << advance_split::Input{{line(33.33, {QStringLiteral("А")}), line(33.33, {QStringLiteral("Е")}),
                                     line(33.34, {QStringLiteral("Ђ")})},
                                    100, 10, std::nullopt}
            << QStringList{"Ђ=3,33", "А=3,33", "Е=3,34"} << 10.0 << 100.0;
        // The given split wins over the lines: shares of the bill would be 600 × 700 / 1000 = 420
        // and 180, not 400 and 200.
        QTest::newRow("remaining map")
            << advance_split::Input{{line(700, {QStringLiteral("Ђ")}), line(300, {QStringLiteral("Е")})}, 1000, 0,
                                    remaining(600, QList<std::pair<QString, double>>{{QStringLiteral("Ђ"), 400},
                                                                                      {QStringLiteral("Е"), 200}})}
            << QStringList{"Ђ=400,00", "Е=200,00"} << 600.0 << 600.0;
        QTest::newRow("remaining amount only")
            << advance_split::Input{{line(500, {QStringLiteral("Ђ")})}, 500, 0, remaining(300, std::nullopt)}
            << QStringList{"Ђ=300,00"} << 300.0 << 300.0;
        // Shares by line amount would be 0 / 0 here; the texts must still read 0,00.
        QTest::newRow("zero total")
            << advance_split::Input{{line(0, {QStringLiteral("Ђ")}), line(0, {QStringLiteral("Е")})}, 0, 0, std::nullopt}
            << QStringList{"Ђ=0,00", "Е=0,00"} << 0.0 << 0.0;
        // The lines give no shares, yet the 50 entered must be placed, and the single label takes
        // it.
        QTest::newRow("zero total, payments entered")
            << advance_split::Input{{line(0, {QStringLiteral("Ђ")})}, 0, 50, std::nullopt}
            << QStringList{"Ђ=50,00"} << 50.0 << 0.0;
        // A remaining amount of 0 is a value and not a missing one: neither the bill's 100 nor the
        // 100 in the split may be proposed.
        QTest::newRow("zero remaining with its split")
            << advance_split::Input{{line(100, {QStringLiteral("Ђ")})}, 100, 0,
                                    remaining(0, QList<std::pair<QString, double>>{{QStringLiteral("Ђ"), 100}})}
            << QStringList{"Ђ=0,00"} << 0.0 << 0.0;
    }
    void proposalFromTheBill()
    {
        QFETCH(advance_split::Input, input);
        QFETCH(QStringList, fields);
        QFETCH(double, amount);
        QFETCH(double, remainingAmount);
        const QList<advance_split::Field> sorted
            = advance_split::sortedFields(advance_split::labelsInOrder(input.lines), status());
        const advance_split::Proposal proposal = advance_split::propose(input, sorted);
        QCOMPARE(shownFields(sorted, proposal.texts), fields);
        QCOMPARE(proposal.advanceAmount, amount);
        QCOMPARE(proposal.remainingAmount, remainingAmount);
        // "nan" and "inf" both contain an n, so a share divided by 0 is caught in any row.
        for (const QString &text : proposal.texts)
            QVERIFY2(!text.contains(u'n') && !text.contains(u'N'), qPrintable(text));
    }

    // Each entered string is a label and the cashier's text. The stored column lists the payments
    // an accepted split returns, in the order of the bill's lines; a refused split must return
    // none. The label column is filled just for the check that names one.
    void checksInTheirOrder_data()
    {
        QTest::addColumn<advance_split::Input>("input");
        QTest::addColumn<QStringList>("entered"); // "label=text"
        QTest::addColumn<advance_split::Check>("check");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("stored");

        const advance_split::Input twoLines{{line(100, {QStringLiteral("Е")}), line(200, {QStringLiteral("Ђ")})}, 300, 0, std::nullopt};
        QTest::newRow("accepted in line order") << twoLines << QStringList{"Ђ=200,00", "Е=100,00"}
                                                << advance_split::Check::Accepted << ""
                                                << QStringList{"Е=100.00", "Ђ=200.00"};
        QTest::newRow("cleared label left out") << twoLines << QStringList{"Ђ=150,00", "Е="}
                                                << advance_split::Check::Accepted << "" << QStringList{"Ђ=150.00"};
        // 200 + 100.01 = 300.01, a cent over the remaining 300. Е is also over its own 100, but
        // the sum is checked first.
        QTest::newRow("above remaining") << twoLines << QStringList{"Ђ=200,00", "Е=100,01"}
                                         << advance_split::Check::AboveRemaining << "" << QStringList{};
        // 149.99 is well under the remaining 300 and each label is under its lines; only the 150
        // entered as payments does not match.
        QTest::newRow("payments differ")
            << advance_split::Input{twoLines.lines, 300, 150, std::nullopt} << QStringList{"Ђ=100,00", "Е=49,99"}
            << advance_split::Check::PaymentMismatch << "" << QStringList{};
        QTest::newRow("zero") << twoLines << QStringList{"Ђ=", "Е="} << advance_split::Check::Zero << ""
                              << QStringList{};
        QTest::newRow("label above its lines") << twoLines << QStringList{"Ђ=50,00", "Е=150,00"}
                                               << advance_split::Check::LabelAboveLimit << "Е" << QStringList{};
        // propose() would give Ђ 50 here, yet the cashier may put all 100 on it: as a limit the
        // line counts in full for each of its labels.
        QTest::newRow("line with two labels counts whole under each")
            << advance_split::Input{{line(100, {QStringLiteral("Ђ"), QStringLiteral("Е")})}, 100, 0, std::nullopt}
            << QStringList{"Ђ=100,00", "Е="} << advance_split::Check::Accepted << "" << QStringList{"Ђ=100.00"};
        const advance_split::Input next{{line(700, {QStringLiteral("Ђ")}), line(300, {QStringLiteral("Е")}),
                                         line(10, {QStringLiteral("А")})},
                                        1010, 0,
                                        remaining(600, QList<std::pair<QString, double>>{{QStringLiteral("Ђ"), 400},
                                                                                          {QStringLiteral("Е"), 200}})};
        QTest::newRow("next advance above remaining") << next << QStringList{"Ђ=400,00", "Е=200,01"}
                                                      << advance_split::Check::AboveRemaining << "" << QStringList{};
        // The sum of 400 fits the 600, but a label missing from the remaining split has a limit of
        // 0, whatever its lines hold: 1 on А is too much though its line is 10.
        QTest::newRow("next advance label without remaining") << next << QStringList{"Ђ=399,00", "А=1,00"}
                                                              << advance_split::Check::LabelAboveLimit << "А" << QStringList{};
        // 0,00 on А is within that limit of 0 and is stored as a payment of 0; only an empty text
        // leaves a label out.
        QTest::newRow("next advance zero on missing label") << next << QStringList{"Ђ=400,00", "Е=200,00", "А=0,00"}
                                                            << advance_split::Check::Accepted << ""
                                                            << QStringList{"Ђ=400.00", "Е=200.00", "А=0.00"};
    }
    void checksInTheirOrder()
    {
        QFETCH(advance_split::Input, input);
        QFETCH(QStringList, entered);
        QFETCH(advance_split::Check, check);
        QFETCH(QString, label);
        QFETCH(QStringList, stored);
        const QStringList labels = advance_split::labelsInOrder(input.lines);
        const advance_split::Proposal proposal
            = advance_split::propose(input, advance_split::sortedFields(labels, status()));
        QMap<QString, QString> texts;
        for (const QString &entry : entered)
            texts.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        // The remaining amount comes from the proposal for the same input, so these rows depend on
        // propose() as well. The labels keep the bill's order, which the map of texts, sorted by
        // label, has lost.
        const advance_split::CheckResult result
            = advance_split::check(input, proposal.remainingAmount, labels, texts);
        QCOMPARE(result.check, check);
        QCOMPARE(result.label, label);
        QStringList got;
        for (const AdvancePayment &p : result.payments)
            got << p.label + u'=' + QString::number(p.amount, 'f', 2);
        QCOMPARE(got, stored);
    }
};

QTEST_GUILESS_MAIN(TstAdvanceSplit)
#include "tst_advance_split.moc"
