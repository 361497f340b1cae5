// The e-invoice and e-despatch endpoints against the stand-in's store: code lists,
// issuing, searches, one document with its bytes, mailing, marking as read, the state
// actions, the stock import and the synchronisations, with their failure conventions and
// their long time-outs.
#include "pos_mw_test_support.h"
#include "core/middleware/pos_mw_e_documents.h"

#include <QTest>
#include <QUrl>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

Json searchJson(const char *text)
{
    return Json::parse(text);
}

// Keeps the order of the page, so comparing the result with an expected list also checks the
// sorting that the search asked for.
QStringList numbersOf(const Json &invoices)
{
    QStringList out;
    // Serves both kinds of page: an invoice row has invoiceNumber, an advice row falls back to
    // documentNumber, and a row with neither gives an empty string. The key must be absent for the
    // fallback to work; a key that is present but null makes value() throw.
    for (const Json &invoice : invoices)
        out.append(QString::fromStdString(invoice.value("invoiceNumber", invoice.value("documentNumber", std::string()))));
    return out;
}

// Builds a sale with a single line of 10 pieces at 25.00, which gives its total of 250.00. Only
// the unit code varies, so the refusal seen with "XXX" can come from nothing else than that code.
Json saleMap(const char *unitCode)
{
    // Dates go out as the date alone, as the e-invoice record writes them.
    Json invoice = Json::parse(R"({"issueDate":"2026-12-26","customer":{"name":"Пекара Зрно ДОО","registrationId":"20111222","taxId":"104000111"},
        "items":[{"name":"Кифла","taxCategory":"S","taxPercent":20.0,"totalAmount":250.0,"unitCode":"H87",
                  "unitPrice":25.0,"quantity":10.0}]})");
    invoice["items"][0]["unitCode"] = unitCode;
    return invoice;
}

} // namespace

class TstPosMwEDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

