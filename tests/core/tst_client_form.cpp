// The buyer form's rules: a stored number as type and value and back, the field checks, the
// record a save sends, which stored buyer a save may write to, a registry company taken
// over, and the buyer list's search request and count.
#include "core/rules/client_form.h"

#include <QTest>

// Test table columns go through Qt's meta-type system, so the optional types and Client are
// declared to it here. QList<Client> needs no line of its own, because Qt derives it once Client
// is declared.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(Client)

namespace {

// Builds a buyer as a look-up would return it. The name is made from the number, so buyers with
// different numbers also differ by name.
Client stored(const QString &uuid, const QString &number)
{
    Client c;
    c.uuid = uuid;
    c.clientName = QStringLiteral("Купац ") + number;
    c.clientNumber = number;
    return c;
}

} // namespace

class TstClientForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the first colon splits a number, and only when digits stand before it: "12:111:22"
    // gives type 12 and value "111:22", so the value may itself hold a colon.
    void storedNumberOpensAsTypeAndValueAndSavesBackUnchanged_data()
    {
        QTest::addColumn<std::optional<QString>>("number");
        QTest::addColumn<std::optional<int>>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("budget user") << std::optional<QString>("12:111:22") << std::optional<int>(12) << "111:22";
        QTest::newRow("no colon") << std::optional<QString>("4711") << std::optional<int>() << "4711";
        // A numeric code is kept as the type even if it is not a known one. Falling back to "no
        // type" here would change what the buyer form shows for such a record.
        QTest::newRow("code outside the table") << std::optional<QString>("99:100") << std::optional<int>(99) << "100";
        // Letters before the colon make no type, so the whole text, colon included, becomes the
        // value. Cutting off "AB" would lose it on the next save.
        QTest::newRow("letters before the colon") << std::optional<QString>("AB:100") << std::optional<int>() << "AB:100";
        QTest::newRow("none") << std::optional<QString>() << std::optional<int>() << "";
    }
    void storedNumberOpensAsTypeAndValueAndSavesBackUnchanged()
    {
        QFETCH(std::optional<QString>, number);
        QFETCH(std::optional<int>, type);
        QFETCH(QString, value);
        const client_form::BuyerId id = client_form::readBuyerId(number);
        QCOMPARE(id.type, type);
        QCOMPARE(id.value, value);
        // The way back must give the exact stored number: type 99 and value "100" join to
        // "99:100", no type and "4711" stay "4711", and no type with an empty value gives no
        // number, not an empty one.
        QCOMPARE(client_form::writeBuyerId(id.type, id.value), number);
    }

    void typeWithoutValueStoresNoNumber()
    {
        // A value of blanks counts as empty, so the chosen type is dropped with it and no bare
        // "10:" is stored.
        QCOMPARE(client_form::writeBuyerId(10, QStringLiteral("  ")), std::optional<QString>());
    }

    // Each row fills one field and names the error key expected for it; an empty key means the
    // whole form passes.
    void checksOnSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // empty: passes
        QTest::newRow("Cyrillic in the buyer id") << "buyerId" << QStringLiteral("10:1ж") << "errorBuyerIdFormat";
        QTest::newRow("ASCII buyer id") << "buyerId" << "10:123 ~x" << "";
        // The rows from 7 to 14 digits fix both edges: 8 and 13 digits pass, one fewer than 8 or
        // one more than 13 fails. Lengths in between have no row.
        QTest::newRow("7 digits") << "identificationNumber" << "1234567" << "errorLongMbr";
        QTest::newRow("8 digits") << "identificationNumber" << "12345678" << "";
        QTest::newRow("13 digits") << "identificationNumber" << "1234567890123" << "";
        QTest::newRow("14 digits") << "identificationNumber" << "12345678901234" << "errorLongMbr";
        QTest::newRow("empty e-mail") << "email" << "" << "";
        QTest::newRow("domain without a dot") << "email" << "kupac@primer" << "errorEmailFormat";
        QTest::newRow("good e-mail") << "email" << "kupac@primer.rs" << "";
        // The upper limit is exclusive: "99,99" passes and "100,00" fails. The text uses a decimal
        // comma, as typed in the form.
        QTest::newRow("discount 100") << "discount" << "100,00" << "errorDiscount";
        QTest::newRow("discount 99,99") << "discount" << "99,99" << "";
        QTest::newRow("discount 0") << "discount" << "0,00" << "";
    }
    void checksOnSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        client_form::Fields f;
        // With only the name filled and the other fields at their defaults, the form passes, so
        // any failure comes from the field that the row sets.
        f.name = QStringLiteral("Купац");
        // A field name without a branch of its own ends up in the discount. A row for a further
        // field therefore needs a new branch, or it would test the discount instead.
        if (field == u"buyerId")
            f.buyerIdValue = text;
        else if (field == u"identificationNumber")
            f.identificationNumber = text;
        else if (field == u"email")
            f.email = text;
        else
            f.discount = text;
        const auto failed = client_form::check(f);
        if (error.isEmpty()) {
            QVERIFY(failed.isEmpty());
        } else {
            // Exactly one failure is expected, as a pair of field name and error key. This also
            // catches a check that reports the right error under the wrong field.
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed.first().first, field);
            QCOMPARE(failed.first().second, error);
        }
    }

    // A discount of "0,00" is stored like an empty one, as no value, while "12,50" becomes the
    // number 12.5.
    void recordIsTrimmedAndDropsWhatIsEmpty_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<std::optional<double>>("stored");
        QTest::newRow("12,50") << "12,50" << std::optional<double>(12.5);
        QTest::newRow("0") << "0,00" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void recordIsTrimmedAndDropsWhatIsEmpty()
    {
        QFETCH(QString, discount);
        // This local hides the helper function of the same name, so stored(...) cannot be called
        // in this test.
        QFETCH(std::optional<double>, stored);
        client_form::Fields f;
        // Blanks are put around the texts on purpose. Only the outer ones may go: the space inside
        // "Петар ПР" has to stay.
        f.name = QStringLiteral("  Петар ПР ");
        f.buyerIdType = 10;
        f.buyerIdValue = QStringLiteral(" 112873458 ");
        f.street = QStringLiteral(" Темеринска 102 ");
        f.discount = discount;
        const Client c = client_form::record(f, QStringLiteral("u-1"));
        QCOMPARE(c.uuid, std::optional<QString>(QStringLiteral("u-1")));
        QCOMPARE(c.status, 1);
        QCOMPARE(c.clientName, QStringLiteral("Петар ПР"));
        // The value is trimmed before it is joined to the type; otherwise the blank would end up
        // after the colon, as in "10: 112873458".
        QCOMPARE(c.clientNumber, std::optional<QString>(QStringLiteral("10:112873458")));
        QCOMPARE(c.street, std::optional<QString>(QStringLiteral("Темеринска 102")));
        // The two fields left unset here differ in the record: the e-mail is present as an empty
        // text, while externalId has no value at all.
        QCOMPARE(c.email, std::optional<QString>(QString()));
        QCOMPARE(c.externalId, std::optional<QString>());
        QCOMPARE(c.defaultDiscount, stored);
    }

    // A stored buyer always writes to its own record; only a buyer without uuid (a
    // registry company's) is matched, and only by an equal number.
    void saveWritesToTheRightBuyer_data()
    {
        QTest::addColumn<std::optional<QString>>("uuid");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QList<Client>>("found");
        QTest::addColumn<std::optional<QString>>("target");
        // These two buyers are what a pattern search for "12_4" can bring back, since "_" stands
        // for any one character in an SQL LIKE pattern. The equal number comes second, so taking
        // the first hit would pick the wrong buyer.
        const QList<Client> likeBoth{stored(QStringLiteral("b"), QStringLiteral("1234")),
                                     stored(QStringLiteral("a"), QStringLiteral("12_4"))};
        QTest::newRow("edited buyer keeps its uuid though the pattern matches another")
            << std::optional<QString>("a") << "12_4" << false << likeBoth << std::optional<QString>("a");
        QTest::newRow("edited buyer with one other of its number")
            << std::optional<QString>("a") << "10:1" << false << QList<Client>{stored(QStringLiteral("b"), QStringLiteral("10:1"))}
            << std::optional<QString>("a");
        // "1234" is passed over because it only fits the pattern; "12_4" is equal as text, so the
        // save goes to buyer "a".
        QTest::newRow("company's buyer: the one equal number")
            << std::optional<QString>() << "12_4" << false << likeBoth << std::optional<QString>("a");
        // "1_34" fits "1234" as a pattern but equals nothing found. The empty target means a new
        // record, so buyer "b" is not overwritten.
        QTest::newRow("company's buyer: only a pattern match is new")
            << std::optional<QString>() << "1_34" << false
            << QList<Client>{stored(QStringLiteral("b"), QStringLiteral("1234"))} << std::optional<QString>();
        // With two equal numbers there is no telling which buyer is meant, so neither is chosen
        // and the target stays empty.
        QTest::newRow("company's buyer: two equal numbers is new")
            << std::optional<QString>() << "10:5" << false
            << QList<Client>{stored(QStringLiteral("a"), QStringLiteral("10:5")), stored(QStringLiteral("b"), QStringLiteral("10:5"))}
            << std::optional<QString>();
        // An explicit request for a new buyer outranks the uuid: "a" is given, yet the target is
        // empty.
        QTest::newRow("new buyer asked for")
            << std::optional<QString>("a") << "10:5" << true << QList<Client>{} << std::optional<QString>();
    }
    void saveWritesToTheRightBuyer()
    {
        QFETCH(std::optional<QString>, uuid);
        QFETCH(QString, number);
        QFETCH(bool, isNew);
        QFETCH(QList<Client>, found);
        QFETCH(std::optional<QString>, target);
        Client given;
        given.uuid = uuid;
        given.clientNumber = number;
        // A look-up is needed only when the uuid is missing and no new buyer was asked for. The
        // other rows still pass found buyers where they have them, to show that these do not sway
        // the target.
        QCOMPARE(client_form::needsLookUp(given, isNew), !uuid && !isNew);
        QCOMPARE(client_form::targetUuid(given, isNew, found), target);
    }

    // The budget id decides the number: with tax id "100" and budget id "77" the buyer gets type
    // 12, value "100:77" and the cir flag. An empty budget id counts as none and gives type 10
    // with the tax id alone.
    void companyTakeOver_data()
    {
        QTest::addColumn<std::optional<QString>>("budgetId");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("cir");
        QTest::newRow("budget user") << std::optional<QString>("77") << 12 << "100:77" << true;
        QTest::newRow("empty budget id") << std::optional<QString>("") << 10 << "100" << false;
        QTest::newRow("no budget id") << std::optional<QString>() << 10 << "100" << false;
    }
    void companyTakeOver()
    {
        QFETCH(std::optional<QString>, budgetId);
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(bool, cir);
        CompanySearch company;
        company.name = QStringLiteral("Дом здравља");
        company.taxId = QStringLiteral("100");
        company.budgetId = budgetId;
        company.registrationId = QStringLiteral("08035431");
        // E-mail and discount are filled beforehand because the take-over must leave them alone,
        // while it replaces the name and the identification number.
        client_form::Fields before;
        before.email = QStringLiteral("stari@primer.rs");
        before.discount = QStringLiteral("5,00");
        const client_form::Fields after = client_form::takeOverCompany(before, company);
        QCOMPARE(after.buyerIdType, std::optional<int>(type));
        QCOMPARE(after.buyerIdValue, value);
        QCOMPARE(after.cir, cir);
        QCOMPARE(after.name, QStringLiteral("Дом здравља"));
        QCOMPARE(after.identificationNumber, QStringLiteral("08035431"));
        QCOMPARE(after.email, before.email);
        QCOMPARE(after.discount, before.discount);
        // The registry row's add button gives the same number; the clients screen's own
        // take-over always type 10.
        QCOMPARE(company.client().clientNumber, client_form::writeBuyerId(type, value));
        // The budget user's row shows the difference: the line above expects "12:100:77" for the
        // same company, this one "10:100".
        QCOMPARE(Client::fromCompany(company).clientNumber, std::optional<QString>(QStringLiteral("10:100")));
    }

    void listRequestBody_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QByteArray>("body");
        // The expected filter, with one condition per searched property. A single arg() call
        // replaces every %1, and the percent signs around it remain, so "Ан" gives "%Ан%" in all
        // six places.
        const QByteArray six = R"({"type":"OR","conditions":[{"property":"clientName","op":"~","value":"%%1%"},)"
                               R"({"property":"clientNumber","op":"~","value":"%%1%"},)"
                               R"({"property":"identificationNumber","op":"~","value":"%%1%"},)"
                               R"({"property":"email","op":"~","value":"%%1%"},)"
                               R"({"property":"phone","op":"~","value":"%%1%"},)"
                               R"({"property":"externalId","op":"~","value":"%%1%"}]})";
        // Before anything is typed the filter is null, which is not the same as a cleared search
        // box, tested in the last row.
        QTest::newRow("first search") << std::optional<QString>() << false
                                      << QByteArray(R"({"filter":null,"order":[{"property":"clientName","direction":"+"}],"limit":500})");
        QTest::newRow("typed, descending")
            << std::optional<QString>("Ан") << true
            << (R"({"filter":)" + QString::fromUtf8(six).arg(QStringLiteral("Ан")).toUtf8()
                + R"(,"order":[{"property":"clientName","direction":"-"}],"limit":500})");
        // Clearing the box leaves an empty text, not a missing one, so all six conditions are
        // still sent, each with the value "%%".
        QTest::newRow("cleared") << std::optional<QString>("") << false
                                 << (R"({"filter":)" + QString::fromUtf8(six).arg(QString()).toUtf8()
                                     + R"(,"order":[{"property":"clientName","direction":"+"}],"limit":500})");
    }
    void listRequestBody()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, descending);
        QFETCH(QByteArray, body);
        std::optional<Filter> filter;
        if (text)
            filter = client_form::textFilter(*text);
        // Both sides are compared as parsed JSON, so spacing in the expected text does not matter.
        QCOMPARE(client_form::listRequest(filter, descending).toJson(), Json::parse(body.toStdString()));
    }

    void countText_data()
    {
        QTest::addColumn<std::optional<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("no answer yet") << std::optional<int>() << "...";
        QTest::newRow("499") << std::optional<int>(499) << "499";
        // 500 is also the limit that the list request sends, so a full answer may have been cut
        // short and is shown as "500+"; 499 is an exact count.
        QTest::newRow("500") << std::optional<int>(500) << "500+";
        // Zero rows is an answer and shows "0"; only a missing count shows the dots.
        QTest::newRow("none") << std::optional<int>(0) << "0";
    }
    void countText()
    {
        QFETCH(std::optional<int>, rows);
        QFETCH(QString, text);
        QCOMPARE(client_form::countText(rows), text);
    }
};

QTEST_GUILESS_MAIN(TstClientForm)
#include "tst_client_form.moc"
