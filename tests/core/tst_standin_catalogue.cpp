// The stand-in's catalogue search, stock moves and images, without HTTP.
#include "standin_catalogue.h"
#include "standin_state.h"

#include "core/models/json_rules.h"

#include <QImage>
#include <QTest>

namespace {

const Json kRecords = Json::parse(R"([
    {"uuid":"u1","articleId":1,"name":"Хлеб бели","gtin":"0042","price":65.0,"sellable":true,"parentUuid":null},
    {"uuid":"u2","articleId":42,"name":"хлеб црни","gtin":"860","price":95.5,"sellable":false},
    {"uuid":"u3","articleId":7,"name":"Ђеврек","gtin":null,"price":30.0,"sellable":true,"parentUuid":"u1"},
    {"uuid":"u4","articleId":420,"name":"Кифла 100%","price":25.0,"sellable":true,"parentUuid":"u1"}
])");

QStringList uuidsOf(const Json &hits)
{
    QStringList out;
    for (const Json &hit : hits)
        out.append(QString::fromStdString(hit.at("uuid").get<std::string>()));
    return out;
}

} // namespace

class TstStandinCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchSelectsOrdersAndLimits_data();
    void searchSelectsOrdersAndLimits();
    void searchRefusesWhatItCannotRead_data();
    void searchRefusesWhatItCannotRead();
    void likePattern_data();
    void likePattern();
    void receiptsMoveStockOfNormalReceiptsOnly();
    void articleImageIsAPng();
};

void TstStandinCatalogue::searchSelectsOrdersAndLimits_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no filter: all, list order") << "{}" << QStringList{"u1", "u2", "u3", "u4"};
    QTest::newRow("empty conditions: all")
        << R"({"filter":{"type":"AND"},"limit":null})" << QStringList{"u1", "u2", "u3", "u4"};
    QTest::newRow("== on text")
        << R"({"filter":{"type":"AND","conditions":[{"property":"gtin","op":"==","value":"0042"}]}})"
        << QStringList{"u1"};
    QTest::newRow("== on a number, as text")
        << R"({"filter":{"type":"AND","conditions":[{"property":"articleId","op":"==","value":"42"}]}})"
        << QStringList{"u2"};
    QTest::newRow("== on a real number")
        << R"({"filter":{"type":"AND","conditions":[{"property":"price","op":"==","value":"95.5"}]}})"
        << QStringList{"u2"};
    QTest::newRow("== on a truth value with 1")
        << R"({"filter":{"type":"AND","conditions":[{"property":"sellable","op":"==","value":"1"}]}})"
        << QStringList{"u1", "u3", "u4"};
    QTest::newRow("OR of number and barcode")
        << R"({"filter":{"type":"OR","conditions":[{"property":"articleId","op":"==","value":"42"},)"
           R"({"property":"gtin","op":"==","value":"0042"}]}})"
        << QStringList{"u1", "u2"};
    QTest::newRow("AND of variant and sellable")
        << R"({"filter":{"type":"AND","conditions":[{"property":"parentUuid","op":"==","value":"u1"},)"
           R"({"property":"sellable","op":"==","value":"1"}]}})"
        << QStringList{"u3", "u4"};
    QTest::newRow("~ ignores letter case, Cyrillic too")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"~","value":"%ХЛЕБ%"}]}})"
        << QStringList{"u1", "u2"};
    QTest::newRow("~ prefix on a number")
        << R"({"filter":{"type":"AND","conditions":[{"property":"articleId","op":"~","value":"42%"}]}})"
        << QStringList{"u2", "u4"};
    QTest::newRow("~ without % is a whole match")
        << R"({"filter":{"type":"AND","conditions":[{"property":"articleId","op":"~","value":"42"}]}})"
        << QStringList{"u2"};
    QTest::newRow("IS_NULL: absent and null alike")
        << R"({"filter":{"type":"AND","conditions":[{"property":"parentUuid","op":"IS_NULL"}]}})"
        << QStringList{"u1", "u2"};
    QTest::newRow("pattern characters are data")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"~","value":".*"}]}})"
        << QStringList{};
    QTest::newRow("order by name, Serbian collation, descending")
        << R"({"order":[{"property":"name","direction":"-"}]})" << QStringList{"u2", "u1", "u4", "u3"};
    QTest::newRow("order by two keys, nulls first")
        << R"({"order":[{"property":"parentUuid","direction":"+"},{"property":"articleId","direction":"-"}]})"
        << QStringList{"u2", "u1", "u4", "u3"};
    QTest::newRow("order without property sorts by uuid")
        << R"({"order":[{"direction":"-"}]})" << QStringList{"u4", "u3", "u2", "u1"};
    QTest::newRow("limit after order")
        << R"({"order":[{"property":"price","direction":"+"}],"limit":2})" << QStringList{"u4", "u3"};
    QTest::newRow("limit 0") << R"({"limit":0})" << QStringList{};
}

