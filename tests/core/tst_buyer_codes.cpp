// Buyer identification and cost-centre texts: reading a stored text into code and value,
// writing it back, the characters a value may hold, and the checks made when the bill is
// issued.
#include "core/models/invoice/invoice.h"
#include "core/rules/buyer_codes.h"
#include "core/rules/invoice_validation.h"

#include <QTest>

using buyer_codes::Kind;

// Lets the columns hold these types. The optionals matter: a missing code or text has to stay
// distinct from an empty one.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TstBuyerCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In rows without a usable code the whole text is expected as the value, so reading loses
    // nothing the user has stored.
    void storedTextReadsAsCodeAndValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<std::optional<int>>("code");
        QTest::addColumn<QString>("value");
        // Only the first colon separates: code 12, value 1002:5501.
        QTest::newRow("value with its own colon") << "12:1002:5501" << Kind::BuyerId << std::optional<int>(12) << "1002:5501";
        QTest::newRow("unknown code") << "99:100" << Kind::BuyerId << std::optional<int>() << "99:100";
        QTest::newRow("cost-centre code") << "20:AB12" << Kind::CostCenter << std::optional<int>(20) << "AB12";
        // Code 12 is known for buyers but not for cost centres, so the kind decides whether the
        // same prefix is read as a code or as part of the value.
        QTest::newRow("buyer-only code as cost centre") << "12:X" << Kind::CostCenter << std::optional<int>() << "12:X";
        QTest::newRow("no colon") << "4711" << Kind::BuyerId << std::optional<int>() << "4711";
        // The code is read even with nothing behind it. This is the one row that is not written
        // back, since an empty value writes no text.
        QTest::newRow("empty value") << "10:" << Kind::BuyerId << std::optional<int>(10) << "";
        QTest::newRow("code not a number") << "A1:2" << Kind::BuyerId << std::optional<int>() << "A1:2";
        QTest::newRow("last code") << "40:x" << Kind::CostCenter << std::optional<int>(40) << "x";
    }
    void storedTextReadsAsCodeAndValue()
    {
        QFETCH(QString, text);
        QFETCH(Kind, kind);
        QFETCH(std::optional<int>, code);
        QFETCH(QString, value);
        const buyer_codes::Parsed parsed = buyer_codes::read(text, kind);
        QCOMPARE(parsed.code, code);
        QCOMPARE(parsed.value, value);
        // What was read writes back the same when it has a value.
        if (!value.isEmpty())
            QCOMPARE(buyer_codes::write(parsed.code, parsed.value), std::optional<QString>(text));
    }

    // Writing gives either a complete text or none. The value is trimmed first, so blanks around
    // it do not reach the bill.
    void valueWritesTrimmedOrNotAtAll_data()
    {
        QTest::addColumn<std::optional<int>>("code");
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("code and value") << std::optional<int>(10) << " 101010101 " << std::optional<QString>("10:101010101");
        QTest::newRow("no code") << std::optional<int>() << "4711" << std::optional<QString>("4711");
        // A chosen code does not make up for a missing value: the result is no text, not a bare
        // "10:".
        QTest::newRow("spaces only") << std::optional<int>(10) << "   " << std::optional<QString>();
        QTest::newRow("empty without code") << std::optional<int>() << "" << std::optional<QString>();
    }
    void valueWritesTrimmedOrNotAtAll()
    {
        QFETCH(std::optional<int>, code);
        QFETCH(QString, value);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(buyer_codes::write(code, value), text);
    }

    void onlyPrintableAsciiIsAValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << "123456789" << true;
        // Space and tilde are the first and the last printable ASCII characters, so this row
        // checks both ends of the range.
        QTest::newRow("space and tilde") << "A B~" << true;
        QTest::newRow("cyrillic") << QStringLiteral("ПИБ") << false;
        QTest::newRow("tab") << "12\t3" << false;
        // Emptiness is no matter of characters, so it passes here; an empty field is reported when
        // the bill is issued, with 2805.
        QTest::newRow("empty") << "" << true;
    }
    void onlyPrintableAsciiIsAValue()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(buyer_codes::isValidValue(value), valid);
    }

    // Checks size and both ends of the buyer table and the full cost-centre table, so adding or
    // moving a code there has to be done here too.
    void codeTablesKeepTheirOrder()
    {
        QCOMPARE(buyer_codes::codes(Kind::BuyerId).size(), 19);
        QCOMPARE(buyer_codes::codes(Kind::BuyerId).first(), 10);
        QCOMPARE(buyer_codes::codes(Kind::BuyerId).last(), 40);
        QCOMPARE(buyer_codes::codes(Kind::CostCenter),
                 (QList<int>{10, 11, 20, 21, 30, 31, 32, 33, 40}));
        QCOMPARE(buyer_codes::labelKey(20, Kind::BuyerId), QStringLiteral("buyerId20"));
        // Without a code the label falls back to the general text of the kind.
        QCOMPARE(buyer_codes::labelKey(std::nullopt, Kind::CostCenter), QStringLiteral("buyerCostCenterId"));
        // Only the beginning is compared: the code and the separator are fixed, the label behind
        // them is not checked.
        QVERIFY(buyer_codes::menuText(20, Kind::BuyerId).startsWith(QStringLiteral("20: ")));
    }

    void issuingChecksTheBuyerFields_data()
    {
        QTest::addColumn<std::optional<QString>>("buyerId");
        QTest::addColumn<std::optional<QString>>("costCenter");
        QTest::addColumn<QStringList>("errors"); // "property=code"
        // The code and colon count towards the length: 3 characters of "10:" plus 17 digits make
        // 20, and one digit more makes 21 and gives 2803.
        const QString twenty = QStringLiteral("10:") + QString(17, u'1');
        QTest::newRow("20 characters pass") << std::optional<QString>(twenty) << std::optional<QString>() << QStringList{};
        QTest::newRow("21 characters") << std::optional<QString>(twenty + u'1') << std::optional<QString>()
                                       << QStringList{"buyerId=2803"};
        // A buyer id that is present but empty is an error of its own, unlike an absent one, which
        // passes as long as there is no cost centre.
        QTest::newRow("empty buyer id") << std::optional<QString>(QString()) << std::optional<QString>()
                                        << QStringList{"buyerId=2805"};
        QTest::newRow("empty cost centre") << std::optional<QString>("10:1") << std::optional<QString>(QString())
                                           << QStringList{"buyerCostCenterId=2805"};
        QTest::newRow("51-character cost centre") << std::optional<QString>("10:1")
                                                  << std::optional<QString>(QString(51, u'1'))
                                                  << QStringList{"buyerCostCenterId=2801"};
        QTest::newRow("cost centre without buyer") << std::optional<QString>() << std::optional<QString>("20:AB")
                                                   << QStringList{"buyerId=2800"};
        // An empty buyer id breaks two rules at once: it is empty, and it leaves the cost centre
        // without a buyer. Both codes are expected, in this order.
        QTest::newRow("cost centre with empty buyer") << std::optional<QString>(QString()) << std::optional<QString>("20:AB")
                                                      << QStringList{"buyerId=2805", "buyerId=2800"};
    }
    // Issues an otherwise ordinary bill, one line of 10 paid with 10, and picks out what
    // validation says about the two buyer fields.
    void issuingChecksTheBuyerFields()
    {
        QFETCH(std::optional<QString>, buyerId);
        QFETCH(std::optional<QString>, costCenter);
        QFETCH(QStringList, errors);
        Invoice bill = Invoice::newBill();
        Item line;
        line.name = QStringLiteral("Хлеб");
        line.quantity = 1;
        line.unitPrice = 10;
        line.totalAmount = 10;
        line.labels = {QStringLiteral("Ђ")};
        bill.items = {line};
        Payment cash;
        cash.amount = 10;
        bill.payment = {cash};
        bill.buyerId = buyerId;
        bill.buyerCostCenterId = costCenter;
        const ErrorResponse response = validateInvoiceRequest(bill);
        QStringList found;
        // The list of errors is optional; when it is absent the loop has nothing to run over and
        // the bill counts as having none.
        for (const ModelState &state : response.modelState.value_or(QList<ModelState>{})) {
            const QString property = state.property.value_or(QString());
            // Errors on other fields are skipped, so the rows depend on the buyer rules alone.
            if (property != u"buyerId" && property != u"buyerCostCenterId")
                continue;
            // One entry can hold several codes, and each becomes its own property=code text to
            // match the form of the rows.
            for (const QString &code : state.errors)
                found << property + u'=' + code;
        }
        QCOMPARE(found, errors);
    }
};

QTEST_GUILESS_MAIN(TstBuyerCodes)
#include "tst_buyer_codes.moc"
