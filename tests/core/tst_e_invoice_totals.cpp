// E-invoice totals and prepayment splits, to the cent: worked vectors, the rounding ties,
// and rows from an independent exact model (tests/core/e_invoice_totals_vectors.py).
#include "core/rules/e_invoice_totals.h"

#include <QtTest>

#include <optional>

namespace {

// One input line in short form, so that a row can be written as a braced list. The order of the
// fields is the order of the values in the rows.
struct L
{
    QString category;
    double percent;
    double unitPrice;
    double quantity;
    // Applies to the whole line, tax included, not to one unit. In "generated 01", 2311.95 x
    // 20.511 is 47420.41, and 4968.59 off leaves 42451.82.
    std::optional<double> discountAmount;
    // Given separately because it is already rounded to the cent. The group's gross is summed from
    // it, while net and tax start from unit price, quantity and discount.
    double total;
};
// One expected group, in cents. Gross need not equal net plus tax: the worked example has 24998 +
// 5000 = 29998 against a gross of 29997.
struct G
{
    QString key;
    qint64 net;
    qint64 tax;
    qint64 gross;
};
using Lines = QList<L>;
using Groups = QList<G>;
using Amounts = QList<qint64>;
using Splits = QList<EInvoiceAmountSplit>;

// Keeps the order of the lines, on which the order of the groups depends. The exemption code is
// not part of L, so a test that needs one sets it on the result.
QList<EItem> items(const Lines &lines)
{
    QList<EItem> result;
    for (const L &line : lines) {
        EItem item;
        item.taxCategory = line.category;
        item.taxPercent = line.percent;
        item.unitPrice = line.unitPrice;
        item.quantity = line.quantity;
        item.discountAmount = line.discountAmount;
        item.totalAmount = line.total;
        result.append(item);
    }
    return result;
}

// Sets just what key(), label() and split() are tested with. Tax is passed in rather than derived
// from net and percent, so the split rows can use pairs that do not quite match, such as 1000 and
// 199.
EInvoiceTaxGroup group(qint64 net, qint64 tax, double percent = 20)
{
    EInvoiceTaxGroup g;
    g.taxCategory = QStringLiteral("S");
    g.taxPercent = percent;
    g.netCents = net;
    g.taxCents = tax;
    return g;
}

} // namespace

// Lets the lists travel through the data table's QVariants. The macro works at global scope, so
// these lines stand after the anonymous namespace has closed.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(Groups)
Q_DECLARE_METATYPE(Amounts)
Q_DECLARE_METATYPE(Splits)

class TstEInvoiceTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its data by name: the one ending in _data runs first and the other
    // then runs once per row. Renaming one without the other breaks the pair.
    void totalsPerGroupAreExactToTheCent_data();
    void totalsPerGroupAreExactToTheCent();
    void groupKeepsTheFirstLinesExemptionCode();
    void keyAndLabelWriteThePercent_data();
    void keyAndLabelWriteThePercent();
    void splitWorksOnTheRunningSum_data();
    void splitWorksOnTheRunningSum();
};

