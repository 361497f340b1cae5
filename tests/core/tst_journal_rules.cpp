// The journal's own rules: the search answer's lines, the search bodies, which numbers may
// be sent, which verification links may be opened, and the receipt menu.
#include "core/models/invoice/invoice_result.h"
#include "core/rules/journal_rules.h"
#include "core/rules/receipt_options.h"
#include "core/rules/verification_link.h"

#include <QDate>
#include <QTest>

using journal::NumberIntent;
using receipt_options::PreviewOption;

// Table columns are carried in QVariant, so the test's own column types are declared to Qt's
// meta-type system. That is what lets a complete receipt, or an expected intent, sit in a row and
// come back out through QFETCH.
Q_DECLARE_METATYPE(TransactionResponse)

Q_DECLARE_METATYPE(NumberIntent)

class TestJournalRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the slot ending in _data fills a table first, then the slot of
    // the same name without the suffix runs once per row. Rename both together, or QFETCH finds no
    // table to read.
    void answerLinesTakeMemberNames_data();
    void answerLinesTakeMemberNames();
    void shortLinesAreLeftOutNotReadOutOfRange();
    void searchBodyHasNineKeysInOrder();
    void dateRangeBodyOfOneDayAndTwo();
    void numbersAreCheckedBeforeAnyRequest_data();
    void numbersAreCheckedBeforeAnyRequest();
    void onlyVerificationSiteLinksAreAccepted_data();
    void onlyVerificationSiteLinksAreAccepted();
    void menuFollowsKindRightsAndRemoteness_data();
    void menuFollowsKindRightsAndRemoteness();
    void savedNameNeedsAKnownFormat_data();
    void savedNameNeedsAKnownFormat();
};

void TestJournalRules::answerLinesTakeMemberNames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mapped");
    // Only the second and third fields are translated: code 1 becomes Proforma and code 0 becomes
    // Sale. The number, the time with its offset and the amount must come through character for
    // character.
    QTest::newRow("proforma sale") << "AB12CD34-EF56GH78-7,1,0,2026-12-01T10:15:00+01:00,1250.50"
                                   << "AB12CD34-EF56GH78-7,Proforma,Sale,2026-12-01T10:15:00+01:00,1250.50";
    QTest::newRow("advance refund") << "N-1-2,4,1,2026-12-01T10:15:00Z,-5.00" << "N-1-2,Advance,Refund,2026-12-01T10:15:00Z,-5.00";
    // A code without a known name is passed on as it arrived, so a new kind of receipt still shows
    // up as a line instead of vanishing.
    QTest::newRow("unknown codes stay") << "N-1-3,7,x,t,1.00" << "N-1-3,7,x,t,1.00";
    // Five fields are the minimum, not the exact count: a sixth stays in the mapped text, while
    // the row's accessors go on reading the first five by position.
    QTest::newRow("extra fields stay") << "N-1-4,2,0,t,1.00,more" << "N-1-4,Copy,Sale,t,1.00,more";
}

void TestJournalRules::answerLinesTakeMemberNames()
{
    QFETCH(QString, line);
    QFETCH(QString, mapped);
    // mapLine returns an optional, so the expected text is wrapped in one too. A line rejected by
    // mistake then fails the comparison instead of being dereferenced.
    QCOMPARE(journal::mapLine(line), std::optional<QString>(mapped));
    // readAnswer gets the raw line, not the mapped one. Comparing its accessors with the pieces of
    // the mapped text shows that both routes translate the codes alike.
    const QList<journal::JournalLine> rows = journal::readAnswer({line});
    // QCOMPARE returns from the test on a mismatch, so this size check also guards the rows[0]
    // reads below.
    QCOMPARE(rows.size(), 1);
    const QStringList fields = mapped.split(u',');
    QCOMPARE(rows[0].number(), fields[0]);
    QCOMPARE(rows[0].invoiceType(), fields[1]);
    QCOMPARE(rows[0].transactionType(), fields[2]);
    QCOMPARE(rows[0].dateTime(), fields[3]);
    QCOMPARE(rows[0].amount(), fields[4]);
}

