// The e-invoice request: lines, units, rates, advance lines and prepayments built from the
// bill and the form, and the refusals in the order the cashier sees them.
#include "core/localization/localization.h"
#include "core/rules/e_invoice_request.h"

#include <QtTest>

using namespace e_invoice_request;

namespace {

// Builds a bill line that can be sent as it stands: its default label, unit and category all fit
// what sources() supplies. A test then spoils one argument to get one refusal. The total is price
// times quantity, without rounding.
Item line(const QString &name, double price, double quantity, const QString &label = QStringLiteral("Ђ"),
          std::optional<QString> uom = QStringLiteral("kom"),
          std::optional<QString> category = QStringLiteral("S"))
{
    Item item;
    item.name = name;
    item.unitPrice = price;
    item.quantity = quantity;
    item.totalAmount = price * quantity;
    item.labels = QStringList{label};
    item.uom = uom;
    item.taxCategory = category;
    return item;
}

UnitMeasures unit(const QString &code, const QString &latin)
{
    UnitMeasures u;
    u.code = code;
    u.nameSrbLtn = latin;
    return u;
}

// A complete set of sources: a named supplier, two units and two tax rates. Labels on the lines
// must be one of the two Cyrillic letters here, giving 20 % or 10 %; another label leaves the line
// without a rate.
Sources sources(QList<Item> lines)
{
    Sources s;
    s.lines = std::move(lines);
    s.settings = Json{{"eFakturaCompanyName", "Prodavnica d.o.o."},
                      {"eFakturaCompanyTaxId", "100000001"},
                      {"eFakturaCompanyBankAccount", "160-1-11"}};
    s.units = QList<UnitMeasures>{unit("KGM", "kg"), unit("H87", "kom")};
    s.taxRates = QList<TaxRate>{{20, QStringLiteral("Ђ")}, {10, QStringLiteral("Е")}};
    return s;
}

// The number and the buyer's name have blanks around them on purpose, so the body test can show
// that they are trimmed. Dates are day.month.year, as typed in the form, and leave the request as
// year-month-day.
Form form(const QString &type = QString::fromLatin1(kInvoice))
{
    Form f;
    f.documentType = type;
    f.periodCode = QStringLiteral("3");
    f.number = QStringLiteral(" 17 ");
    f.deliveryDate = QStringLiteral("01.03.2026");
    f.dueDate = QStringLiteral("15.03.2026");
    f.buyerName = QStringLiteral(" Kupac ");
    f.buyerTaxId = QStringLiteral("100000002");
    f.buyerCity = QStringLiteral("Beograd");
    return f;
}

// The amounts are keyed by tax group, written as category, dash and percent with two decimals,
// such as "S-20.00". The values are texts as typed, with a decimal comma.
EInvoicePrepaymentEntry entry(const QString &number, QMap<QString, QString> amounts)
{
    EInvoicePrepaymentEntry e;
    e.invoiceNumber = number;
    e.issueDate = QDate(2026, 2, 1).startOfDay();
    e.amounts = std::move(amounts);
    return e;
}

QStringList texts(const QList<Refusal> &alerts)
{
    QStringList out;
    for (const Refusal &r : alerts)
        out.append(r.text);
    return out;
}

// A default argument makes p a null text, and isNull then picks the translation without
// parameters. Expected alerts go through the same translation as the real ones, so the tests do
// not depend on the wording.
QString tk(const char *key, const QString &p = {})
{
    return p.isNull() ? l10n::tr(QLatin1String(key)) : l10n::tr(QLatin1String(key), {{"p", p}});
}

} // namespace