// Rows give the lines, the expected groups in order, and the grand total. That total is the
// unrounded net and tax of all lines, added up and rounded once, so it can differ by a cent or
// more from the sum of the groups' gross.
void TstEInvoiceTotals::totalsPerGroupAreExactToTheCent_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<qint64>("grandTotal");

    // An empty invoice gives no groups at all, rather than one group of zeros, and a total of 0.
    QTest::newRow("no lines") << Lines{} << Groups{} << qint64(0);
    // 249.975 net and 49.995 tax both round to the even cent, upwards; the group's net plus
    // tax is a cent above the invoice total.
    QTest::newRow("worked example 99.99 x 3 at 20%")
        << Lines{L{"S", 20, 99.99, 3, std::nullopt, 299.97}}
        << Groups{G{"S-20.00", 24998, 5000, 29997}} << qint64(29997);
    // 24997.5 cents lies between 24997 and 24998, and the even one wins. A double cannot hold
    // 249.975 exactly, so the tie exists only when the amount is treated as a decimal.
    QTest::newRow("half a cent to even, up") << Lines{L{"Z", 0, 249.975, 1, std::nullopt, 249.98}}
                                             << Groups{G{"Z-0.00", 24998, 0, 24998}} << qint64(24998);
    // Net and grand total go down to 24996, but gross is 24997 because it is taken from the line's
    // own total of 249.97.
    QTest::newRow("half a cent to even, down") << Lines{L{"Z", 0, 249.965, 1, std::nullopt, 249.97}}
                                               << Groups{G{"Z-0.00", 24996, 0, 24997}} << qint64(24996);
    // Two halves that sum to a whole are not rounded per line.
    QTest::newRow("halves summed before rounding")
        << Lines{L{"Z", 0, 0.005, 1, std::nullopt, 0.01}, L{"Z", 0, 0.005, 1, std::nullopt, 0.01}}
        << Groups{G{"Z-0.00", 1, 0, 2}} << qint64(1);
    // 12 gross = 10 net at 20 %: 2 of discount take 1.6667 out of the net.
    QTest::newRow("discount taken out at the line's rate")
        << Lines{L{"S", 20, 12, 1, 2.0, 10}} << Groups{G{"S-20.00", 833, 167, 1000}} << qint64(1000);
    // The third line joins the first although another rate stands between them: 22 + 11 = 33 gross
    // gives 30 net and 3 tax. The 10 % group stays in front because it appeared first, not because
    // its rate is lower.
    QTest::newRow("groups in order of first appearance")
        << Lines{L{"S", 10, 11, 2, std::nullopt, 22}, L{"S", 20, 12, 1, std::nullopt, 12},
                 L{"S", 10, 1.1, 10, std::nullopt, 11}}
        << Groups{G{"S-10.00", 3000, 300, 3300}, G{"S-20.00", 1000, 200, 1200}} << qint64(4500);
    // Mirrors the worked example: -249.975 goes to -24998 and -49.995 to -5000, so a credited line
    // cancels the original to the cent.
    QTest::newRow("negative lines round on the magnitude")
        << Lines{L{"S", 20, -99.99, 3, std::nullopt, -299.97}}
        << Groups{G{"S-20.00", -24998, -5000, -29997}} << qint64(-29997);
    // 10.85 / 1.085 is exactly 10, which leaves 0.85 of tax. The fractional rate must survive both
    // in the arithmetic and in the key.
    QTest::newRow("8.5 percent") << Lines{L{"S", 8.5, 10.85, 1, std::nullopt, 10.85}}
                                 << Groups{G{"S-8.50", 1000, 85, 1085}} << qint64(1085);
    // The exact sums of this bill are far beyond 64 bits.
    QTest::newRow("large bill")
        << Lines{L{"S", 20, 999999999.99, 999999.999, std::nullopt, 999999998990000.0}}
        << Groups{G{"S-20.00", 83333333249166667LL, 16666666649833333LL, 99999999899000000LL}}
        << qint64(99999999899000000LL);
    // Gross adds the rounded totals, 137563.14 + 20607.23 = 158170.37, while net comes from the
    // unrounded sum: about 158170.3699 / 1.1999 = 131819.6265, so 13181963 cents.
    QTest::newRow("generated 00") << Lines{L{"S", 19.99, 3527.26, 39.0, std::nullopt, 137563.14}, L{"S", 19.99, 2028.67, 10.158, std::nullopt, 20607.23}}
        << Groups{G{"S-19.99", 13181963LL, 2635074LL, 15817037LL}} << qint64(15817037LL);
    QTest::newRow("generated 01") << Lines{L{"Z", 0.0, 2311.95, 20.511, 4968.59, 42451.82}}
        << Groups{G{"Z-0.00", 4245182LL, 0LL, 4245182LL}} << qint64(4245182LL);
    // Here net plus tax falls a cent short of the gross: 10084.3736 and 2016.8747 both round down,
    // giving 1008437 + 201687 = 1210124 against 1210125.
    QTest::newRow("generated 02") << Lines{L{"S", 20.0, 2786.38, 4.343, std::nullopt, 12101.25}}
        << Groups{G{"S-20.00", 1008437LL, 201687LL, 1210125LL}} << qint64(1210125LL);
    // Rates as close as 20 and 19.99 stay apart, while the first and the last line share the group
    // "Z-0.00".
    QTest::newRow("generated 03") << Lines{L{"Z", 0.0, 4818.7, 48.0, std::nullopt, 231297.6}, L{"S", 20.0, 3994.32, 14.0, 45.98, 55874.5}, L{"S", 19.99, 4410.02, 11.271, 8264.41, 41440.93}, L{"S", 19.99, 1379.67, 30.0, std::nullopt, 41390.1}, L{"Z", 0.0, 3572.66, 1.756, std::nullopt, 6273.59}}
        << Groups{G{"Z-0.00", 23757119LL, 0LL, 23757119LL}, G{"S-20.00", 4656208LL, 931242LL, 5587450LL}, G{"S-19.99", 6903161LL, 1379942LL, 8283103LL}} << qint64(37627672LL);
    // A negative group is subtracted from the total: 5109166 - 6001246 = -892080.
    QTest::newRow("generated 04") << Lines{L{"S", 8.5, 2205.31, 28.0, 11263.67, 50485.01}, L{"S", 20.0, -1550.99, 38.693, std::nullopt, -60012.46}, L{"S", 8.5, 55.15, 11.0, std::nullopt, 606.65}}
        << Groups{G{"S-8.50", 4708909LL, 400257LL, 5109166LL}, G{"S-20.00", -5001038LL, -1000208LL, -6001246LL}} << qint64(-892080LL);
    // On a negative line the discount is negative as well and brings the amount nearer to zero:
    // -16025.99 + 456.61 = -15569.38.
    QTest::newRow("generated 05") << Lines{L{"S", 8.5, -758.95, 21.116, -456.61, -15569.38}}
        << Groups{G{"S-8.50", -1434966LL, -121972LL, -1556938LL}} << qint64(-1556938LL);
    // "Z" and "AE" are both at 0 % but form two groups, because the category is part of the key.
    QTest::newRow("generated 06") << Lines{L{"S", 20.0, 3916.57, 13.0, std::nullopt, 50915.41}, L{"S", 10.0, 2143.2, 9.0, std::nullopt, 19288.8}, L{"Z", 0.0, 3079.77, 3.007, std::nullopt, 9260.87}, L{"AE", 0.0, 1353.58, 17.015, std::nullopt, 23031.16}, L{"S", 8.5, 3358.88, 45.472, std::nullopt, 152734.99}, L{"S", 8.5, 1405.49, 12.885, std::nullopt, 18109.74}}
        << Groups{G{"S-20.00", 4242951LL, 848590LL, 5091541LL}, G{"S-10.00", 1753527LL, 175353LL, 1928880LL}, G{"Z-0.00", 926087LL, 0LL, 926087LL}, G{"AE-0.00", 2303116LL, 0LL, 2303116LL}, G{"S-8.50", 15746058LL, 1338415LL, 17084473LL}} << qint64(27334097LL);
    QTest::newRow("generated 07") << Lines{L{"S", 19.99, 3612.54, 33.681, std::nullopt, 121673.96}}
        << Groups{G{"S-19.99", 10140342LL, 2027054LL, 12167396LL}} << qint64(12167396LL);
    QTest::newRow("generated 08") << Lines{L{"S", 10.0, 611.0, 1.0, 131.92, 479.08}}
        << Groups{G{"S-10.00", 43553LL, 4355LL, 47908LL}} << qint64(47908LL);
    QTest::newRow("generated 09") << Lines{L{"S", 20.0, 3175.35, 1.0, 120.79, 3054.56}, L{"S", 19.99, 3801.97, 7.0, std::nullopt, 26613.79}, L{"S", 20.0, 2032.59, 13.0, std::nullopt, 26423.67}}
        << Groups{G{"S-20.00", 2456519LL, 491304LL, 2947823LL}, G{"S-19.99", 2218001LL, 443378LL, 2661379LL}} << qint64(5609202LL);
    // Lines of opposite sign are netted inside their group: 10825.56 - 58442.94 = -47617.38 for
    // "AE".
    QTest::newRow("generated 10") << Lines{L{"Z", 0.0, -4090.46, 25.0, std::nullopt, -102261.5}, L{"AE", 0.0, 238.16, 45.455, std::nullopt, 10825.56}, L{"S", 10.0, 573.64, 28.0, 484.84, 15577.08}, L{"S", 20.0, 196.58, 40.828, std::nullopt, 8025.97}, L{"AE", 0.0, -3437.82, 17.0, std::nullopt, -58442.94}, L{"Z", 0.0, -3902.28, 31.914, std::nullopt, -124537.36}}
        << Groups{G{"Z-0.00", -22679886LL, 0LL, -22679886LL}, G{"AE-0.00", -4761738LL, 0LL, -4761738LL}, G{"S-10.00", 1416098LL, 141610LL, 1557708LL}, G{"S-20.00", 668831LL, 133766LL, 802597LL}} << qint64(-25081319LL);
    // The groups' gross adds up to 22560682, a cent less than the grand total. The parts of a cent
    // dropped from the line totals add up to more than half a cent here.
    QTest::newRow("generated 11") << Lines{L{"Z", 0.0, 754.02, 3.883, 129.83, 2798.03}, L{"AE", 0.0, 1584.96, 48.753, 4409.47, 72862.08}, L{"S", 8.5, 2361.25, 15.969, 1782.01, 35924.79}, L{"Z", 0.0, 3272.41, 28.604, std::nullopt, 93604.02}, L{"S", 19.99, -3242.76, 35.0, std::nullopt, -113496.6}, L{"S", 10.0, 2943.37, 45.497, std::nullopt, 133914.5}}
        << Groups{G{"Z-0.00", 9640205LL, 0LL, 9640205LL}, G{"AE-0.00", 7286208LL, 0LL, 7286208LL}, G{"S-8.50", 3311041LL, 281438LL, 3592479LL}, G{"S-19.99", -9458838LL, -1890822LL, -11349660LL}, G{"S-10.00", 12174046LL, 1217405LL, 13391450LL}} << qint64(22560683LL);
    QTest::newRow("generated 12") << Lines{L{"AE", 0.0, 2564.64, 18.46, 6968.42, 40374.83}, L{"S", 8.5, 550.67, 28.0, std::nullopt, 15418.76}, L{"S", 8.5, 122.03, 3.281, std::nullopt, 400.38}, L{"S", 19.99, 4747.3, 22.0, std::nullopt, 104440.6}, L{"S", 19.99, 161.39, 34.0, 346.53, 5140.73}}
        << Groups{G{"AE-0.00", 4037483LL, 0LL, 4037483LL}, G{"S-8.50", 1457985LL, 123929LL, 1581914LL}, G{"S-19.99", 9132539LL, 1825594LL, 10958133LL}} << qint64(16577531LL);
    QTest::newRow("generated 13") << Lines{L{"S", 20.0, 4093.32, 14.624, 6478.92, 53381.79}, L{"S", 20.0, 2775.15, 10.699, std::nullopt, 29691.33}, L{"S", 20.0, 4273.35, 29.077, std::nullopt, 124256.2}, L{"S", 8.5, 1608.87, 20.0, 1629.9, 30547.5}, L{"S", 19.99, 3550.76, 24.0, std::nullopt, 85218.24}, L{"S", 19.99, 4999.96, 5.736, std::nullopt, 28679.77}}
        << Groups{G{"S-20.00", 17277443LL, 3455489LL, 20732932LL}, G{"S-8.50", 2815438LL, 239312LL, 3054750LL}, G{"S-19.99", 9492292LL, 1897509LL, 11389801LL}} << qint64(35177483LL);
    // A negative line first does not fix the sign of the group: -11239.66 + 22884.39 leaves
    // 11644.73.
    QTest::newRow("generated 14") << Lines{L{"S", 10.0, -2752.12, 4.084, std::nullopt, -11239.66}, L{"S", 10.0, 2027.32, 11.288, std::nullopt, 22884.39}, L{"S", 8.5, 1981.45, 5.0, std::nullopt, 9907.25}}
        << Groups{G{"S-10.00", 1058612LL, 105861LL, 1164473LL}, G{"S-8.50", 913111LL, 77614LL, 990725LL}} << qint64(2155198LL);
    QTest::newRow("generated 15") << Lines{L{"Z", 0.0, 3883.71, 31.352, std::nullopt, 121762.08}, L{"S", 20.0, 1730.84, 9.0, std::nullopt, 15577.56}, L{"AE", 0.0, 4964.92, 12.392, std::nullopt, 61525.29}, L{"S", 8.5, 894.33, 22.0, std::nullopt, 19675.26}}
        << Groups{G{"Z-0.00", 12176208LL, 0LL, 12176208LL}, G{"S-20.00", 1298130LL, 259626LL, 1557756LL}, G{"AE-0.00", 6152529LL, 0LL, 6152529LL}, G{"S-8.50", 1813388LL, 154138LL, 1967526LL}} << qint64(21854019LL);
    QTest::newRow("generated 16") << Lines{L{"S", 20.0, 3313.54, 32.621, std::nullopt, 108090.99}, L{"S", 20.0, 1676.81, 3.275, std::nullopt, 5491.55}}
        << Groups{G{"S-20.00", 9465212LL, 1893042LL, 11358254LL}} << qint64(11358254LL);
    QTest::newRow("generated 17") << Lines{L{"S", 20.0, 4516.81, 1.0, std::nullopt, 4516.81}}
        << Groups{G{"S-20.00", 376401LL, 75280LL, 451681LL}} << qint64(451681LL);
    QTest::newRow("generated 18") << Lines{L{"Z", 0.0, 4566.76, 29.0, std::nullopt, 132436.04}, L{"Z", 0.0, 4995.39, 20.0, std::nullopt, 99907.8}, L{"AE", 0.0, 1162.69, 43.978, 5900.3, 45232.48}, L{"S", 20.0, 3382.57, 46.134, std::nullopt, 156051.48}, L{"S", 10.0, 2390.6, 25.893, 2030.57, 59869.24}}
        << Groups{G{"Z-0.00", 23234384LL, 0LL, 23234384LL}, G{"AE-0.00", 4523248LL, 0LL, 4523248LL}, G{"S-20.00", 13004290LL, 2600858LL, 15605148LL}, G{"S-10.00", 5442658LL, 544266LL, 5986924LL}} << qint64(49349704LL);
    QTest::newRow("generated 19") << Lines{L{"S", 19.99, 282.0, 8.0, 158.17, 2097.83}}
        << Groups{G{"S-19.99", 174834LL, 34949LL, 209783LL}} << qint64(209783LL);
    // At this size the precision of the net unit price shows. The expected figures fit 230680616 /
    // 1.1999 = 192249867.48896 taken to four decimals as .4890. Multiplied by the quantity and
    // with tax added, that puts the grand total 1932 cents above the gross, which comes from the
    // line total.
    QTest::newRow("generated 20") << Lines{L{"S", 19.99, 230680616.0, 378231.141, std::nullopt, 87250592596262.86}}
        << Groups{G{"S-19.99", 7271488673746327LL, 1453570585881891LL, 8725059259626286LL}} << qint64(8725059259628218LL);
    // The rounded net and tax parts of the three groups add up to 74610459872273548. The grand
    // total is one cent more because it is rounded once, after all lines are summed.
    QTest::newRow("generated 21") << Lines{L{"AE", 0.0, 841093658.73, 680969.118, std::nullopt, 572758806940761.1}, L{"S", 20.0, -83344220.42, 191764.555, -2784787831088.36, -13197679509574.85}, L{"AE", 0.0, 437731110.32, 380349.372, 166043555685.34, 166324709359389.38}, L{"S", 8.5, 508272777.37, 468743.262, std::nullopt, 238249439650213.56}, L{"AE", 0.0, -449299086.97, 595817.812, std::nullopt, -267700398932063.16}, L{"S", 8.5, 427166254.53, 116277.259, std::nullopt, 49669721214044.73}}
        << Groups{G{"AE-0.00", 47138311736808737LL, 0LL, 47138311736808735LL}, G{"S-20.00", -1099806625798544LL, -219961325159709LL, -1319767950957485LL}, G{"S-8.50", 26536328190251672LL, 2255587896171392LL, 28791916086425829LL}} << qint64(74610459872273549LL);
    QTest::newRow("generated 22") << Lines{L{"S", 19.99, 586934977.82, 146466.905, 15181121095692.72, 70785428541846.33}, L{"AE", 0.0, 149217896.5, 111433.315, std::nullopt, 16627844864321.9}, L{"AE", 0.0, 397341927.23, 282842.12, 10928985055618.45, 101456048007000.48}, L{"S", 8.5, 420396500.54, 877284.66, std::nullopt, 368807401041423.75}, L{"AE", 0.0, 654765108.98, 244141.795, std::nullopt, 159855529009747.84}, L{"S", 20.0, 452437580.55, 784860.114, std::nullopt, 355100211048357.2}}
        << Groups{G{"S-19.99", 5899277318263366LL, 1179265535920847LL, 7078542854184633LL}, G{"AE-0.00", 27793942188107020LL, 0LL, 27793942188107022LL}, G{"S-8.50", 33991465533775046LL, 2889274570370879LL, 36880740104142375LL}, G{"S-20.00", 29591684254029765LL, 5918336850805953LL, 35510021104835719LL}} << qint64(107263246251272875LL);
    // The gross of the "Z" group depends on how doubles are spaced at this size: the nearest one
    // to 167059277827153.3 is 167059277827153.3125. That counts as 31 cents, not 30, so the gross
    // ends in 469.
    QTest::newRow("generated 23") << Lines{L{"Z", 0.0, 607332145.63, 638048.218, std::nullopt, 387507193253338.0}, L{"Z", 0.0, -877752832.84, 190326.105, std::nullopt, -167059277827153.3}, L{"S", 8.5, 312877856.58, 371875.859, std::nullopt, 116351721677766.3}}
        << Groups{G{"Z-0.00", 22044791542618470LL, 0LL, 22044791542618469LL}, G{"S-8.50", 10723660984127195LL, 911511183650812LL, 11635172167776630LL}} << qint64(33679963710396476LL);
}