void TestJournalRules::shortLinesAreLeftOutNotReadOutOfRange()
{
    // The second entry has three fields and the third is empty, so both fall short of five. They
    // are dropped without an error and the good lines around them keep their order.
    const QStringList answer{QStringLiteral("A-B-1,0,0,t,1.00"), QStringLiteral("A-B-2,0,0"),
                             QString(), QStringLiteral("A-B-3,0,1,t,2.00")};
    QCOMPARE(journal::mapLines(answer),
             (QStringList{QStringLiteral("A-B-1,Normal,Sale,t,1.00"), QStringLiteral("A-B-3,Normal,Refund,t,2.00")}));
    const QList<journal::JournalLine> rows = journal::readAnswer(answer);
    QCOMPARE(rows.size(), 2);
    // The survivor from index 3 of the answer now stands at index 1: dropped lines leave no empty
    // rows behind, so row indexes must not be used to look back into the answer.
    QCOMPARE(rows[1].number(), QStringLiteral("A-B-3"));
    // Four fields is the nearest miss to the required five, and the result is an empty optional
    // rather than a partly filled line.
    QVERIFY(!journal::JournalLine::read(QStringLiteral("only,four,fields,here")));
}

void TestJournalRules::searchBodyHasNineKeysInOrder()
{
    // The input is the search form's state: dotted dates in one text, amounts with a comma for
    // decimals, and check lists whose entries carry a label, a flag and a value.
    const Json map = Json::parse(R"({
        "invoiceNumber": "AB12CD34-EF56GH78-", "dateRange": "01.12.2026-03.12.2026",
        "amountFrom": "1.234,50", "amountTo": "",
        "invoiceTypes": [{"label": "N", "isChecked": true, "value": "Normal"},
                         {"label": "P", "isChecked": false, "value": "Proforma"},
                         {"label": "A", "isChecked": true, "value": "Advance"}],
        "transactionTypes": [{"label": "S", "isChecked": true, "value": "Sale"}],
        "referentDocumentNumber": "AB12CD34-EF56GH78-",
        "buyerId": "10:123",
        "paymentTypes": [{"label": "c", "isChecked": true}, {"label": "d", "isChecked": true, "value": "Card"}]})");
    const Json body = journal::searchBody(map);
    QStringList keys;
    // Keys are gathered in the order the body stores them, so the comparison below covers order as
    // well as presence. It also shows that dateRange is split into two keys and that invoiceNumber
    // is not sent under its own name.
    for (auto it = body.begin(); it != body.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, (QStringList{"fromDate", "toDate", "invoiceTypes", "transactionTypes", "amountFrom",
                                "amountTo", "referentDocumentNumber", "buyerId", "paymentTypes"}));
    QCOMPARE(body["fromDate"], Json("2026-12-01"));
    QCOMPARE(body["toDate"], Json("2026-12-03"));
    // The values of ticked entries are sent, not their labels; Proforma is left out because its
    // flag is false.
    QCOMPARE(body["invoiceTypes"], Json::parse(R"(["Normal", "Advance"])"));
    // The dot groups thousands and the comma marks decimals, so "1.234,50" is sent as the number
    // 1234.5 rather than as text.
    QCOMPARE(body["amountFrom"], Json(1234.5));
    // An empty amount keeps its key with a null value; leaving the key out would break the fixed
    // list of nine.
    QVERIFY(body["amountTo"].is_null());
    QVERIFY(body["referentDocumentNumber"].is_null()); // no counter: no referent
    QCOMPARE(body["buyerId"], Json("10:123"));
    // The first payment entry is ticked but has no value, so it is skipped instead of adding a
    // null to the list or failing the search.
    QCOMPARE(body["paymentTypes"], Json::parse(R"(["Card"])"));
}