void TstStandinCatalogue::searchSelectsOrdersAndLimits()
{
    QFETCH(QString, request);
    QFETCH(QStringList, expected);
    QString error;
    const auto hits = standin_catalogue::search(kRecords, rec::parse(request.toUtf8()),
                                                standin_catalogue::articleProperties(), &error);
    QVERIFY2(hits, qPrintable(error));
    QCOMPARE(uuidsOf(*hits), expected);
}

void TstStandinCatalogue::searchRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("not an object") << "[]";
    QTest::newRow("unknown property")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name; DROP","op":"==","value":"x"}]}})";
    QTest::newRow("property outside the list")
        << R"({"filter":{"type":"AND","conditions":[{"property":"taxGroups","op":"==","value":"x"}]}})";
    QTest::newRow("unknown operator")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"LIKE","value":"x"}]}})";
    QTest::newRow("== without value")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"=="}]}})";
    QTest::newRow("value an object")
        << R"({"filter":{"type":"AND","conditions":[{"property":"name","op":"~","value":{"a":1}}]}})";
    QTest::newRow("filter type XOR") << R"({"filter":{"type":"XOR"}})";
    QTest::newRow("unknown order property") << R"({"order":[{"property":"secret"}]})";
    QTest::newRow("order direction up") << R"({"order":[{"property":"name","direction":"up"}]})";
    QTest::newRow("negative limit") << R"({"limit":-1})";
    QTest::newRow("real limit") << R"({"limit":2.5})";
}

void TstStandinCatalogue::searchRefusesWhatItCannotRead()
{
    QFETCH(QString, request);
    QString error;
    QVERIFY(!standin_catalogue::search(kRecords, rec::parse(request.toUtf8()),
                                       standin_catalogue::articleProperties(), &error));
    QVERIFY(!error.isEmpty());
}

void TstStandinCatalogue::likePattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("both ends") << "Млеко 2,8%" << "%ЛЕК%" << true;
    QTest::newRow("suffix") << "Млеко" << "%ко" << true;
    QTest::newRow("suffix miss") << "Млеко" << "%кох" << false;
    QTest::newRow("pieces in order") << "abcdef" << "a%c%f" << true;
    QTest::newRow("pieces out of order") << "abcdef" << "a%d%c" << false;
    QTest::newRow("overlap of prefix and suffix") << "aba" << "ab%ba" << false;
    QTest::newRow("only %") << "anything" << "%" << true;
    QTest::newRow("empty text, %") << "" << "%" << true;
    QTest::newRow("regex characters literal") << "a.c" << "a.c" << true;
    QTest::newRow("regex characters not wild") << "abc" << "a.c" << false;
}

void TstStandinCatalogue::likePattern()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(standin_catalogue::likeMatches(text, pattern), matches);
}

void TstStandinCatalogue::receiptsMoveStockOfNormalReceiptsOnly()
{
    StandinState state;
    state.articles = Json::parse(R"([{"uuid":"a","qty":10.0},{"uuid":"b","qty":null},{"uuid":"c","qty":1.5}])");
    const auto entry = [](const char *type, const char *transaction) {
        Json invoice = Json::parse(R"({"items":[{"articleUuid":"a","quantity":2.5},)"
                                   R"({"articleUuid":"b","quantity":1.0},{"articleUuid":"c","quantity":0.1},)"
                                   R"({"articleUuid":null,"quantity":3.0}]})");
        invoice["invoiceType"] = type;
        invoice["transactionType"] = transaction;
        return Json{{"invoiceRequest", invoice}};
    };
    standin_catalogue::applyReceiptStock(state, entry("Normal", "Sale"));
    QCOMPARE(state.articles[0]["qty"].get<double>(), 7.5);
    QVERIFY(state.articles[1]["qty"].is_null()); // no stock kept: stays so
    QCOMPARE(state.articles[2]["qty"].get<double>(), 1.4);
    for (const char *type : {"Proforma", "Copy", "Training", "Advance"})
        standin_catalogue::applyReceiptStock(state, entry(type, "Sale"));
    QCOMPARE(state.articles[0]["qty"].get<double>(), 7.5);
    standin_catalogue::applyReceiptStock(state, entry("Normal", "Refund"));
    QCOMPARE(state.articles[0]["qty"].get<double>(), 10.0);
    QCOMPARE(state.articles[2]["qty"].get<double>(), 1.5);
}

void TstStandinCatalogue::articleImageIsAPng()
{
    const QByteArray png = standin_catalogue::articleImagePng(Json{{"uuid", "a"}, {"color", "e76f51"}});
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage image = QImage::fromData(png);
    QCOMPARE(image.size(), QSize(48, 48));
    QCOMPARE(image.pixel(40, 2), qRgb(0xe7, 0x6f, 0x51));
    // Without a colour, one taken from the uuid: different articles look different.
    QVERIFY(standin_catalogue::articleImagePng(Json{{"uuid", "x"}})
            != standin_catalogue::articleImagePng(Json{{"uuid", "y"}}));
}

QTEST_GUILESS_MAIN(TstStandinCatalogue)
#include "tst_standin_catalogue.moc"