void TstEInvoiceTotals::totalsPerGroupAreExactToTheCent()
{
    QFETCH(Lines, lines);
    QFETCH(Groups, groups);
    QFETCH(qint64, grandTotal);

    const EInvoiceTotals totals = computeEInvoiceTotals(items(lines));
    // QCOMPARE leaves the function on a mismatch, so the loop below cannot index past the end of a
    // shorter list. Comparing by index also checks the order of the groups.
    QCOMPARE(totals.groups.size(), groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        QCOMPARE(totals.groups[i].key(), groups[i].key);
        QCOMPARE(totals.groups[i].netCents, groups[i].net);
        QCOMPARE(totals.groups[i].taxCents, groups[i].tax);
        QCOMPARE(totals.groups[i].grossCents, groups[i].gross);
    }
    QCOMPARE(totals.grandTotalCents, grandTotal);
}

// The exemption code is not part of the key: two "E" lines at 0 % with different codes fall into
// one group, and the second code is dropped.
void TstEInvoiceTotals::groupKeepsTheFirstLinesExemptionCode()
{
    QList<EItem> lines = items({L{"E", 0, 10, 1, std::nullopt, 10}, L{"E", 0, 5, 1, std::nullopt, 5}});
    lines[0].taxExemptionReasonCode = QStringLiteral("PDV-RS-24-1-1");
    lines[1].taxExemptionReasonCode = QStringLiteral("PDV-RS-25-1-2");
    const EInvoiceTotals totals = computeEInvoiceTotals(lines);
    QCOMPARE(totals.groups.size(), 1);
    QCOMPARE(totals.groups[0].taxExemptionReasonCode, QStringLiteral("PDV-RS-24-1-1"));
    // The second line loses its code but not its amount: 1000 + 500 cents.
    QCOMPARE(totals.groups[0].grossCents, 1500);
}