void TestJournalRules::dateRangeBodyOfOneDayAndTwo()
{
    // A single day fills both ends, giving a range that starts and finishes on 5 December.
    QCOMPARE(journal::dateRangeBody(QStringLiteral("05.12.2026")),
             Json::parse(R"({"fromDate": "2026-12-05", "toDate": "2026-12-05"})"));
    // Blanks around the hyphen are tolerated; the range in the search body test has none.
    QCOMPARE(journal::dateRangeBody(QStringLiteral("01.12.2026 - 05.12.2026")),
             Json::parse(R"({"fromDate": "2026-12-01", "toDate": "2026-12-05"})"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // An empty range falls back to the current local date instead of leaving the start open.
    QCOMPARE(journal::dateRangeBody(QString())["fromDate"], Json(today.toStdString()));
}

void TestJournalRules::numbersAreCheckedBeforeAnyRequest_data()
{
    // The two expectations differ in strictness. A remote number needs two groups of eight
    // characters and a numeric counter, whereas the local intent looks up three filled parts even
    // when their lengths or alphabet differ.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<NumberIntent>("local");
    QTest::newRow("valid") << "AB12CD34-EF56GH78-17" << true << NumberIntent::LookUp;
    // Blanks around the number are ignored by both checks, unlike the blank inside a number
    // further down, which is refused.
    QTest::newRow("valid, spaces around") << "  AB12CD34-EF56GH78-17 " << true << NumberIntent::LookUp;
    QTest::newRow("older local number") << "АБ12-ЦД34-5" << false << NumberIntent::LookUp;
    // With the counter missing or still empty the number cannot name one receipt, so the text is
    // treated as a search rather than as a mistake.
    QTest::newRow("two parts") << "AB12CD34-EF56GH78" << false << NumberIntent::Search;
    QTest::newRow("no counter yet") << "AB12CD34-EF56GH78-" << false << NumberIntent::Search;
    QTest::newRow("seven characters") << "AB12CD3-EF56GH78-17" << false << NumberIntent::LookUp;
    QTest::newRow("letter in the counter") << "AB12CD34-EF56GH78-1A" << false << NumberIntent::LookUp;
    // A slash or question mark would change the path or query of a URL built from the number. Such
    // text is refused outright, not turned into a search.
    QTest::newRow("slash") << "AB12CD34-EF56/H78-17" << false << NumberIntent::Refused;
    QTest::newRow("query") << "AB12CD34-EF56GH78-17?print=true" << false << NumberIntent::Refused;
    // This has three filled parts like a number that is looked up, so the dots alone cause the
    // refusal.
    QTest::newRow("dots") << "..-EF56GH78-17" << false << NumberIntent::Refused;
    QTest::newRow("space inside") << "AB12CD34-EF56 GH78-17" << false << NumberIntent::Refused;
    QTest::newRow("empty") << "" << false << NumberIntent::Search;
}

void TestJournalRules::numbersAreCheckedBeforeAnyRequest()
{
    QFETCH(QString, typed);
    QFETCH(bool, remote);
    QFETCH(NumberIntent, local);
    QCOMPARE(journal::isRemoteReceiptNumber(typed), remote);
    QCOMPARE(journal::numberIntent(typed), local);
}

void TestJournalRules::onlyVerificationSiteLinksAreAccepted_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https on the host") << "https://suf.purs.gov.rs/v/?vl=abc" << true;
    QTest::newRow("a subdomain") << "https://sandbox.suf.purs.gov.rs/v/?vl=abc" << true;
    // Scheme and host are case-insensitive in a URL, so the comparison must not depend on how they
    // are spelled.
    QTest::newRow("upper case") << "HTTPS://SUF.PURS.GOV.RS/v/?vl=abc" << true;
    QTest::newRow("http") << "http://suf.purs.gov.rs/v/?vl=abc" << false;
    // The host ends with the expected text but has no dot before it. A bare "ends with" test would
    // accept it; a subdomain needs the dot as its boundary.
    QTest::newRow("suffix host") << "https://notsuf.purs.gov.rs/v/?vl=abc" << false;
    // Here the expected host comes first and the actual domain follows, so a "starts with" or
    // "contains" test would give the wrong answer.
    QTest::newRow("real host as prefix") << "https://suf.purs.gov.rs.evil.example/v/?vl=abc" << false;
    QTest::newRow("real URL as a parameter") << "https://evil.example/?u=https://suf.purs.gov.rs/v/" << false;
    // Everything before the @ is user information; the host is what follows it. The next row has
    // the right host and is still refused, because user information alone is enough to reject a
    // link.
    QTest::newRow("user info") << "https://suf.purs.gov.rs@evil.example/v/" << false;
    QTest::newRow("user info on the host") << "https://user:pw@suf.purs.gov.rs/v/" << false;
    QTest::newRow("no URL") << "AB12CD34-EF56GH78-17" << false;
    QTest::newRow("javascript") << "javascript:alert(1)//suf.purs.gov.rs" << false;
}

void TestJournalRules::onlyVerificationSiteLinksAreAccepted()
{
    QFETCH(QString, link);
    QFETCH(bool, accepted);
    QCOMPARE(verification_link::isAccepted(link, QString::fromLatin1(verification_link::kDefaultHost)), accepted);
}

namespace {

TransactionResponse receiptOf(InvoiceType type, TransactionType transaction,
                              std::optional<double> paidTotal = {}, std::optional<double> remaining = {},
                              QString link = QStringLiteral("https://suf.purs.gov.rs/v/?vl=x"))
{
    TransactionResponse receipt;
    receipt.invoiceRequest.invoiceType = type;
    receipt.invoiceRequest.transactionType = transaction;
    receipt.advancePaidTotalAmount = paidTotal;
    receipt.advanceRemainingAmount = remaining;
    receipt.invoiceResponse.invoiceNumber = QStringLiteral("AB12CD34-EF56GH78-17");
    // With an empty link the field keeps its default, which lets a row describe a receipt that
    // came without a verification link.
    if (!link.isEmpty())
        receipt.invoiceResponse.verificationUrl = link;
    return receipt;
}

} // namespace

void TestJournalRules::menuFollowsKindRightsAndRemoteness_data()
{
    QTest::addColumn<TransactionResponse>("receipt");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("refundAllowed");
    QTest::addColumn<QStringList>("rights"); // "*": every right
    QTest::addColumn<QStringList>("labels");

    // The asterisk has meaning only to the hasRight callback in the test below; it is not a right
    // the menu rules know.
    const QStringList all{QStringLiteral("*")};
    QTest::newRow("normal sale, every right")
        << receiptOf(InvoiceType::Normal, TransactionType::Sale) << false << true << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "Refund", "duplicate", "pursLinkLabel"};
    // Differs from the row above in one flag, so the missing Refund entry can be traced to
    // refundAllowed alone.
    QTest::newRow("refund not allowed on the register")
        << receiptOf(InvoiceType::Normal, TransactionType::Sale) << false << false << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "duplicate", "pursLinkLabel"};
    // Rights and register both permit refunds here; it is the receipt's own transaction type that
    // removes the entry.
    QTest::newRow("a refund offers no refund")
        << receiptOf(InvoiceType::Normal, TransactionType::Refund) << false << true << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "duplicate", "pursLinkLabel"};
    QTest::newRow("a copy offers no refund")
        << receiptOf(InvoiceType::Copy, TransactionType::Sale) << false << true << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "duplicate", "pursLinkLabel"};
    QTest::newRow("remote: no delivery note")
        << receiptOf(InvoiceType::Normal, TransactionType::Sale) << true << true << all
        << QStringList{"copyTrans", "CopyToMail", "save", "Refund", "duplicate", "pursLinkLabel"};
    QTest::newRow("no verification link")
        << receiptOf(InvoiceType::Normal, TransactionType::Sale, {}, {}, QString()) << false << true << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "Refund", "duplicate"};
    QTest::newRow("proforma sale")
        << receiptOf(InvoiceType::Proforma, TransactionType::Sale) << false << false << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "duplicate", "createAdvance", "createFinal", "pursLinkLabel"};
    // With 150 still to be paid, a further advance is offered ahead of the final bill. The next
    // row has 0 remaining and keeps just the final bill.
    QTest::newRow("advance with 150 left")
        << receiptOf(InvoiceType::Advance, TransactionType::Sale, 300, 150) << false << false << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "duplicate", "createNextAdvance", "createFinal", "pursLinkLabel"};
    QTest::newRow("advance paid off")
        << receiptOf(InvoiceType::Advance, TransactionType::Sale, 300, 0) << false << false << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "duplicate", "createFinal", "pursLinkLabel"};
    // Missing totals are not read as zero: a remaining amount of 0 offers createFinal, while no
    // amount at all offers neither follow-up.
    QTest::newRow("advance without its totals")
        << receiptOf(InvoiceType::Advance, TransactionType::Sale) << false << false << all
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "duplicate", "pursLinkLabel"};
    QTest::newRow("nobody signed in: nothing that makes a bill")
        << receiptOf(InvoiceType::Proforma, TransactionType::Sale) << false << true << QStringList{}
        << QStringList{"Dispatch", "save", "pursLinkLabel"};
    // One right opens both copyTrans and CopyToMail, yet neither duplicate nor Refund, although
    // the register would allow the refund.
    QTest::newRow("copy right only")
        << receiptOf(InvoiceType::Normal, TransactionType::Sale) << false << true << QStringList{"Copy"}
        << QStringList{"copyTrans", "CopyToMail", "Dispatch", "save", "pursLinkLabel"};
    QTest::newRow("advance without the Normal right: no final")
        << receiptOf(InvoiceType::Advance, TransactionType::Sale, 300, 150) << false << false
        << QStringList{"Advance", "invoiceCreate"}
        << QStringList{"Dispatch", "save", "duplicate", "createNextAdvance", "pursLinkLabel"};
}

