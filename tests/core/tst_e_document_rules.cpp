// The e-document tabs' rules from tables: the actions and colour of every state of each
// kind, the exact search bodies the lists send for each kind of filter, how the held
// filter follows a load, and when a status comment counts.
#include "core/rules/e_document_rules.h"
#include "core/text/number_texts.h"

#include <QDate>
#include <QTest>

namespace ed = e_documents;

namespace {

std::optional<QString> statusOf(const QString &text)
{
    return text == u"<none>" ? std::nullopt : std::optional<QString>(text);
}

// The local date as yyyy-MM-dd, the form that fromDate and toDate have in a search body.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

// The slots call free functions with values from their rows and the class keeps no state between
// them, so they can run alone or in any order.
class TstEDocumentRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds the rows from two arrays. A sales state gives one row with imported false; a purchase
    // state gives two, because there the import flag changes the menu.
    void eachEInvoiceStateOffersItsActions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<uint>("color");
        // The lists are compared with their order, so the position of an action is part of the
        // rule: email comes last in the menu with storno and first in the plain one.
        const QStringList storno{"storno", "printSystem", "saveToFile", "email"};
        const QStringList plain{"email", "printSystem", "saveToFile"};
        // Sales menus have just two shapes, so a flag picks between them. The last entry,
        // "approved" in lower case, shows that states are matched with their case: it gets the
        // plain menu and grey, while "Approved" offers storno and is green.
        const struct
        {
            const char *status;
            bool offersStorno;
            QRgb color;
        } sales[] = {{"New", true, ed::kOrange},         {"Draft", true, ed::kOrangeAccent},
                     {"Sent", true, ed::kBlue},          {"Paid", true, ed::kGreen},
                     {"Mistake", false, ed::kYellow},    {"OverDue", true, ed::kYellow},
                     {"Archived", false, ed::kGrey},     {"Sending", true, ed::kBlue},
                     {"Deleted", false, ed::kGrey},      {"Approved", true, ed::kGreen},
                     {"Rejected", true, ed::kRedAccent}, {"Cancelled", false, ed::kGrey},
                     {"Storno", false, ed::kGrey},       {"Unknown", false, ed::kGrey},
                     {"<none>", false, ed::kGrey},       {"approved", false, ed::kGrey}};
        for (const auto &row : sales)
            QTest::addRow("sales %s", row.status) << "sales" << row.status << false
                                                  << (row.offersStorno ? storno : plain) << uint(row.color);
        // The menu of a purchase invoice that still waits for an answer. Five states in the table
        // below share it, of which New alone is orange and the others blue.
        const QStringList answer{"accept", "reject", "printSystem", "saveToFile", "email"};
        const struct
        {
            // The purchase rows hold the menu itself instead of a flag, because Rejected has a
            // third shape: it can still be accepted, but offers neither reject nor printSystem.
            const char *status;
            QStringList menu;
            QRgb color;
        } purchase[] = {{"New", answer, ed::kOrange},
                        {"Seen", answer, ed::kBlue},
                        {"Reminded", answer, ed::kBlue},
                        {"ReNotified", answer, ed::kBlue},
                        {"Received", answer, ed::kBlue},
                        {"Deleted", plain, ed::kGrey},
                        {"Approved", plain, ed::kGreen},
                        {"Rejected", {"accept", "saveToFile", "email"}, ed::kRedAccent},
                        {"Cancelled", plain, ed::kGrey},
                        {"Storno", plain, ed::kGrey},
                        {"Unknown", plain, ed::kGrey},
                        {"<none>", plain, ed::kGrey}};
        // The menus above are those of an imported invoice. One not yet imported has "import"
        // added at the end, so Approved gives email, printSystem, saveToFile, import, and the same
        // list without import once it is imported.
        for (const auto &row : purchase) {
            QTest::addRow("purchase %s", row.status)
                << "purchase" << row.status << false << (row.menu + QStringList{"import"}) << uint(row.color);
            QTest::addRow("purchase %s imported", row.status)
                << "purchase" << row.status << true << row.menu << uint(row.color);
        }
    }
    void eachEInvoiceStateOffersItsActions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(bool, imported);
        QFETCH(QStringList, menu);
        QFETCH(uint, color);
        // The last argument says whether the document has an id.
        QCOMPARE(ed::eInvoiceMenu(kind, statusOf(status), imported, true), menu);
        // The colour takes no import flag, so both purchase rows of a state expect the same one.
        QCOMPARE(uint(ed::eInvoiceColor(kind, statusOf(status))), color);
        // Without an id every action would address no document.
        QVERIFY(ed::eInvoiceMenu(kind, statusOf(status), imported, false).isEmpty());
    }

    // A despatch menu depends on two texts, the status of the document and the answer already
    // given to it, so the rows pair them. The colour follows from the status alone.
    void eachDespatchStateOffersItsActions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("receiptAdvice");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<uint>("color");
        // The actions that all rows share. They stand after the answers and before import, and
        // their order differs from the plain invoice menu.
        const QStringList tail{"printSystem", "saveToFile", "email"};
        // Of the states listed, Received is the one that offers confirm-delivery, ahead of the two
        // answers.
        QTest::newRow("Received, no answer") << "Received" << "<none>" << false
            << QStringList{"confirm-delivery", "accept", "reject", "printSystem", "saveToFile", "email", "import"}
            << uint(ed::kOrange);
        QTest::newRow("Received, imported") << "Received" << "<none>" << true
            << QStringList{"confirm-delivery", "accept", "reject", "printSystem", "saveToFile", "email"}
            << uint(ed::kOrange);
        // An approved answer closes the matter, so accept and reject are gone and the shared
        // actions remain. "Accepted" has the same effect in a row below.
        QTest::newRow("Delivered, approved") << "Delivered" << "Approved" << true << tail << uint(ed::kBlue);
        // A rejected answer opens the choice again: both accept and reject are offered, and a
        // cancelled answer does the same.
        QTest::newRow("Delivered, rejected") << "Delivered" << "Rejected" << true
            << (QStringList{"accept", "reject"} + tail) << uint(ed::kBlue);
        QTest::newRow("DeliveryConfirmed, cancelled answer") << "DeliveryConfirmed" << "Cancelled" << true
            << (QStringList{"accept", "reject"} + tail) << uint(ed::kBlue);
        QTest::newRow("DeliveryConfirmed, accepted") << "DeliveryConfirmed" << "Accepted" << true << tail
                                                     << uint(ed::kBlue);
        // This state and the next two offer no answer although none was given. They have import at
        // the end because imported is false here.
        QTest::newRow("Fulfilled") << "Fulfilled" << "<none>" << false << (tail + QStringList{"import"})
                                   << uint(ed::kGreen);
        QTest::newRow("Cancelled") << "Cancelled" << "<none>" << false << (tail + QStringList{"import"})
                                   << uint(ed::kGrey);
        QTest::newRow("Seized") << "Seized" << "<none>" << false << (tail + QStringList{"import"})
                                << uint(ed::kRedAccent);
        QTest::newRow("Unknown") << "Unknown" << "<none>" << true << tail << uint(ed::kGrey);
        // A missing status is treated like "Unknown": shared actions only, and grey.
        QTest::newRow("no status") << "<none>" << "<none>" << true << tail << uint(ed::kGrey);
    }
    void eachDespatchStateOffersItsActions()
    {
        QFETCH(QString, status);
        QFETCH(QString, receiptAdvice);
        QFETCH(bool, imported);
        QFETCH(QStringList, menu);
        QFETCH(uint, color);
        QCOMPARE(ed::despatchMenu(statusOf(status), statusOf(receiptAdvice), imported, true), menu);
        QCOMPARE(uint(ed::despatchColor(statusOf(status))), color);
        QVERIFY(ed::despatchMenu(statusOf(status), statusOf(receiptAdvice), imported, false).isEmpty());
    }

    // Accept and reject have labels of their own for a despatch. Its other actions, shown here
    // with import, use the same keys as the invoices.
    void theDespatchAnswersHaveTheirOwnLabels()
    {
        QCOMPARE(ed::menuLabelKey(QStringLiteral("despatch"), QStringLiteral("accept")), QStringLiteral("eDespatch_accept_option"));
        QCOMPARE(ed::menuLabelKey(QStringLiteral("despatch"), QStringLiteral("reject")), QStringLiteral("eDespatch_reject_option"));
        QCOMPARE(ed::menuLabelKey(QStringLiteral("purchase"), QStringLiteral("accept")), QStringLiteral("eInvoice_accept_option"));
        QCOMPARE(ed::menuLabelKey(QStringLiteral("despatch"), QStringLiteral("import")), QStringLiteral("eInvoice_import_option"));
    }

    // Each row gives the held filter, the date text and the order, and the full body they must
    // produce. Dates can come from the date text or from the filter's dateRange, and the rows
    // cover both.
    void theListsSendExactBodies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("filter"); // "" for none
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QByteArray>("body");

        // Without a filter the body has only the dates and the order. The text is split at the
        // hyphen, and 01.03.2024 becomes 2024-03-01.
        QTest::newRow("date range, no filter") << "sales" << QByteArray() << "01.03.2024-31.03.2024" << "desc"
            << QByteArray(R"({"fromDate":"2024-03-01","toDate":"2024-03-31","order":"desc"})");
        // A single day fills both ends of the range.
        QTest::newRow("despatch one day") << "despatch" << QByteArray() << "05.11.2026" << "asc"
            << QByteArray(R"({"fromDate":"2026-11-05","toDate":"2026-11-05","order":"asc"})");
        // Form values are turned into what the search takes. "1.234,50" loses its thousands dot
        // and becomes 1234.5, empty texts become null, and of the statuses only the ticked one
        // goes out, as its bare value. The party fields get the prefix customer for sales, while
        // type and dateRange stay behind.
        QTest::newRow("sales form filter")
            << "sales"
            << QByteArray(R"({"type":"sales","dateRange":"01.11.2026 - 30.11.2026","amountFrom":"1.234,50","amountTo":"",
                 "name":"","registrationId":"20777111","taxId":"","statuses":[
                 {"label":"N","isChecked":true,"value":"New"},{"label":"S","isChecked":false,"value":"Sent"}],
                 "documentTypeCodes":[386]})")
            << "" << "desc"
            << QByteArray(R"({"amountFrom":1234.5,"amountTo":null,"order":"desc","statuses":["New"],)"
                          R"("fromDate":"2026-11-01","toDate":"2026-11-30","customerName":null,)"
                          R"("customerRegistrationId":"20777111","customerTaxId":null,"documentTypeCodes":[386]})");
        // The party fields are named supplier here. The filter's documentTypeCodes is null and the
        // key is missing from the body, while a sales body carries it even as null. TODAY is
        // filled in by the test when it runs.
        QTest::newRow("purchase form filter, all types")
            << "purchase"
            << QByteArray(R"({"type":"purchase","dateRange":"","amountFrom":"","amountTo":"10,00","name":"Клас",
                 "registrationId":"","taxId":"106777888","statuses":[{"label":"N","isChecked":true,"value":"New"}],
                 "documentTypeCodes":null})")
            << "" << "asc"
            << QByteArray(R"({"amountFrom":null,"amountTo":10.0,"order":"asc","statuses":["New"],"fromDate":"TODAY",)"
                          R"("toDate":"TODAY","supplierName":"Клас","supplierRegistrationId":null,"supplierTaxId":"106777888"})");
        // After a load the held filter carries numbers and names; they go out again as they are.
        QTest::newRow("held filter after a load")
            << "sales"
            << QByteArray(R"({"type":"sales","amountFrom":1234.5,"amountTo":null,"statuses":["New","Paid"],
                 "fromDate":"2026-11-01","toDate":"2026-11-30","customerName":null})")
            << "" << "asc"
            << QByteArray(R"({"amountFrom":1234.5,"amountTo":null,"order":"asc","statuses":["New","Paid"],)"
                          R"("customerName":null,"customerRegistrationId":null,"customerTaxId":null,"documentTypeCodes":null})");
        // A despatch body has no amounts and no document type codes, not even as null. Blanks
        // around the range are not needed, and one day again gives both dates.
        QTest::newRow("despatch form filter")
            << "despatch"
            << QByteArray(R"({"type":"despatch","dateRange":"02.11.2026","name":"","registrationId":"","taxId":"",
                 "statuses":[{"label":"R","isChecked":true,"value":"Received"},{"label":"D","isChecked":false,"value":"Delivered"}]})")
            << "" << "desc"
            << QByteArray(R"({"order":"desc","statuses":["Received"],"fromDate":"2026-11-02","toDate":"2026-11-02",)"
                          R"("supplierName":null,"supplierRegistrationId":null,"supplierTaxId":null})");
        // An empty list leaves the statuses key out instead of sending []. A missing dateRange
        // adds no dates at all, unlike the empty one in the purchase row, which reads as today.
        QTest::newRow("no statuses ticked list sends none") << "despatch"
            << QByteArray(R"({"type":"despatch","statuses":[]})") << "" << "desc"
            << QByteArray(R"({"order":"desc","supplierName":null,"supplierRegistrationId":null,"supplierTaxId":null})");
    }
    void theListsSendExactBodies()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, filter);
        QFETCH(QString, dateText);
        QFETCH(QString, order);
        QFETCH(QByteArray, body);
        // An empty column means that there is no filter, which is not the same as a filter without
        // keys, so it must not reach the parser, which throws on empty text.
        const std::optional<Json> held = filter.isEmpty() ? std::nullopt
                                                          : std::optional<Json>(Json::parse(filter.toStdString()));
        // An empty date range reads as today.
        body.replace("TODAY", today().toLatin1());
        // The expected body is parsed and dumped again, so spaces and line breaks in a row do not
        // matter. Comparing the texts still tells 10.0 from 10, which comparing the JSON values
        // would not.
        QCOMPARE(QString::fromStdString(ed::searchBody(kind, held, dateText, order).dump()),
                 QString::fromStdString(Json::parse(body.toStdString()).dump()));
    }

    void anAmountThatIsNoNumberBuildsNoSearch()
    {
        // The amount is not cut to 12 or sent as null: the search is given up. A bad date ends in
        // an exception of another type, so a caller can tell the two inputs apart.
        const Json filter = Json::parse(R"({"type":"sales","amountFrom":"12a"})");
        QVERIFY_THROWS_EXCEPTION(ed::SearchInputError, ed::searchBody(QStringLiteral("sales"), filter, {}, QStringLiteral("desc")));
        QVERIFY_THROWS_EXCEPTION(DateFormatError, ed::searchBody(QStringLiteral("sales"), std::nullopt,
                                                                QStringLiteral("32.13.x"), QStringLiteral("desc")));
    }

    // A filter fits only if its type is a text equal to the kind of the list. No filter and a
    // filter without a type both count as not fitting.
    void aListKeepsOnlyAFilterOfItsKind_data()
    {
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fits");
        QTest::newRow("none") << QByteArray() << "purchase" << false;
        QTest::newRow("other kind") << QByteArray(R"({"type":"sales"})") << "purchase" << false;
        QTest::newRow("date-only filter of a load") << QByteArray(R"({"fromDate":"2026-11-01"})") << "despatch" << false;
        QTest::newRow("own kind") << QByteArray(R"({"type":"despatch"})") << "despatch" << true;
        // A type that is a number gives false and does not throw.
        QTest::newRow("type not a text") << QByteArray(R"({"type":1})") << "sales" << false;
    }
    void aListKeepsOnlyAFilterOfItsKind()
    {
        QFETCH(QByteArray, filter);
        QFETCH(QString, kind);
        QFETCH(bool, fits);
        const std::optional<Json> held = filter.isEmpty() ? std::nullopt
                                                          : std::optional<Json>(Json::parse(filter.toStdString()));
        QCOMPARE(ed::filterFits(held, kind), fits);
    }

    // Keys of the body replace those of the filter and new ones are added at the end. The typed
    // "1,00" becomes the number 1.0 in its old place, type and name stay, and order is appended.
    // This is why searchBody has to accept amounts as numbers as well as texts.
    void theHeldFilterTakesTheBodyOverThePrevious()
    {
        const Json previous = Json::parse(R"({"type":"sales","amountFrom":"1,00","name":"Клас"})");
        const Json body = Json::parse(R"({"amountFrom":1.0,"order":"asc"})");
        QCOMPARE(ed::mergedFilter(previous, body).dump(),
                 Json::parse(R"({"type":"sales","amountFrom":1.0,"name":"Клас","order":"asc"})").dump());
        // Without a previous filter the result is the body itself. It has no type, so filterFits
        // will not accept it for a list.
        QCOMPARE(ed::mergedFilter(std::nullopt, body).dump(), body.dump());
    }

    // Accepting needs no comment, while reject and storno need one with at least one character
    // that is not a blank. Line breaks and tabs count as blanks.
    void aCommentOfBlanksIsNoComment_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accept, empty") << "accept" << "" << true;
        QTest::newRow("reject, empty") << "reject" << "" << false;
        QTest::newRow("reject, blanks") << "reject" << "  \n\t " << false;
        QTest::newRow("storno, blanks") << "storno" << "   " << false;
        // Blanks around a real text do not spoil it.
        QTest::newRow("storno, text") << "storno" << " грешка " << true;
    }
    void aCommentOfBlanksIsNoComment()
    {
        QFETCH(QString, action);
        QFETCH(QString, comment);
        QFETCH(bool, accepted);
        QCOMPARE(ed::commentAccepted(action, comment), accepted);
    }

    void aSavedNameIsASafeBaseName_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "12/2024" << "Faktura 12_2024.pdf";
        // The dots stay and only the slashes are replaced, which leaves one file name: ../../etc/x
        // becomes .._.._etc_x.
        QTest::newRow("climbing out") << "../../etc/x" << "Faktura .._.._etc_x.pdf";
        // Each forbidden character gives its own underscore and runs are not joined, so the five
        // after c become five underscores.
        QTest::newRow("forbidden characters") << "a:b*c?\"<>|" << "Faktura a_b_c_____.pdf";
    }
    void aSavedNameIsASafeBaseName()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        const QString saved = ed::savedFileName(QStringLiteral("Faktura"), number, QStringLiteral("pdf"));
        QCOMPARE(saved, name);
        // Tested apart from the expected name, so a row whose expectation itself held a separator
        // would still fail.
        QVERIFY(!saved.contains(u'/') && !saved.contains(u'\\'));
    }
};

QTEST_GUILESS_MAIN(TstEDocumentRules)
#include "tst_e_document_rules.moc"