// The key has two decimals whatever the rate, whereas the label drops trailing zeros: 8.5 gives
// "S-8.50" and "S 8.5%". Advance and prepayment amounts are looked up under this key, so a change
// of format would leave them unmatched.
void TstEInvoiceTotals::keyAndLabelWriteThePercent_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("20") << 20.0 << "S-20.00" << "S 20%";
    QTest::newRow("8.5") << 8.5 << "S-8.50" << "S 8.5%";
    QTest::newRow("0") << 0.0 << "S-0.00" << "S 0%";
    QTest::newRow("19.99") << 19.99 << "S-19.99" << "S 19.99%";
}

void TstEInvoiceTotals::keyAndLabelWriteThePercent()
{
    QFETCH(double, percent);
    QFETCH(QString, key);
    QFETCH(QString, label);
    // Net and tax can be zero, as both texts depend on category and percent alone.
    const EInvoiceTaxGroup g = group(0, 0, percent);
    QCOMPARE(g.key(), key);
    QCOMPARE(g.label(), label);
}

// After each amount the sum so far is split at the group's rate and capped by the group's net and
// tax; the amount then gets what this adds to the split before it. The parts therefore add up to
// the split of the whole sum.
void TstEInvoiceTotals::splitWorksOnTheRunningSum_data()
{
    QTest::addColumn<qint64>("net");
    QTest::addColumn<qint64>("tax");
    QTest::addColumn<Amounts>("amounts");
    QTest::addColumn<Splits>("splits");

    // The group of the worked example: 249.98 net, 50.00 tax.
    QTest::newRow("empty") << qint64(24998) << qint64(5000) << Amounts{} << Splits{};
    // At 20 % the tax is 20/120 of an amount that includes it: 12000 x 20 / 120 = 2000.
    QTest::newRow("one amount") << qint64(24998) << qint64(5000) << Amounts{12000}
                                << Splits{{10000, 2000}};
    // The first 3 cents hold 2.5 net and 0.5 tax, expected as 3 and 0. The sum of 6 is exactly 5
    // and 1, which leaves 2 and 1 for the second. Split alone, each would give 3 and 0, and the
    // cent of tax would be lost.
    QTest::newRow("cents lost per amount are kept by the running sum")
        << qint64(24998) << qint64(5000) << Amounts{3, 3} << Splits{{3, 0}, {2, 1}};
    // 10000 gives 8333 and 1667. The sum of 15001 gives 12501 and 2500, so the second amount gets
    // the differences, 4168 and 833.
    QTest::newRow("two amounts") << qint64(24998) << qint64(5000) << Amounts{10000, 5001}
                                 << Splits{{8333, 1667}, {4168, 833}};
    // The sum of 30000 is cut to 29998, so the second amount is credited with 9998 of its 10000:
    // 8331 net and 1667 tax.
    QTest::newRow("capped at net plus tax") << qint64(24998) << qint64(5000) << Amounts{20000, 10000}
                                            << Splits{{16667, 3333}, {8331, 1667}};
    // The first amount uses up the group. The second still gets an entry, of zeros, so results
    // stay in step with the amounts.
    QTest::newRow("nothing left for the last") << qint64(24998) << qint64(5000)
                                               << Amounts{29998, 500}
                                               << Splits{{24998, 5000}, {0, 0}};
    // A tax part that would exceed the group's tax gives the rest to the net.
    QTest::newRow("tax part capped") << qint64(1000) << qint64(199) << Amounts{1198}
                                     << Splits{{999, 199}};
    // The opposite case: 1199 would split into 999 and 200, but the group has just 998 net, so the
    // odd cent moves to the tax, which has room up to 202.
    QTest::newRow("net part capped") << qint64(998) << qint64(202) << Amounts{1199}
                                     << Splits{{998, 201}};
}

void TstEInvoiceTotals::splitWorksOnTheRunningSum()
{
    QFETCH(qint64, net);
    QFETCH(qint64, tax);
    QFETCH(Amounts, amounts);
    QFETCH(Splits, splits);
    // Comparing whole lists also checks that there is one split per amount, in the same order.
    QCOMPARE(group(net, tax).split(amounts), splits);
}

// No window system is needed to run these tests. The moc output has to be included after the
// class, whose definition it relies on.
QTEST_GUILESS_MAIN(TstEInvoiceTotals)
#include "tst_e_invoice_totals.moc"