void TestJournalRules::menuFollowsKindRightsAndRemoteness()
{
    QFETCH(TransactionResponse, receipt);
    QFETCH(bool, remote);
    QFETCH(bool, refundAllowed);
    QFETCH(QStringList, rights);
    QFETCH(QStringList, labels);
    receipt_options::Context context;
    context.remote = remote;
    context.refundAllowed = refundAllowed;
    // The list is captured by value, so the callback owns its copy and does not depend on the
    // local variable's lifetime.
    context.hasRight = [rights](const QString &right) {
        return rights.contains(QStringLiteral("*")) || rights.contains(right);
    };
    QStringList shown;
    // Labels are collected in the order returned, so moving an entry in the menu fails these rows
    // just as removing one does.
    for (const PreviewOption &option : receipt_options::previewOptions(receipt, context))
        shown << option.labelKey;
    QCOMPARE(shown, labels);
}

void TestJournalRules::savedNameNeedsAKnownFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "Png" << "invoice-AB12CD34-EF56GH78-17.png";
    QTest::newRow("pdf") << "Pdf" << "invoice-AB12CD34-EF56GH78-17.pdf";
    QTest::newRow("html") << "Html" << "invoice-AB12CD34-EF56GH78-17.html";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("script") << "exe" << "";
    // The format is matched as a whole and never pasted into the file name; beginning with a known
    // format is not enough.
    QTest::newRow("path in the format") << "png/../../x" << "";
}

void TestJournalRules::savedNameNeedsAKnownFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, name);
    TransactionResponse receipt = receiptOf(InvoiceType::Normal, TransactionType::Sale);
    receipt.receiptImageFormat = format;
    // An absent name is turned into an empty text, which is how the rows above express that no
    // file name is offered.
    QCOMPARE(receipt_options::saveFileName(receipt).value_or(QString()), name);
}

// Runs on QCoreApplication, so no display is needed. The moc file is included after it because a
// Q_OBJECT class declared in a .cpp has its generated code compiled in the same unit.
QTEST_GUILESS_MAIN(TestJournalRules)
#include "tst_journal_rules.moc"