// Most tests call build() with a form and sources and look at three results: the alerts, the
// record, which may be missing, and whether it can be sent. A missing record and a record that is
// not sendable are different outcomes, and both are tested.
class TstEInvoiceRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The locale has to be set here because Qt Test runs initTestCase before the _data slots, and
    // those already translate the expected alerts.
    void initTestCase() { Localization::instance()->setLocale(QStringLiteral("en-US")); }

    void lineLosesItsUnitEndingAndTakesTheUnitCode()
    {
        Sources s = sources({line("Juice 1l /kom", 120, 2), line("Bread", 50, 1, "Е", std::nullopt)});
        // itemsFrom returns either the items or something else, so std::get throws if the lines
        // were refused. The ending " /kom" is cut off the first name because it repeats the line's
        // unit.
        const auto items = std::get<QList<EItem>>(itemsFrom(s));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].name, QStringLiteral("Juice 1l"));
        QCOMPARE(items[0].unitCode, QStringLiteral("H87"));
        QCOMPARE(items[0].taxPercent, 20.0);
        // No unit: the whole name, looked up as "kom".
        QCOMPARE(items[1].name, QStringLiteral("Bread"));
        QCOMPARE(items[1].unitCode, QStringLiteral("H87"));
        QCOMPARE(items[1].taxPercent, 10.0);
    }

    void lineThatCannotBeSentIsRefused_data()
    {
        QTest::addColumn<QList<Item>>("lines");
        QTest::addColumn<bool>("ratesKnown");
        QTest::addColumn<QString>("alert");
        // The alert shows the name with its unit ending, as it stands on the bill, not the
        // shortened name used for the items.
        QTest::newRow("no tax category") << QList<Item>{line("Tea /kom", 1, 1, "Ђ", "kom", std::nullopt)}
                                         << true << tk("eInvoice_articlesConfigErr", "Tea /kom");
        // Never at a guessed 20 %.
        QTest::newRow("label not among the rates") << QList<Item>{line("Tea /kom", 1, 1, "Ж")} << true
                                                   << tk("eInvoice_articlesConfigErr", "Tea /kom");
        QTest::newRow("no rates known") << QList<Item>{line("Tea /kom", 1, 1)} << false
                                        << tk("eInvoice_articlesConfigErr", "Tea /kom");
        QTest::newRow("no label") << QList<Item>{line("Tea /kom", 1, 1, QString())} << true
                                  << tk("eInvoice_articlesConfigErr", "Tea /kom");
        // "m" is not among the units of sources(), and the line gets the unit alert instead of the
        // general one.
        QTest::newRow("unit without code") << QList<Item>{line("Rope /m", 1, 1, "Ђ", "m")} << true
                                           << tk("eInvoice_articlesUnitConfigErr", "Rope /m");
    }

    void lineThatCannotBeSentIsRefused()
    {
        QFETCH(QList<Item>, lines);
        QFETCH(bool, ratesKnown);
        QFETCH(QString, alert);
        // line() puts exactly one label on an item, so the table writes "no label" as a null text,
        // and this loop turns it into a truly empty list.
        for (Item &l : lines)
            if (l.labels == QStringList{QString()})
                l.labels.clear();
        Sources s = sources(lines);
        // Clears the optional itself. This stands for rates that are not known at all, which is a
        // different case from a known list lacking the label.
        if (!ratesKnown)
            s.taxRates.reset();
        const Build b = build(form(), s);
        // The line's alert, then the empty list's; the record is held but not sendable.
        QCOMPARE(texts(b.alerts), (QStringList{alert, tk("eInvoice_noItems")}));
        QVERIFY(b.record);
        QVERIFY(b.record->items.isEmpty());
        QVERIFY(!b.sendable);
    }

    void ordinaryInvoiceBody()
    {
        Form f = form();
        // Three attachments without names, so that their generated ids can be checked further
        // down.
        f.attachments = QStringList{"QQ==", "Qg==", "Qw=="};
        Sources s = sources({line("Juice 1l /kom", 120, 2)});
        s.numberPrefix = QStringLiteral("A-");
        s.numberSuffix = QStringLiteral("-B");
        const Build b = build(f, s);
        QVERIFY(b.alerts.isEmpty());
        QVERIFY(b.sendable);
        const Json json = b.record->toJson();
        // Prefix, trimmed number and suffix are joined: "A-", " 17 " and "-B" give "A-17-B".
        QCOMPARE(json["invoiceNumber"], "A-17-B");
        QCOMPARE(json["type"], "Invoice");
        QCOMPARE(json["documentType"], "Invoice");
        QCOMPARE(json["actualDeliveryDate"], "2026-03-01");
        QCOMPARE(json["paymentDueDate"], "2026-03-15");
        QCOMPARE(json["customer"]["name"], "Kupac");
        QCOMPARE(json["supplier"]["name"], "Prodavnica d.o.o.");
        QCOMPARE(json["payeeFinancialAccount"], "160-1-11");
        // The total is present as null, while prepayments is left out entirely for an ordinary
        // invoice. The two checks are not interchangeable.
        QVERIFY(json["totalAmount"].is_null());
        QVERIFY(!json.contains("prepayments"));
        const QString document = l10n::tr(QStringLiteral("document"));
        QCOMPARE(json["attachments"].size(), 3u);
        // The generated ids count from 1, so the attachment at index 2 is number 3.
        QCOMPARE(QString::fromStdString(json["attachments"][2]["id"].get<std::string>()),
                 document + QStringLiteral(" 3"));
    }

    void noSupplierAssemblesNothing()
    {
        Sources s = sources({line("Tea /kom", 1, 1)});
        // Replaces the whole settings object, so the tax id and bank account are gone too. Still
        // just the one supplier alert is expected, and no record is assembled.
        s.settings = Json{{"eFakturaCompanyName", nullptr}};
        const Build b = build(form(), s);
        QCOMPARE(texts(b.alerts), QStringList{tk("eInvoice_supplierUndefined")});
        QVERIFY(!b.record);
    }

    void unreadableDateAssemblesNothing()
    {
        Form f = form();
        // The date has the right form, but February has no 31st day. It must be refused and not
        // rolled over into March.
        f.dueDate = QStringLiteral("31.02.2026");
        const Build b = build(f, sources({line("Tea /kom", 1, 1)}));
        QCOMPARE(b.alerts.size(), 1);
        QVERIFY(!b.record);
    }

    void advanceLines_data()
    {
        QTest::addColumn<QString>("amount20");
        QTest::addColumn<QString>("amount10");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QList<double>>("lineTotals");
        // Bill: 240,00 at 20 % and 1.100,00 at 10 %.
        QTest::newRow("comma decimals") << "2,5" << "" << "" << QList<double>{2.5};
        // A dot groups thousands, so "1.000" means one thousand and not one.
        QTest::newRow("dot groups thousands") << "" << "1.000" << "" << QList<double>{1000};
        QTest::newRow("both groups") << "240,00" << "1.100,00" << "" << QList<double>{240, 1100};
        // The limit is the group's total on the bill: 240,00 is accepted in the row above, and
        // 240,01 is refused with the group named in the alert.
        QTest::newRow("a cent above the group") << "240,01" << "" << tk("advancesItemAmountWarn", "S 20%")
                                                << QList<double>{};
        // An unreadable amount counts as zero, so "0" and "abc" together leave nothing to invoice.
        QTest::newRow("all zero") << "0" << "abc" << tk("advancesAmountsZero") << QList<double>{};
    }

    void advanceLines()
    {
        QFETCH(QString, amount20);
        QFETCH(QString, amount10);
        QFETCH(QString, alert);
        QFETCH(QList<double>, lineTotals);
        Form f = form(QString::fromLatin1(kPrepaymentInvoice));
        f.prepaymentBasis = QStringLiteral(" Ugovor 5 ");
        f.advanceAmounts = {{"S-20.00", amount20}, {"S-10.00", amount10}};
        // The lines give the groups their limits: 120 times 2 is 240 at 20 %, and 110 times 10 is
        // 1100 at 10 %.
        const Build b = build(f, sources({line("Juice /kom", 120, 2), line("Bread /kom", 110, 10, "Е")}));
        if (!alert.isEmpty()) {
            QCOMPARE(texts(b.alerts), QStringList{alert});
            QVERIFY(!b.record);
            return;
        }
        QVERIFY(b.sendable);
        QList<double> totals;
        // An advance invoice does not list the articles of the bill. It has one line with quantity
        // 1 for each tax group that was given an amount, named after the trimmed basis; a group
        // left blank gets no line.
        for (const EItem &item : b.record->items) {
            totals.append(item.totalAmount);
            QCOMPARE(item.unitCode, QStringLiteral("H87"));
            QCOMPARE(item.quantity, 1.0);
            QCOMPARE(item.name, l10n::tr(QStringLiteral("Advance")) + QStringLiteral(": Ugovor 5"));
        }
        QCOMPARE(totals, lineTotals);
        // The form does hold a delivery date, but for an advance it is sent as null.
        QVERIFY(b.record->toJson()["actualDeliveryDate"].is_null());
    }

    void prepaymentsOfAFinalInvoice_data()
    {
        QTest::addColumn<QList<EInvoicePrepaymentEntry>>("entries");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<Json>("prepayments");
        // Bill: 299,97 at 20 % (net 249,98, tax 50,00) and 110,00 at 10 % (100,00 + 10,00).
        QTest::newRow("none") << QList<EInvoicePrepaymentEntry>{} << tk("eInvoicePrepaymentRequired") << Json();
        // One good entry does not make up for an empty one: AV-2 uses no amount, so the whole
        // invoice is refused and the alert names that entry.
        QTest::newRow("one using nothing")
            << QList<EInvoicePrepaymentEntry>{entry("AV-1", {{"S-20.00", "10,00"}}), entry("AV-2", {})}
            << tk("eInvoicePrepaymentEmpty", "AV-2") << Json();
        // The limit applies to the sum over the entries. The first alone uses exactly the
        // permitted 299,98, and the second one's 0,01 takes the group over it.
        QTest::newRow("above the group's larger total")
            << QList<EInvoicePrepaymentEntry>{entry("AV-1", {{"S-20.00", "299,98"}}),
                                              entry("AV-2", {{"S-20.00", "0,01"}})}
            << tk("eInvoicePrepaymentUsedTooHigh", "S 20%") << Json();
        // The group may be used up to its net plus tax, a cent above its gross; a split of
        // (0, 0) leaves the group out of that entry.
        QTest::newRow("split per group in entry order")
            << QList<EInvoicePrepaymentEntry>{entry("AV-1", {{"S-20.00", "0,03"}}),
                                              entry("AV-2", {{"S-20.00", "299,95"}, {"S-10.00", "110,00"}})}
            << QString()
            << Json::parse(R"([
                {"invoiceNumber":"AV-1","issueDate":"2026-02-01","issuedOutsideSef":false,
                 "taxSubtotals":[{"taxCategory":"S","taxPercent":20.0,"taxableAmount":0.03,"taxAmount":0.0}]},
                {"invoiceNumber":"AV-2","issueDate":"2026-02-01","issuedOutsideSef":false,
                 "taxSubtotals":[{"taxCategory":"S","taxPercent":20.0,"taxableAmount":249.95,"taxAmount":50.0},
                                 {"taxCategory":"S","taxPercent":10.0,"taxableAmount":100.0,"taxAmount":10.0}]}])");
    }

    void prepaymentsOfAFinalInvoice()
    {
        QFETCH(QList<EInvoicePrepaymentEntry>, entries);
        QFETCH(QString, alert);
        QFETCH(Json, prepayments);
        Form f = form(QString::fromLatin1(kFinalInvoice));
        f.prepayments = entries;
        // 99.99 times 3 is 299.97. Its net part 249.975 rounds to 249.98 and its tax 49.995 to
        // 50.00, which together make 299.98. This is where the extra cent in the table comes from.
        const Build b = build(f, sources({line("Juice /kom", 99.99, 3), line("Bread /kom", 11, 10, "Е")}));
        if (!alert.isEmpty()) {
            QCOMPARE(texts(b.alerts), QStringList{alert});
            QVERIFY(!b.record);
            return;
        }
        QVERIFY(b.sendable);
        const Json json = b.record->toJson();
        QCOMPARE(json["items"].size(), 2u);
        // AV-1 uses 0.03, all of it net. AV-2 then takes the rest of the group, 249.95 net and
        // 50.00 tax, so the two entries add up to exactly 249.98 and 50.00. Splitting 299.95 by
        // itself would give 249.96 net and miss by a cent. Comparing the dumps also checks the
        // order of keys and entries.
        QCOMPARE(json["prepayments"].dump(), prepayments.dump());
    }

    void numberWithoutPrefixAndSuffix_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << "A-17-B" << "A-" << "-B" << "17";
        // Prefix and suffix are removed independently: if one is missing from the number, the
        // other is still taken off.
        QTest::newRow("no prefix in it") << "17-B" << "A-" << "-B" << "17";
        QTest::newRow("no suffix in it") << "A-17" << "A-" << "-B" << "17";
        QTest::newRow("none configured") << "A-17-B" << "" << "" << "A-17-B";
    }

    void numberWithoutPrefixAndSuffix()
    {
        QFETCH(QString, held);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, shown);
        QCOMPARE(removePrefixAndSuffix(held, prefix, suffix), shown);
    }

    void parsePriceCentsReadsShownAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("grouped") << "1.234,5" << qint64(123450);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("blank") << "  " << qint64(0);
        // Unreadable text gives 0, the same as an empty field, so a caller cannot tell the two
        // apart by the result.
        QTest::newRow("unreadable") << "x1" << qint64(0);
        QTest::newRow("cents") << " 0,03 " << qint64(3);
    }

    void parsePriceCentsReadsShownAmounts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QCOMPARE(parsePriceCents(text), cents);
    }

    void prepaidTotalIsCappedPerGroup()
    {
        const EInvoiceTotals totals =
            computeEInvoiceTotals(std::get<QList<EItem>>(itemsFrom(sources({line("Juice /kom", 99.99, 3)}))));
        using e_invoice_prepayments::prepaidCents;
        QCOMPARE(prepaidCents(totals, {entry("A", {})}), 0);
        // The same group is added up across entries: 3 cents and 3 cents make 6.
        QCOMPARE(prepaidCents(totals, {entry("A", {{"S-20.00", "0,03"}}), entry("B", {{"S-20.00", "0,03"}})}), 6);
        // Used in full: net plus tax, a cent above the invoice total.
        QCOMPARE(prepaidCents(totals, {entry("A", {{"S-20.00", "500"}})}), 29998);
        // The invoice total comes from the line amount, 299.97, while the cap above is 299.98. An
        // entry of 500 is cut to that cap and not refused, unlike in build().
        QCOMPARE(totals.grandTotalCents, 29997);
    }

    void foundPrepaymentInvoices()
    {
        const auto found = [](const QString &number, std::optional<QString> status, bool dated) {
            EInvoice e;
            e.invoiceNumber = number;
            e.status = status;
            if (dated)
                e.issueDate = Timestamp(QDate(2026, 1, 5).startOfDay());
            return e;
        };
        // One candidate for each outcome: AV-1 is already among the entries, AV-2 and AV-4 have
        // statuses that rule them out, and AV-3 stays although it has no date.
        const QList<EInvoice> list = {found("AV-1", "Sent", true), found("AV-2", "Storno", true),
                                      found("AV-3", "Approved", false), found("AV-4", "Rejected", true)};
        const QList<EInvoice> pickable =
            e_invoice_prepayments::pickablePrepayments(list, {entry("AV-1", {})});
        QCOMPARE(pickable.size(), 1);
        QCOMPARE(pickable[0].invoiceNumber, QStringLiteral("AV-3"));
        // Without its issue date the entry is not made up: the date must be asked for.
        QVERIFY(!e_invoice_prepayments::entryFromFound(pickable[0]));
        const auto dated = e_invoice_prepayments::entryFromFound(list[0]);
        QVERIFY(dated);
        QCOMPARE(dated->issueDate.date(), QDate(2026, 1, 5));
        // An invoice found in the list is not marked as issued outside SEF.
        QVERIFY(!dated->issuedOutsideSef);
    }
};

QTEST_GUILESS_MAIN(TstEInvoiceRequest)
#include "tst_e_invoice_request.moc"