private Q_SLOTS:
    void init() { m_session = std::make_unique<StandinSession>(); }
    // Qt Test calls cleanup() after a failed test too, so a failing row does not leave its session
    // to the next one.
    void cleanup() { m_session.reset(); }

    // ---- code lists and issuing ----

    void theCodeListsComeFromTheMiddleware()
    {
        StandinSession &s = *m_session;
        const auto units = valueOf(mw::getUnitMeasures());
        // A failed QVERIFY returns from the function, so the list is dereferenced below only when
        // there is one.
        QVERIFY(units && !units->isEmpty());
        QCOMPARE(unitCodeFor(*units, QStringLiteral("кг")), std::optional<QString>(QStringLiteral("KGM")));

        // The answer is a variant: the list of reasons at index 0, or an ErrorResponse when the
        // call is refused.
        const auto reasons = valueOf(mw::getVatExemptionReason(QStringLiteral("E")));
        QVERIFY(std::holds_alternative<QList<VatExemptionReason>>(reasons));
        QCOMPARE(std::get<0>(reasons).size(), 2);
        for (const VatExemptionReason &reason : std::get<0>(reasons))
            QCOMPARE(reason.category, QStringLiteral("E"));
        // A category with a blank and an "&" stays one query value.
        const auto odd = valueOf(mw::getVatExemptionReason(QStringLiteral("S S&x=1")));
        // An unknown category is an empty list, not an error.
        QVERIFY(std::get<0>(odd).isEmpty());
        // Were the "&" sent unescaped, the value would end before it and "x=1" would become a
        // second parameter; the decoded value would then be "S S".
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded),
                 QStringLiteral("S S&x=1"));

        // The two code lists fail differently. The exemption reasons hand back the body as the
        // error message, even when it is HTML, while the unit measures give an empty optional with
        // no cause.
        s.fault(QStringLiteral("efaktura/vat-exemption-reasons"), "GET", 500, QByteArray("<html>down</html>"));
        const auto refused = valueOf(mw::getVatExemptionReason(QStringLiteral("E")));
        QCOMPARE(std::get<ErrorResponse>(refused).message, QStringLiteral("<html>down</html>"));
        s.fault(QStringLiteral("efaktura/unit-measures"), "GET", 404);
        QVERIFY(!valueOf(mw::getUnitMeasures()));
    }

    void anIssuedEInvoiceIsTheLastOne()
    {
        StandinSession &s = *m_session;
        const auto issued = valueOf(mw::printEInvoice(saleMap("H87")));
        QVERIFY(std::holds_alternative<Json>(issued));
        const Json reply = std::get<Json>(issued);
        // 10 × 25.00 stays 250.00. With the 20 percent put on top it would be 300.00.
        QCOMPARE(reply.at("totalAmount"), Json(250.0)); // the unit price holds its tax
        QCOMPARE(s.last().path, QStringLiteral("efaktura/sales-invoice"));
        // Has to follow the issuing above: the number the middleware gave in its reply identifies
        // the invoice that must now be the last.
        const auto last = valueOf(mw::getLastEInvoice());
        QVERIFY(last);
        QCOMPARE(last->invoiceNumber, QString::fromStdString(reply.at("invoiceNumber").get<std::string>()));
        // The date was sent without a time and must come back as the same day, with no shift
        // across midnight.
        QCOMPARE(last->issueDate->dateTime().date(), QDate(2026, 12, 26));

        // A refused invoice does not throw: the variant holds the ErrorResponse, here with its
        // modelState filled.
        const auto refused = valueOf(mw::printEInvoice(saleMap("XXX")));
        QVERIFY(std::holds_alternative<ErrorResponse>(refused));
        QVERIFY(std::get<ErrorResponse>(refused).modelState);
        // For the last invoice a 404 is an empty optional, so the caller sees "none" and not an
        // error record.
        s.fault(QStringLiteral("efaktura/sales-invoice/last"), "GET", 404);
        QVERIFY(!valueOf(mw::getLastEInvoice()));
    }

    // ---- searching and one document ----

    void theSearchesFilterTheStore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("search");
        QTest::addColumn<QStringList>("found");
        // The expected numbers are listed in the order asked for, so a row with two hits fails
        // when the sorting is wrong even if the filter is right.
        QTest::newRow("new purchase") << "purchase" << QByteArray(R"({"statuses":["New"],"order":"desc"})")
                                      << QStringList{"MP-44812"};
        QTest::newRow("buyer, invoices only, ascending")
            << "sales" << QByteArray(R"({"customerTaxId":"104000111","documentTypeCodes":[380],"order":"asc"})")
            << QStringList{"EF-2026-0007", "EF-2026-0010"};
        // The null amountTo leaves the range open at the top. Read as zero it would contradict the
        // lower bound of 1000 and nothing would be found.
        QTest::newRow("dates and amounts")
            << "purchase" << QByteArray(R"({"fromDate":"2026-12-16","toDate":"2026-12-31","amountFrom":1000,"amountTo":null,"order":"asc"})")
            << QStringList{"VS-2026-311", "MP-44900"};
        // No order is given here, which is harmless for a single hit; a row with more hits needs
        // one to have a fixed result.
        QTest::newRow("advices by supplier name") << "despatch" << QByteArray(R"({"supplierName":"поље"})")
                                                  << QStringList{"OT-1001"};
    }
    void theSearchesFilterTheStore()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, search);
        QFETCH(QStringList, found);
        // Despatch advices have a search call of their own. Any other kind is passed on as the
        // invoice direction, "purchase" or "sales".
        const Json page = kind == u"despatch" ? valueOf(mw::getEDespatchAdvices(Json::parse(search.toStdString())))
                                              : valueOf(mw::getETransactions(kind, Json::parse(search.toStdString())));
        QCOMPARE(numbersOf(page), found);
    }

    void aSearchFailsOnARefusalOrANullReply()
    {
        StandinSession &s = *m_session;
        // The search wants dates as year-month-day; the dotted form is refused and surfaces as an
        // ErrorException.
        QVERIFY(outcome(mw::getETransactions(QStringLiteral("sales"), searchJson(R"({"fromDate":"1.1.2026"})")))
                    .errorAs<ErrorException>());
        // A null page under status 200 is not taken for an empty result. It throws
        // UnreadableReplyError, so a caller can tell "no hits" from "no usable answer".
        s.fault(QStringLiteral("eotpremnica/despatch-advice/search"), "POST", 200, QByteArray("null"));
        QVERIFY(outcome(mw::getEDespatchAdvices(Json::object())).errorAs<UnreadableReplyError>());
    }

    void oneEInvoiceWithItsBytes()
    {
        StandinSession &s = *m_session;
        // This call fails only after its request went out, as the recorded target shows, unlike
        // the ids of zero and below that are stopped before sending.
        QVERIFY(outcome(mw::getETransaction(17, QStringLiteral("purchase"), true)).errorAs<ErrorException>());
        QCOMPARE(s.lastTarget(), QStringLiteral("efaktura/purchase-invoice/17?refresh=true"));
        const EInvoice invoice = valueOf(mw::getETransaction(9, QStringLiteral("purchase"), false));
        QCOMPARE(invoice.invoiceNumber, QStringLiteral("MP-44812"));
        QCOMPARE(s.lastTarget(), QStringLiteral("efaktura/purchase-invoice/9?refresh=false"));

        // The PDF call reports failure as an empty optional, so both the presence and the leading
        // "%PDF" are checked.
        const auto pdf = valueOf(mw::getETransactionPdf(9, QStringLiteral("purchase")));
        QVERIFY(pdf && pdf->startsWith("%PDF"));
        QVERIFY(!valueOf(mw::getETransactionPdf(404, QStringLiteral("purchase"))));
        QVERIFY(valueOf(mw::getETransactionXml(7, QStringLiteral("sales"))).contains("<ID>EF-2026-0007</ID>"));
        // The XML call throws where the PDF call gives an empty optional. The first 404 is the
        // invoice id asked for; the second is the HTTP status carried in the exception.
        const auto noXml = outcome(mw::getETransactionXml(404, QStringLiteral("sales")));
        QCOMPARE(noXml.errorAs<ErrorException>()->errorResponse().statusCode, std::optional<qint64>(404));
        // Attachments are counted from 0, and the index becomes a path segment. Index 3 does not
        // exist on this invoice and throws.
        QVERIFY(valueOf(mw::getETransactionAttachmentPdf(11, QStringLiteral("purchase"), 0)).startsWith("%PDF"));
        QCOMPARE(s.last().path, QStringLiteral("efaktura/purchase-invoice/11/attachment/0/pdf"));
        QVERIFY(outcome(mw::getETransactionAttachmentPdf(11, QStringLiteral("purchase"), 3))
                    .errorAs<ErrorException>());
    }

    void oneDespatchAdviceWithItsBytes()
    {
        StandinSession &s = *m_session;
        // Advices are addressed by a text id, not a number, which is why the escaping of the path
        // is tested here.
        const EDespatchAdvice advice = valueOf(mw::getEDespatchAdvice(QStringLiteral("DA-7c1e2f"), true));
        QCOMPARE(advice.documentNumber, QStringLiteral("OT-1001"));
        QCOMPARE(s.lastTarget(), QStringLiteral("eotpremnica/despatch-advice/DA-7c1e2f?refresh=true"));
        QVERIFY(valueOf(mw::getEDespatchAdvicePdf(QStringLiteral("DA-7c1e2f")))->startsWith("%PDF"));
        QVERIFY(valueOf(mw::getEDespatchAdviceXml(QStringLiteral("DA-7c1e2f"))).contains("<ID>OT-1001</ID>"));
        // An id with a "/" stays one segment and names no advice.
        QVERIFY(!valueOf(mw::getEDespatchAdvicePdf(QStringLiteral("DA/7c1e2f"))));
        // The segments are "eotpremnica", "despatch-advice", the id and "pdf". With an unescaped
        // "/" the id would split in two and index 2 would hold only "DA".
        QCOMPARE(s.last().segments.last(), QStringLiteral("pdf"));
        QCOMPARE(s.last().segments.at(2), QStringLiteral("DA/7c1e2f"));
    }

    // An empty id leaves a gap in the path, and URL resolution removes "." and ".." as dot
    // segments. For example "despatch-advice/../pdf" would shrink to "pdf" and address another
    // endpoint.
    void anIdThatIsNoPathSegmentIsNeverSent_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dots") << QStringLiteral("..");
    }
    void anIdThatIsNoPathSegmentIsNeverSent()
    {
        QFETCH(QString, id);
        StandinSession &s = *m_session;
        // Drops what was recorded before, so the check for emptiness at the end concerns only the
        // calls made here.
        s.standin.clearReceived();
        const auto advice = outcome(mw::getEDespatchAdvice(id, false));
        // The notSent outcome tells a call stopped locally from one the middleware refused; both
        // arrive as ErrorException.
        QCOMPARE(advice.errorAs<ErrorException>()->outcome(), HttpOutcome::notSent);
        QVERIFY(outcome(mw::changeEDespatchAdviceStatus(id, QStringLiteral("accept"), QString()))
                    .errorAs<ErrorException>());
        // The action is a path segment as well, so it is held to the same rule: here the advice id
        // is good and the action is not.
        QVERIFY(outcome(mw::changeEDespatchAdviceStatus(QStringLiteral("DA-7c1e2f"), id, QString()))
                    .errorAs<ErrorException>());
        // Stopping a call keeps its usual way of failing: the PDF call gives an empty optional and
        // the import fills the error of its result, while the others here throw.
        QVERIFY(!valueOf(mw::getEDespatchAdvicePdf(id)));
        QVERIFY(valueOf(mw::getImportFromEDespatchAdvice(id, true)).error);
        // The errors alone do not prove that nothing was sent, since a refusal by the middleware
        // looks much the same to a caller.
        QVERIFY(s.standin.receivedRequests().isEmpty());
    }

    // Invoice ids start above zero, so 0 and -3 stand for the edge and for the range below it.
    void anEInvoiceWithoutAnIdIsNeverSent_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-3);
    }
    void anEInvoiceWithoutAnIdIsNeverSent()
    {
        QFETCH(qint64, id);
        StandinSession &s = *m_session;
        // Cleared first, so that the final check sees only requests made by the calls below.
        s.standin.clearReceived();
        const QString sales = QStringLiteral("sales");
        QCOMPARE(outcome(mw::getETransaction(id, sales, false)).errorAs<ErrorException>()->outcome(),
                 HttpOutcome::notSent);
        QVERIFY(!valueOf(mw::getETransactionPdf(id, sales)));
        QVERIFY(outcome(mw::getETransactionXml(id, sales)).errorAs<ErrorException>());
        QVERIFY(outcome(mw::getETransactionAttachmentPdf(id, sales, 0)).errorAs<ErrorException>());
        QVERIFY(outcome(mw::emailEInvoice(id, sales, QStringLiteral("a@b.rs"), QStringLiteral("pdf")))
                    .errorAs<ErrorException>());
        // The import does not throw for a bad id; the error sits beside the data in its result.
        QVERIFY(valueOf(mw::getImportFromEInvoice(id, true)).error);
        QVERIFY(outcome(mw::changeSalesInvoiceStatus(id, QStringLiteral("storno"), QStringLiteral("x")))
                    .errorAs<ErrorException>());
        QVERIFY(outcome(mw::changePurchaseInvoiceStatus(id, QStringLiteral("accept"), QString()))
                    .errorAs<ErrorException>());
        // The id of this call is optional, and a missing one is treated like zero: an exception
        // and no request.
        QVERIFY(outcome(mw::changePurchaseInvoiceStatus(std::nullopt, QStringLiteral("accept"), QString()))
                    .errorAs<ErrorException>());
        // Covers the calls above together, so a call added to this test must also be one that
        // sends nothing.
        QVERIFY(s.standin.receivedRequests().isEmpty());
    }

    // ---- mailing, reading, actions ----

    void theMailBodyNamesTheChosenFormats_data()
    {
        QTest::addColumn<QString>("formats");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("xml");
        QTest::newRow("both") << QStringLiteral("pdf,xml") << true << true;
        QTest::newRow("pdf") << QStringLiteral("pdf") << true << false;
        QTest::newRow("xml") << QStringLiteral("xml") << false << true;
    }
    // The comma-separated choice is turned into two flags, and both are sent even when one is
    // false: "xml" gives pdf false and xml true. The whole body is compared, so an extra or
    // missing key fails as well.
    void theMailBodyNamesTheChosenFormats()
    {
        QFETCH(QString, formats);
        QFETCH(bool, pdf);
        QFETCH(bool, xml);
        StandinSession &s = *m_session;
        QVERIFY(!outcome(mw::emailEInvoice(7, QStringLiteral("sales"), QStringLiteral("kupac@zrno.example"), formats)).error);
        QCOMPARE(s.lastBody(), (Json{{"email", "kupac@zrno.example"}, {"pdf", pdf}, {"xml", xml}}));
        QVERIFY(!outcome(mw::emailEDespatchAdvice(QStringLiteral("DA-8d2a90"), QStringLiteral("a@b.example"), formats)).error);
        QCOMPARE(s.last().path, QStringLiteral("eotpremnica/despatch-advice/DA-8d2a90/email"));
    }

    // The mail calls return no flag to test, so a refused address has to arrive as an exception.
    void aMailToABadAddressFails()
    {
        QVERIFY(outcome(mw::emailEInvoice(7, QStringLiteral("sales"), QStringLiteral("nobody"), QStringLiteral("pdf")))
                    .errorAs<ErrorException>());
    }

    void markingAsReadAndSynchronisingSendNullBodies()
    {
        StandinSession &s = *m_session;
        // Counts the rows of a purchase search without filters. The search does not ask for the
        // read state, so marking as read is checked on the rows themselves further down.
        const auto unread = [] {
            return valueOf(mw::getETransactions(QStringLiteral("purchase"), Json::object())).size();
        };
        // Must be taken before the synchronisation, which adds to the store.
        const std::size_t before = unread();
        QVERIFY(valueOf(mw::syncEInvoices()));
        // The body is the JSON literal null, not an empty body.
        QCOMPARE(s.last().body, QByteArray("null"));
        QVERIFY(s.last().hasHeader("RequestId"));
        QCOMPARE(unread(), before + 1); // the waiting invoice came in
        QVERIFY(valueOf(mw::markAllETransactionsAsRead()));
        QCOMPARE(s.last().body, QByteArray("null"));
        for (const Json &invoice : valueOf(mw::getETransactions(QStringLiteral("purchase"), Json::object())))
            QCOMPARE(invoice.at("isRead"), Json(true));
        QCOMPARE(s.standin.state().messaging.at("purchaseInvoicesUnreadCount"), Json(0));

        QVERIFY(valueOf(mw::syncEDespatchAdvices()));
        QVERIFY(valueOf(mw::markAllEDespatchAdvicesAsRead()));
        QCOMPARE(s.last().body, QByteArray("null"));
        QVERIFY(s.last().hasHeader("RequestId"));
        // These calls fold a failure into false, so the caller gets neither an exception nor a
        // status code.
        s.fault(QStringLiteral("eotpremnica/sync"), "POST", 503);
        QVERIFY(!valueOf(mw::syncEDespatchAdvices()));
        s.fault(QStringLiteral("efaktura/purchase-invoice/markAsRead"), "POST", 500);
        QVERIFY(!valueOf(mw::markAllETransactionsAsRead()));
    }

    void theStatusActionsChangeTheDocuments()
    {
        StandinSession &s = *m_session;
        // Three steps on one advice, in a fixed order: confirming the delivery does not count as
        // the answer, so the rejection still goes through, and only the acceptance after it meets
        // a 409.
        QVERIFY(!outcome(mw::changeEDespatchAdviceStatus(QStringLiteral("DA-7c1e2f"),
                                                        QStringLiteral("confirm-delivery"),
                                                        QStringLiteral("Све стигло"))).error);
        QCOMPARE(s.lastBody(), Json::parse(R"({"comment":"Све стигло"})"));
        QCOMPARE(valueOf(mw::getEDespatchAdvice(QStringLiteral("DA-7c1e2f"), false)).status,
                 std::optional<QString>(QStringLiteral("DeliveryConfirmed")));
        QVERIFY(!outcome(mw::changeEDespatchAdviceStatus(QStringLiteral("DA-7c1e2f"), QStringLiteral("reject"),
                                                        QStringLiteral("Оштећено"))).error);
        // Read back from the store, since the action returns no document. The rejection shows in
        // receiptAdviceStatus, and its comment comes back as cancelReason.
        const EDespatchAdvice rejected = valueOf(mw::getEDespatchAdvice(QStringLiteral("DA-7c1e2f"), false));
        QCOMPARE(rejected.receiptAdviceStatus, std::optional<QString>(QStringLiteral("Rejected")));
        QCOMPARE(rejected.cancelReason, std::optional<QString>(QStringLiteral("Оштећено")));
        // Answered once: a second answer is refused.
        const auto again = outcome(mw::changeEDespatchAdviceStatus(QStringLiteral("DA-7c1e2f"),
                                                                  QStringLiteral("accept"), QString()));
        QCOMPARE(again.errorAs<ErrorException>()->errorResponse().statusCode, std::optional<qint64>(409));

        // The sales action answers with a bool, unlike the advice action, so it is unwrapped with
        // valueOf() and its value is checked too.
        QVERIFY(valueOf(mw::changeSalesInvoiceStatus(7, QStringLiteral("storno"), QStringLiteral("Грешка"))));
        const EInvoice storno = valueOf(mw::getETransaction(7, QStringLiteral("sales"), false));
        QCOMPARE(storno.status, std::optional<QString>(QStringLiteral("Storno")));
        QCOMPARE(storno.stornoComment, std::optional<QString>(QStringLiteral("Грешка")));
    }

    void theEInvoiceAnswersChangeTheStoredState()
    {
        StandinSession &s = *m_session;
        // Accept and reject of purchase invoices keep their comments.
        QVERIFY(!outcome(mw::changePurchaseInvoiceStatus(40, QStringLiteral("accept"), QString())).error);
        QCOMPARE(s.last().path, QStringLiteral("efaktura/purchase-invoice/40/accept"));
        QCOMPARE(valueOf(mw::getETransaction(40, QStringLiteral("purchase"), false)).status,
                 std::optional<QString>(QStringLiteral("Approved")));
        QVERIFY(!outcome(mw::changePurchaseInvoiceStatus(42, QStringLiteral("reject"), QStringLiteral("Роба оштећена"))).error);
        const EInvoice rejected = valueOf(mw::getETransaction(42, QStringLiteral("purchase"), false));
        QCOMPARE(rejected.status, std::optional<QString>(QStringLiteral("Rejected")));
        // getComment() gives the rejection comment here and the storno comment further down, so
        // callers need not know which action left it.
        QCOMPARE(rejected.getComment(), QStringLiteral("Роба оштећена"));

        // The storno carries its number; the stand-in keeps it with the invoice.
        QVERIFY(valueOf(mw::changeSalesInvoiceStatus(20, QStringLiteral("storno"), QStringLiteral("Грешка у цени"),
                                                     QStringLiteral(" SN-2026-77 "))));
        QCOMPARE(s.lastBody(), Json::parse(R"({"comment":"Грешка у цени","stornoNumber":"SN-2026-77"})"));
        // back() is the action recorded last, so this must be read before another action is sent.
        QCOMPARE(s.standin.state().operations.at("eInvoiceActions").back().at("stornoNumber"), Json("SN-2026-77"));
        const EInvoice storno = valueOf(mw::getETransaction(20, QStringLiteral("sales"), false));
        QCOMPARE(storno.status, std::optional<QString>(QStringLiteral("Storno")));
        QCOMPARE(storno.getComment(), QStringLiteral("Грешка у цени"));
        // A blank number goes as null; a second storno is refused.
        QVERIFY(valueOf(mw::changeSalesInvoiceStatus(21, QStringLiteral("storno"), QStringLiteral("x"), QStringLiteral("  "))));
        // Two blanks trim to nothing and become null. An empty string would be a different value
        // in the body.
        QCOMPARE(s.lastBody(), Json::parse(R"({"comment":"x","stornoNumber":null})"));
        // Invoice 20 was cancelled above. Although success is a bool, the refusal is thrown, and
        // its 409 can be read from the exception.
        const auto again = outcome(mw::changeSalesInvoiceStatus(20, QStringLiteral("storno"), QStringLiteral("x")));
        QCOMPARE(again.errorAs<ErrorException>()->errorResponse().statusCode, std::optional<qint64>(409));
    }

    // ---- stock import ----

    void theImportShowsItsRowsBeforeItMovesStock()
    {
        StandinSession &s = *m_session;
        // The dry runs have to come before the real import, because once the stock has moved the
        // same document is refused.
        const auto dry = valueOf(mw::getImportFromEInvoice(12, true));
        QCOMPARE(s.lastTarget(), QStringLiteral("efaktura/purchase-invoice/12/import?dryRun=true"));
        QVERIFY(dry.data && !dry.error);
        QCOMPARE(dry.data->size(), 1);
        const ImportResult row = *dry.data->first();
        // The invoice brings in 30 pieces, from 40 to 70. Had the first dry run moved stock, the
        // second would start from 70 and show another new quantity.
        QCOMPARE(row.oldQuantity, std::optional<double>(40.0));
        QCOMPARE(row.newQuantity, std::optional<double>(70.0));
        QCOMPARE(row.color().rgba(), kImportUpdatedColor);
        // Nothing moved yet: the same dry run answers the same.
        QCOMPARE(valueOf(mw::getImportFromEInvoice(12, true)).data->first()->newQuantity, row.newQuantity);

        // From here on stock moves. The second real import of the same invoice gets a 409,
        // returned in the result with no data, so goods are not booked in twice.
        QVERIFY(valueOf(mw::getImportFromEInvoice(12, false)).data);
        const auto twice = valueOf(mw::getImportFromEInvoice(12, false));
        QVERIFY(!twice.data && twice.error);
        QCOMPARE(twice.error->statusCode, std::optional<qint64>(409));

        // An advice is imported through its own call but gives the same kind of rows, and their
        // colour tells an updated item from a new one.
        const auto advice = valueOf(mw::getImportFromEDespatchAdvice(QStringLiteral("DA-8d2a90"), true));
        QCOMPARE(advice.data->size(), 2);
        QCOMPARE(advice.data->at(1)->color().rgba(), kImportNewColor); // not in the catalogue yet
        QCOMPARE(s.lastTarget(), QStringLiteral("eotpremnica/despatch-advice/DA-8d2a90/import?dryRun=true"));
    }

    void anImportReplyIsReadRowByRow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");
        // The rows column is the expected count, with -1 for "no data, an error instead". The null
        // row counts, so two entries are expected; in the other one 2 + 3 gives the new quantity
        // of 5.
        QTest::newRow("a null row") << 200 << QByteArray(R"([null,{"status":"Updated","oldQuantity":2,"newQuantity":5,"invoiceQuantity":3}])")
                                    << 2 << QString();
        QTest::newRow("error record") << 409 << QByteArray(R"({"message":"Already in stock","statusCode":409})")
                                      << -1 << QStringLiteral("Already in stock");
        // A body that is not JSON becomes the message as it stands, so the user still sees what
        // the server said.
        QTest::newRow("no JSON") << 502 << QByteArray("Bad gateway") << -1 << QStringLiteral("Bad gateway");
    }
    void anImportReplyIsReadRowByRow()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        QFETCH(QString, error);
        StandinSession &s = *m_session;
        s.fault(QStringLiteral("eotpremnica/despatch-advice/DA-7c1e2f/import"), "GET", status, body);
        const auto answer = outcome(mw::getImportFromEDespatchAdvice(QStringLiteral("DA-7c1e2f"), true));
        // The import does not throw, even for 409 or 502; the failure is looked for inside the
        // value.
        QVERIFY(!answer.error);
        if (rows < 0) {
            QVERIFY(!answer.value->data);
            QCOMPARE(answer.value->error->message, error);
            return;
        }
        QCOMPARE(answer.value->data->size(), rows);
        // A null row stays in the list as an empty entry and keeps its place, so code that walks
        // the rows must test each before using it. The updated row is therefore still at index 1.
        QVERIFY(!answer.value->data->first());
        QCOMPARE(answer.value->data->at(1)->newQuantity, std::optional<double>(5.0));
    }

    // ---- time-outs ----

    // Each long call outlasts the default time-out and ends at its own one (scaled: 60 s
    // is 600 ms here, 180 s 1.8 s, 240 s 2.4 s, 300 s 3 s).
    void theLongCallsHaveTheirOwnTimeouts_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("answeredAfterMs");
        QTest::addColumn<int>("tooLateMs");
        // Each row brackets its limit with two delays. Sending has 1800 ms here: 1200 ms is past
        // the default 600 ms but still in time, and 2400 ms is too late. A changed time-out needs
        // new delays on both sides.
        QTest::newRow("sending an e-invoice, 180 s") << "printEInvoice" << 1200 << 2400;
        QTest::newRow("despatch status, 240 s") << "changeEDespatchAdviceStatus" << 2000 << 3000;
        QTest::newRow("synchronisation, 300 s") << "syncEInvoices" << 2600 << 3600;
    }
    void theLongCallsHaveTheirOwnTimeouts()
    {
        QFETCH(QString, call);
        QFETCH(int, answeredAfterMs);
        QFETCH(int, tooLateMs);
        StandinSession &s = *m_session;
        // Has to be set before the first call, or the delays, chosen for a hundredth of the real
        // times, would not reach any limit.
        timeouts::setScaleForTests(0.01);
        // true when answered, false after the time-out (a 408 "Timeout").
        const auto run = [&call]() -> bool {
            // Each call shows a time-out in its own way: an ErrorResponse in the variant here, an
            // exception with status 408 for the despatch status, and a bare false for the
            // synchronisation. The lambda brings them down to one bool.
            if (call == u"printEInvoice") {
                const auto r = valueOf(mw::printEInvoice(saleMap("H87")));
                if (const auto *e = std::get_if<ErrorResponse>(&r)) {
                    return !(e->message == u"Timeout" && e->statusCode == 408);
                }
                return true;
            }
            if (call == u"changeEDespatchAdviceStatus") {
                const auto r = outcome(mw::changeEDespatchAdviceStatus(QStringLiteral("DA-8d2a90"),
                                                                      QStringLiteral("confirm-delivery"), QString()));
                const auto e = r.errorAs<ErrorException>();
                return !(e && e->errorResponse().statusCode == 408);
            }
            return valueOf(mw::syncEInvoices());
        };
        // The path must be the one that run() requests for the same call, including the advice id
        // and the action, or the delay would apply to nothing.
        const QString path = call == u"printEInvoice"             ? QStringLiteral("efaktura/sales-invoice")
            : call == u"changeEDespatchAdviceStatus" ? QStringLiteral("eotpremnica/despatch-advice/DA-8d2a90/confirm-delivery")
                                                     : QStringLiteral("efaktura/sync");
        // Status and body are left unset, so the fault adds only the delay.
        s.fault(path, "POST", std::nullopt, std::nullopt, answeredAfterMs);
        QVERIFY(run());
        s.standin.reset();
        s.fault(path, "POST", std::nullopt, std::nullopt, tooLateMs);
        QVERIFY(!run());
    }
};

// Provides main() with an application object and event loop but no GUI. The moc include after it
// is needed because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstPosMwEDocuments)
#include "tst_pos_mw_e_documents.moc"
