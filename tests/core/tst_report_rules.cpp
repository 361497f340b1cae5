// The reports' decisions without a window: the kinds a cashier is offered by plain and
// inherited rights, the request body of every kind, the bodies of the output actions, the
// names of the files written, the cash movements and the e-mail log's texts.
#include "core/rules/report_rules.h"

#include <QTest>

using namespace report_rules;

namespace {

// The default rights with the "reports" area patched by a JSON object text.
Cashier cashierWith(const char *reportsPatch, bool admin = false)
{
    Cashier c;
    c.name = QStringLiteral("Марко");
    c.isAdmin = admin;
    // A patch names only the rights that differ from the defaults.
    Json table = Cashier::getDefaultAccessRights();
    const Json patch = Json::parse(reportsPatch);
    for (const auto &[key, value] : patch.items()) {
        // null removes the right instead of storing a null. That is how a test gets a missing
        // right, which may inherit from another, as opposed to false, which refuses.
        if (value.is_null())
            table["reports"].erase(key);
        else
            table["reports"][key] = value;
    }
    c.accessRights = table;
    return c;
}

// "0 1 2 [7 8]": kinds in list order, groups in brackets.
QString listText(const QList<ListEntry> &entries)
{
    // Turns order and grouping into one comparable string. An entry with a groupKey is bracketed
    // even when it holds a single kind.
    QStringList parts;
    for (const ListEntry &entry : entries) {
        QStringList kinds;
        for (int k : entry.kinds)
            kinds << QString::number(k);
        parts << (entry.groupKey ? u'[' + kinds.join(u' ') + u']' : kinds.join(u' '));
    }
    return parts.join(u' ');
}

} // namespace

class TstReportRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsFollowPlainAndInheritedRights_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("offered");
        // In the order offered, not by number: 11 stands between 3 and 4.
        const QString all = QStringLiteral("0 1 2 3 11 4 5 6 [7 8] [9 10] 12");
        QTest::newRow("default rights") << "{}" << true << all;
        QTest::newRow("nobody signed in") << "{}" << false << "";
        // Kind 6 needs two rights: it goes here with invoiceToEmail off, and in the next row with
        // transactions off.
        QTest::newRow("transactions without invoiceToEmail")
            << R"({"invoiceToEmail": false})" << true << "0 1 2 3 11 4 5 [7 8] [9 10] 12";
        // Turning transactions off costs two kinds: 6 directly, and 12 because the missing
        // sentEmails takes over its value.
        QTest::newRow("sentEmails missing: follows transactions")
            << R"({"sentEmails": null, "transactions": false})" << true << "0 1 2 3 11 4 5 [7 8] [9 10]";
        QTest::newRow("sentEmails missing, transactions allowed")
            << R"({"sentEmails": null})" << true << all;
        // A right that is present is not overruled: transactions is still allowed, yet 12 is gone.
        QTest::newRow("sentEmails own value wins")
            << R"({"sentEmails": false})" << true << "0 1 2 3 11 4 5 6 [7 8] [9 10]";
        // 7 keeps its brackets: a group reduced to one kind is still a group.
        QTest::newRow("group with one entry")
            << R"({"advanceReceiptsReportClosed": false})" << true << "0 1 2 3 11 4 5 6 [7] [9 10] 12";
        // Both inventory rights are missing and take the parent's false. With 9 and 10 gone the
        // group disappears too, leaving no empty brackets.
        QTest::newRow("group inherits its parent")
            << R"({"inventoryReportAll": null, "inventoryReportWithQty": null, "inventoryReport": false})"
            << true << "0 1 2 3 11 4 5 6 [7 8] 12";
        // Only a JSON true grants a right: the text "true" and the number 1 both refuse, so 0 and
        // 1 are missing.
        QTest::newRow("a right that is no truth value")
            << R"({"overview": "true", "dailyReport": 1})" << true << "2 3 11 4 5 6 [7 8] [9 10] 12";
    }
    void kindsFollowPlainAndInheritedRights()
    {
        QFETCH(QString, patch);
        QFETCH(bool, signedIn);
        QFETCH(QString, offered);
        // The pointer is valid only until this statement ends, which is enough because
        // cashierWith() parses the text before it returns.
        const std::optional<Cashier> cashier
            = signedIn ? std::optional(cashierWith(patch.toUtf8().constData())) : std::nullopt;
        QCOMPARE(listText(offeredReports(cashier)), offered);
    }

    void cashRegisterNeedsASignedInCashierWithTheRight()
    {
        QVERIFY(hasCashRegisterRight(cashierWith("{}")));
        QVERIFY(!hasCashRegisterRight(cashierWith(R"({"reports": false})")));
        // An administrator passes although the right itself is false.
        QVERIFY(hasCashRegisterRight(cashierWith(R"({"reports": false})", true)));
        QVERIFY(!hasCashRegisterRight(std::nullopt));
        QVERIFY(!hasInvoiceToEmailRight(std::nullopt));
    }

    void bodiesPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("autologin");
        QTest::addColumn<QString>("body");
        // The closing brace comes from rest. Bodies are compared as dumped text, so the order of
        // the keys counts as well as their values.
        const auto d = [](const char *rest) {
            return QStringLiteral(R"({"fromDate":"2024-03-01","toDate":"2024-03-31",%1)").arg(QString::fromUtf8(rest));
        };
        QTest::newRow("overview") << kind::kOverview << false
                                  << R"({"cashier":"Марко","posName":"Каса 1"})";
        // With autologin the cashier is sent as null; the key is not left out.
        QTest::newRow("overview, autologin") << kind::kOverview << true
                                             << R"({"cashier":null,"posName":"Каса 1"})";
        QTest::newRow("daily") << kind::kDaily << false << d(R"("cashier":"Марко","posName":"Каса 1"})");
        QTest::newRow("by articles")
            << kind::kByArticles << false
            << R"({"language":"sr-Cyrl-RS","fromDate":"2024-03-01","toDate":"2024-03-31","cashier":"Марко","posName":"Каса 1","articleUuid":"a-1"})";
        QTest::newRow("by categories")
            << kind::kByCategories << true
            << R"({"language":"sr-Cyrl-RS","fromDate":"2024-03-01","toDate":"2024-03-31","cashier":null,"posName":"Каса 1","categoryUuid":"c-9"})";
        // Unlike the neighbouring kinds, this one sends no cashier or posName, but takes the
        // address and the invoice types from the parameters.
        QTest::newRow("transactions")
            << kind::kTransactions << false
            << d(R"("print":false,"email":"vlasnik@radnja.rs","format":"xlsx","language":"sr-Cyrl-RS","invoiceTypes":["Normal","Advance"]})");
        QTest::newRow("open advances") << kind::kAdvanceOpen << false
                                       << d(R"("cashier":"Марко","posName":"Каса 1","status":"Open"})");
        // Differs from the open advances in status alone.
        QTest::newRow("closed advances") << kind::kAdvanceClosed << false
                                         << d(R"("cashier":"Марко","posName":"Каса 1","status":"Closed"})");
        QTest::newRow("inventory, all") << kind::kInventoryAll << false
                                        << R"({"print":false,"format":"png","onlyWithQuantity":false})";
        QTest::newRow("inventory, in stock") << kind::kInventoryWithQty << false
                                             << R"({"print":false,"format":"png","onlyWithQuantity":true})";
        // A null body means that this kind makes no request.
        QTest::newRow("e-mail log: no request") << kind::kSentEmails << false << "null";
    }
    void bodiesPerKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, autologin);
        QFETCH(QString, body);
        // One full set of parameters serves each row, so a body also proves that it leaves out
        // what its kind does not use: articleUuid appears for the articles and not for the
        // categories.
        ReportParams params;
        params.fromDate = QStringLiteral("2024-03-01");
        params.toDate = QStringLiteral("2024-03-31");
        params.email = QStringLiteral("vlasnik@radnja.rs");
        params.invoiceTypes = defaultInvoiceTypes();
        params.articleUuid = QStringLiteral("a-1");
        params.categoryUuid = QStringLiteral("c-9");
        const ReportContext context{reportCashier(cashierWith("{}"), autologin), QStringLiteral("Каса 1")};
        QCOMPARE(QString::fromStdString(reportBody(kind, params, context).dump()), body);
    }

    void articleFilterSendsUuidOrNameOnlyWhenGiven()
    {
        ReportParams params;
        params.articleName = QStringLiteral("Хлеб");
        // Without a uuid the name is sent, and the uuid key is absent, not null.
        const Json byName = reportBody(kind::kByArticles, params, {});
        QVERIFY(!byName.contains("articleUuid"));
        QCOMPARE(byName["articleName"], Json("Хлеб"));
        // With no filter both keys are absent, whereas a missing posName is still sent, as null.
        const Json none = reportBody(kind::kByArticles, {}, {});
        QVERIFY(!none.contains("articleUuid") && !none.contains("articleName"));
        QCOMPARE(none["posName"], Json(nullptr));
    }

    void largeWindowsAskForPdf()
    {
        const Json inventory = reportBody(kind::kInventoryAll, {}, {});
        // The inventory body itself asks for png; a large window turns that into pdf.
        QCOMPARE(displayBody(inventory, true)["format"], Json("pdf"));
        QCOMPARE(displayBody(inventory, false)["format"], Json("png"));
        // A body without a format does not gain one.
        QVERIFY(!displayBody(reportBody(kind::kOverview, {}, {}), false).contains("format"));
    }

    void actionBodiesAndReplyKeys()
    {
        // Starts with an address and xlsx, so that each action can be seen to replace them.
        const Json body{{"cashier", "Марко"}, {"email", "a@b.rs"}, {"format", "xlsx"}};
        const ActionRequest usb = cloudUsbPrintRequest(body, QStringLiteral("StarGraphic"));
        // The format goes out in lower case, while the reply key below keeps the spelling as
        // given.
        QCOMPARE(usb.body["format"], Json("stargraphic"));
        QCOMPARE(usb.body["email"], Json(nullptr));
        QCOMPARE(usb.replyKey, QStringLiteral("reportImageStarGraphicBase64"));
        QCOMPARE(cloudPdfPrintRequest(body).replyKey, QStringLiteral("reportImagePdfBase64"));
        QCOMPARE(pdfRequest(body).replyKey, QStringLiteral("reportPdfBase64"));
        QCOMPARE(pngRequest(body).body["format"], Json("png"));
        const Json print = middlewarePrintBody(body);
        QCOMPARE(print["print"], Json(true));
        QCOMPARE(print["format"], Json(nullptr));
        QCOMPARE(body["format"], Json("xlsx")); // copies: the shown body stays

        // E-mailing then saving: the save sends xlsx and no address.
        Json shared{{"cashier", "Марко"}};
        // setEmailKeys() and setSaveKeys() change the body in place, unlike the functions above.
        // The save must clear the address, or the one left from e-mailing would go out with it.
        setEmailKeys(shared, QStringLiteral("pdf"), QStringLiteral("a@b.rs"));
        QCOMPARE(shared["email"], Json("a@b.rs"));
        // Also returns the key under which the reply holds the file.
        QCOMPARE(setSaveKeys(shared), QStringLiteral("reportXlsxBase64"));
        QCOMPARE(shared["format"], Json("xlsx"));
        QCOMPARE(shared["email"], Json(nullptr));
    }

    void previewOptionsByModelAndRight_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("toEmail");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("desktop") << "ESIR-X" << true << QStringList{"print", "printSystem", "save", "email"};
        // No system print on this model.
        QTest::newRow("TPS900") << "TPS900" << true << QStringList{"print", "save", "email"};
        // The missing right removes only the e-mail option; save is absent because of the model.
        QTest::newRow("i9100/W, no e-mail right") << "i9100/W" << false << QStringList{"print"};
    }
    void previewOptionsByModelAndRight()
    {
        QFETCH(QString, model);
        QFETCH(bool, toEmail);
        QFETCH(QStringList, keys);
        QCOMPARE(previewOptionKeys(model, toEmail), keys);
    }

    void fileNamesAreSafeWithTheirExtension_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        QTest::newRow("as sent") << "transactions_2024-03-01.xlsx" << "xlsx" << "transactions_2024-03-01.xlsx";
        // The extension is matched without regard to case, so none is added and the spelling
        // stays.
        QTest::newRow("upper-case extension") << "Promet.XLSX" << "xlsx" << "Promet.XLSX";
        // The leading dots are dropped and each slash becomes an underscore, so the name cannot
        // lead to another folder. .bashrc does not count as the wanted extension, so .xlsx is
        // added.
        QTest::newRow("path in the name") << "../../home/kasa/.bashrc" << "xlsx" << "_.._home_kasa_.bashrc.xlsx";
        // A foreign extension is kept and the right one put after it.
        QTest::newRow("other extension") << "report.exe" << "xlsx" << "report.exe.xlsx";
        QTest::newRow("nothing") << "" << "png" << "report.png";
        // Nothing is left once the dots are dropped, so the same fallback applies as for an empty
        // name.
        QTest::newRow("only dots") << "..." << "xlsx" << "report.xlsx";
        // Windows reserves CON even with an extension; the underscore makes it an ordinary name.
        QTest::newRow("device name") << "CON" << "png" << "_CON.png";
    }
    void fileNamesAreSafeWithTheirExtension()
    {
        QFETCH(QString, raw);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QCOMPARE(safeReportFileName(raw, extension), name);
    }

    void sharedAndSavedNames()
    {
        QCOMPARE(sharedReportFileName(Json{{"posName", "Каса 1"}}), QStringLiteral("Каса 1.png"));
        // A null posName counts as none and gives the fallback name.
        QCOMPARE(sharedReportFileName(Json{{"posName", nullptr}}), QStringLiteral("report.png"));
        // A filename is cleaned in the same way, and its .png is not doubled.
        QCOMPARE(sharedReportFileName(Json{{"filename", "a/b.png"}}), QStringLiteral("a_b.png"));
        QCOMPARE(savedReportFileName(Json::object()), QStringLiteral("report.xlsx"));
        QCOMPARE(reportTitle(Json{{"filename", "summary.pdf"}}), QStringLiteral("summary"));
        // reportName goes before filename, which serves as the title, without its extension, only
        // when there is no reportName.
        QCOMPARE(reportTitle(Json{{"reportName", "Дневни"}, {"filename", "x.pdf"}}), QStringLiteral("Дневни"));
        // A null in place of the file's text is an error, not an empty text.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, replyText(Json{{"reportPdfBase64", nullptr}},
                                                          QStringLiteral("reportPdfBase64")));
    }

    void cashMovementBodies()
    {
        // Without a cashier the key is left out here, where the report bodies send null.
        QCOMPARE(QString::fromStdString(cashMovementBody(std::nullopt, 1500.5).dump()),
                 QStringLiteral(R"({"amount":1500.5})"));
        // The amount is a double, so a whole 20 is written as 20.0.
        QCOMPARE(QString::fromStdString(cashMovementBody(cashierWith("{}"), 20).dump()),
                 QStringLiteral(R"({"cashier":"Марко","amount":20.0})"));
    }

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        // A dot groups the thousands and a comma starts the decimals.
        QTest::newRow("grouped") << "1.234,50" << 1234.5;
        QTest::newRow("zero") << "0,00" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // Text that is no number gives 0, the same as an empty field or a typed zero.
        QTest::newRow("not a number") << "abc" << 0.0;
    }
    void typedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        QCOMPARE(typedAmount(typed), amount);
    }

    void detailSubtitles()
    {
        const DetailLabels labels{QStringLiteral("Количина"), QStringLiteral("Укупно"), QStringLiteral("Стопа")};
        TotalByArticle bread;
        bread.quantity = 1234.5;
        bread.amount = 98765.4;
        bread.gtin = nullptr;
        // The quantity has three decimals and the amount two, so 1234.5 becomes 1.234,500. A null
        // gtin leaves the last separator with nothing after it; the spaces are part of the
        // expected text.
        QCOMPARE(articleSubtitle(bread, labels), QStringLiteral("Количина: 1.234,500,  Укупно: 98.765,40 ,  "));
        bread.gtin = "8600123456789";
        QVERIFY(articleSubtitle(bread, labels).endsWith(QStringLiteral(" ,  Barcode: 8600123456789")));
        TotalByTax tax;
        tax.rate = 20;
        tax.amount = 16.67;
        QCOMPARE(taxSubtitle(tax, labels), QStringLiteral("Стопа: 20,00%,  Укупно: 16,67"));
    }

    void sentTimes_data()
    {
        QTest::addColumn<QString>("sentAt");
        QTest::addColumn<QString>("shown");
        // The offset is not applied: 23:45 stays 23:45 in any time zone, so the day cannot shift.
        // Seconds are cut off.
        QTest::newRow("with offset: as written") << "2024-03-01T23:45:10+01:00" << "01.03.2024 23:45";
        QTest::newRow("with milliseconds") << "2024-03-01T08:05:00.123" << "01.03.2024 08:05";
        QTest::newRow("not a date") << "juče" << "juče";
        // Has the form of a date but names no real day, so it is shown as it came and not moved
        // into March.
        QTest::newRow("impossible date") << "2024-02-31T10:00:00" << "2024-02-31T10:00:00";
    }
    void sentTimes()
    {
        QFETCH(QString, sentAt);
        QFETCH(QString, shown);
        QCOMPARE(formatSentAt(sentAt), shown);
        QCOMPARE(formatSentAt(std::nullopt), QString());
    }

    void emailLogRowsOpenTheirDocument()
    {
        EmailLogEntry einvoice;
        einvoice.type = QStringLiteral("EINVOICE");
        einvoice.documentNumber = QStringLiteral("F-12");
        // An e-invoice opens by its documentId, so the number alone leads nowhere.
        QCOMPARE(emailLogTarget(einvoice), EmailLogTarget::Nothing);
        einvoice.documentId = 7;
        QCOMPARE(emailLogTarget(einvoice), EmailLogTarget::EInvoicePdf);
        EmailLogEntry receipt;
        receipt.type = QStringLiteral("DELIVERY_NOTE");
        // Other documents go by their number instead: none yet, so nothing to open.
        QCOMPARE(emailLogTarget(receipt), EmailLogTarget::Nothing);
        receipt.documentNumber = QStringLiteral("AB12CD34-AB12CD34-1057");
        QCOMPARE(emailLogTarget(receipt), EmailLogTarget::Receipt);
        QCOMPARE(emailTypeLabelKey(QStringLiteral("DELIVERY_NOTE")), std::optional<QString>(QStringLiteral("emailLogTypeDeliveryNote")));
        // A type without a label gives nullopt, not an empty key.
        QCOMPARE(emailTypeLabelKey(QStringLiteral("REPORT")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstReportRules)
#include "tst_report_rules.moc"
