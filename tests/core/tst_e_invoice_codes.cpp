/*
 * Pins the JSON contract of the e-invoice code lists and journal records: which keys must be
 * present, which value types are refused, and the exact text written back. JSON literals go into
 * the readers, and the results are compared as rewritten text, as fields or as a thrown
 * JsonReadError. Most tests are table-driven, with a _data slot filling rows that the slot of the
 * same name fetches by column name. The fixtures at the top are constants or build fresh values,
 * so the tests share no changing state and can run alone or in another order. Status enums are
 * checked as ordered lists and through their names in both directions.
 */
#include "core/models/e_invoice/e_despatch_advice.h"
#include "core/models/e_invoice/e_document_status.h"
#include "core/models/e_invoice/import_result.h"
#include "core/models/e_invoice/unit_measures.h"
#include "core/models/e_invoice/vat_exemption_reason.h"
#include "support/test_support.h"

#include <QSet>
#include <QTest>

using testing_support::roundTrip;

namespace {

using Params = QList<QPair<QString, QString>>;

// The order of the units matters. KGM has "kg" as its Latin name and XKG has the same text as its
// English name, so a lookup of "kg" shows whether the first unit in the list wins. E has no names,
// so no line unit in the table below finds it.
const char kUnits[] =
    R"([{"Code":"H87","NameEng":"piece","NameSrbLtn":"kom","NameSrbCyr":"ком"},)"
    R"({"Code":"KGM","NameEng":"kilogram","NameSrbLtn":"kg","NameSrbCyr":"кг"},)"
    R"({"Code":"XKG","NameEng":"kg","NameSrbLtn":null,"NameSrbCyr":null},)"
    R"({"Code":"LTR","NameEng":"litre","NameSrbLtn":"l","NameSrbCyr":"л"},)"
    R"({"Code":"E","NameEng":null,"NameSrbLtn":null,"NameSrbCyr":null}])";

// One complete reason as a bare object, with its date given without milliseconds, so the round
// trip shows that writing adds them.
const char kReason[] =
    R"({"ReasonId":12,"Key":"PDV-RS-24-1-1","Law":"ZPDV","Article":"24","Paragraph":"1",)"
    R"("Point":"1","Subpoint":null,"Text":"Promet dobara","FreeFormNote":null,)"
    R"("ActiveFrom":"2023-01-01T00:00:00Z","ActiveTo":null,"Category":"Z"})";

// Fills just the fields that the equality test varies; the remaining ones keep their defaults. The
// category has a default because these tests do not look at it.
VatExemptionReason reason(qint64 id, const QString &key, const QString &text,
                          const QString &category = QStringLiteral("E"))
{
    VatExemptionReason r;
    r.reasonId = id;
    r.key = key;
    r.text = text;
    r.category = category;
    return r;
}

// Stops the whole program with qFatal when the row reads as no record. QVERIFY is not usable here,
// since it leaves the function with a bare return and this one must return a value. A row of the
// wrong type throws JsonReadError from fromJson before that check.
ImportResult importRow(const QString &json)
{
    const auto row = ImportResult::fromJson(rec::parse(json.toUtf8()));
    if (!row)
        qFatal("no import row");
    return *row;
}

// Turns members into their short names, so that a failed comparison of two lists shows readable
// text in place of enum numbers.
template<NamedEnum E>
QStringList names(const QList<E> &members)
{
    QStringList out;
    for (E member : members)
        out.append(toShortString(member));
    return out;
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it runs before its partner, which is then called once for each row.
// Renaming one of a pair without the other leaves the test without its rows.
class TestEInvoiceCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitWritesItsSixKeysInOrder_data();
    void unitWritesItsSixKeysInOrder();
    void unitListRefusesWhatIsNotAListOfUnits_data();
    void unitListRefusesWhatIsNotAListOfUnits();
    void lineUnitFindsTheFirstUnitOfThatName_data();
    void lineUnitFindsTheFirstUnitOfThatName();

    void reasonWritesItsDatesInFullOrNull_data();
    void reasonWritesItsDatesInFullOrNull();
    void reasonListRefusesIncompleteReasons_data();
    void reasonListRefusesIncompleteReasons();
    void reasonsAreTheSameWhenTheirKeysAre();

    void adviceWithOnlyAnIdReadsEmptyParts();
    void adviceKeepsWhatTheJournalShows();
    void adviceRefusesMalformedValuesEvenOfUnkeptKeys_data();
    void adviceRefusesMalformedValuesEvenOfUnkeptKeys();

    void importRowColourAndText_data();
    void importRowColourAndText();
    void importRowOfNullIsNoRecord();
    void importRowFailsOnlyOnMistypedText_data();
    void importRowFailsOnlyOnMistypedText();

    void statusListsKeepTheirOrder();
    void statusNamesAndLabels_data();
    void statusNamesAndLabels();
};

// The expected texts hold all six keys in one fixed order, whatever order or selection the input
// has.
void TestEInvoiceCodes::unitWritesItsSixKeysInOrder_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written");

    QTest::newRow("all keys, reordered")
        << R"({"IsOnShortList":true,"NameSrbCyr":"ком","NameSrbLtn":"kom","NameEng":"piece","Symbol":"kom","Code":"H87"})"
        << R"({"Code":"H87","Symbol":"kom","NameEng":"piece","NameSrbLtn":"kom","NameSrbCyr":"ком","IsOnShortList":true})";
    // Symbol has no fixed type: the rows pass a text, a number and an object through it, and each
    // comes back unchanged. A typed text field would break the last two.
    QTest::newRow("symbol a number, short list false")
        << R"({"Code":"KGM","Symbol":3,"IsOnShortList":false})"
        << R"({"Code":"KGM","Symbol":3,"NameEng":null,"NameSrbLtn":null,"NameSrbCyr":null,"IsOnShortList":false})";
    // The comparison is on text, so 2.0 must not come back as 2. Reading the symbol into an
    // integer, or printing it with a formatter that drops the fraction, would fail here.
    QTest::newRow("symbol a real number keeps its fraction")
        << R"({"Code":"KGM","Symbol":2.0})"
        << R"({"Code":"KGM","Symbol":2.0,"NameEng":null,"NameSrbLtn":null,"NameSrbCyr":null,"IsOnShortList":null})";
    // Inside the object "b" stands before "a" and must stay there, so the value has to be kept
    // with its key order and not in a map that sorts by key.
    QTest::newRow("symbol an object")
        << R"({"Code":"LTR","Symbol":{"b":[1,"x"],"a":null}})"
        << R"({"Code":"LTR","Symbol":{"b":[1,"x"],"a":null},"NameEng":null,"NameSrbLtn":null,"NameSrbCyr":null,"IsOnShortList":null})";
    QTest::newRow("only the code: nulls written")
        << R"({"Code":"E"})"
        << R"({"Code":"E","Symbol":null,"NameEng":null,"NameSrbLtn":null,"NameSrbCyr":null,"IsOnShortList":null})";
}

void TestEInvoiceCodes::unitWritesItsSixKeysInOrder()
{
    QFETCH(QString, json);
    QFETCH(QString, written);
    QCOMPARE(roundTrip<UnitMeasures>(json), written);
}

// Each row has one fault. Several put a good unit first, so a reader that skipped the bad element
// and returned the rest would fail: one bad element refuses the whole list.
void TestEInvoiceCodes::unitListRefusesWhatIsNotAListOfUnits_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("not JSON") << QByteArray(R"([{"Code":"H87"})");
    QTest::newRow("an object, not a list") << QByteArray(R"({"Code":"H87"})");
    QTest::newRow("an element not an object") << QByteArray(R"([{"Code":"H87"},"KGM"])");
    QTest::newRow("an element null") << QByteArray(R"([{"Code":"H87"},null])");
    // Code is the key a unit cannot do without. The other keys may be missing, as the round trip
    // of {"Code":"E"} shows, but if present they must have the right type.
    QTest::newRow("no code") << QByteArray(R"([{"Code":"H87"},{"NameEng":"kg"}])");
    QTest::newRow("code a number") << QByteArray(R"([{"Code":87}])");
    QTest::newRow("name a number") << QByteArray(R"([{"Code":"H87","NameEng":1}])");
    // Neither the text "true" nor the number 1 is converted to a truth value.
    QTest::newRow("short list a text") << QByteArray(R"([{"Code":"H87","IsOnShortList":"true"}])");
    QTest::newRow("short list a number") << QByteArray(R"([{"Code":"H87","IsOnShortList":1}])");
}

void TestEInvoiceCodes::unitListRefusesWhatIsNotAListOfUnits()
{
    QFETCH(QByteArray, text);
    // Passes only if JsonReadError, or a type derived from it, is thrown. A normal return or an
    // unrelated exception counts as a failure.
    QVERIFY_THROWS_EXCEPTION(JsonReadError, unitMeasuresFromJson(text));
}

void TestEInvoiceCodes::lineUnitFindsTheFirstUnitOfThatName_data()
{
    QTest::addColumn<std::optional<QString>>("lineUnit");
    QTest::addColumn<std::optional<QString>>("code");

    using Text = std::optional<QString>;
    QTest::newRow("Cyrillic name") << Text(u"л"_qs) << Text(u"LTR"_qs);
    QTest::newRow("Latin name") << Text(u"l"_qs) << Text(u"LTR"_qs);
    QTest::newRow("English name") << Text(u"litre"_qs) << Text(u"LTR"_qs);
    // A line without a unit is looked up as "kom", which is the Latin name of H87.
    QTest::newRow("no unit text is kom") << Text() << Text(u"H87"_qs);
    // "kg" fits both KGM, by its Latin name, and XKG, by its English name. The search goes unit by
    // unit and not name kind by name kind, and KGM comes first.
    QTest::newRow("earlier unit wins over a later English name") << Text(u"kg"_qs) << Text(u"KGM"_qs);
    // The comparison is exact: "KG" and "kg " find nothing, although "kg" finds KGM. Callers have
    // to pass the unit as it is written in the list.
    QTest::newRow("letter case must match") << Text(u"KG"_qs) << Text();
    QTest::newRow("blanks must match") << Text(u"kg "_qs) << Text();
    QTest::newRow("empty text matches no missing name") << Text(u""_qs) << Text();
    QTest::newRow("unknown unit") << Text(u"paket"_qs) << Text();
}

void TestEInvoiceCodes::lineUnitFindsTheFirstUnitOfThatName()
{
    QFETCH(std::optional<QString>, lineUnit);
    QFETCH(std::optional<QString>, code);
    const QList<UnitMeasures> units = unitMeasuresFromJson(kUnits);
    QCOMPARE(units.size(), 5);
    QCOMPARE(unitCodeFor(units, lineUnit), code);
    // The result comes from the given list and not from a built-in default. With no units, even a
    // line without a unit, which is otherwise found as "kom", gets no code.
    QCOMPARE(unitCodeFor({}, lineUnit), std::nullopt);
}

void TestEInvoiceCodes::reasonWritesItsDatesInFullOrNull_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written");

    QTest::newRow("every key")
        << QString::fromUtf8(kReason)
        << R"({"ReasonId":12,"Key":"PDV-RS-24-1-1","Law":"ZPDV","Article":"24","Paragraph":"1","Point":"1","Subpoint":null,"Text":"Promet dobara","FreeFormNote":null,"ActiveFrom":"2023-01-01T00:00:00.000Z","ActiveTo":null,"Category":"Z"})";
    // A time without a zone stays without one: 23:59:59 gains .000 but no Z and no offset, whereas
    // the row above keeps its Z. Converting to UTC on reading would shift the moment and fail
    // here.
    QTest::newRow("active to, local time")
        << R"({"Category":"E","ActiveTo":"2025-06-30T23:59:59","Key":"K","ReasonId":1})"
        << R"({"ReasonId":1,"Key":"K","Law":null,"Article":null,"Paragraph":null,"Point":null,"Subpoint":null,"Text":null,"FreeFormNote":null,"ActiveFrom":null,"ActiveTo":"2025-06-30T23:59:59.000","Category":"E"})";
    // A date given as null and a date left out are written the same way, as null.
    QTest::newRow("no dates: both null")
        << R"({"ReasonId":2,"Key":"K2","Category":"O","ActiveFrom":null})"
        << R"({"ReasonId":2,"Key":"K2","Law":null,"Article":null,"Paragraph":null,"Point":null,"Subpoint":null,"Text":null,"FreeFormNote":null,"ActiveFrom":null,"ActiveTo":null,"Category":"O"})";
}

void TestEInvoiceCodes::reasonWritesItsDatesInFullOrNull()
{
    QFETCH(QString, json);
    QFETCH(QString, written);
    QCOMPARE(roundTrip<VatExemptionReason>(json), written);
}

// ReasonId, Key and Category are required, and the first rows leave out or mistype one of them at
// a time. The others show that optional keys are still checked when they are present.
void TestEInvoiceCodes::reasonListRefusesIncompleteReasons_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("no id") << QByteArray(R"([{"Key":"K","Category":"E"}])");
    // The id must be a whole number; 1.5 is refused, not cut down to 1.
    QTest::newRow("id a real number") << QByteArray(R"([{"ReasonId":1.5,"Key":"K","Category":"E"}])");
    QTest::newRow("id a text") << QByteArray(R"([{"ReasonId":"1","Key":"K","Category":"E"}])");
    QTest::newRow("no key") << QByteArray(R"([{"ReasonId":1,"Category":"E"}])");
    QTest::newRow("no category") << QByteArray(R"([{"ReasonId":1,"Key":"K"}])");
    QTest::newRow("date not ISO 8601")
        << QByteArray(R"([{"ReasonId":1,"Key":"K","Category":"E","ActiveFrom":"1.1.2024."}])");
    QTest::newRow("text a number") << QByteArray(R"([{"ReasonId":1,"Key":"K","Category":"E","Text":5}])");
    QTest::newRow("not a list") << QByteArray(R"({"ReasonId":1,"Key":"K","Category":"E"})");
    QTest::newRow("element not an object") << QByteArray(R"([[]])");
}

void TestEInvoiceCodes::reasonListRefusesIncompleteReasons()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, vatListExemptionReasonFromJson(text));
}

void TestEInvoiceCodes::reasonsAreTheSameWhenTheirKeysAre()
{
    const VatExemptionReason chosen = reason(7, u"K7"_qs, u"old wording"_qs);
    // The first offered reason shares its wording with the chosen one but has another key. If
    // equality looked at the text, indexOf would return 0 instead of 1.
    const QList<VatExemptionReason> offered = {reason(6, u"K6"_qs, u"old wording"_qs),
                                               reason(7, u"K7"_qs, u"new wording"_qs)};
    // The selection list finds the chosen reason although its wording changed.
    QCOMPARE(offered.indexOf(chosen), 1);
    QVERIFY(chosen == offered[1]);
    // Equal values must have equal hashes, or a QSet could hold the same reason twice. A change to
    // the equality operator therefore needs a matching change to qHash.
    QCOMPARE(qHash(chosen), qHash(offered[1]));
    // Another key is another reason, whatever else it shares.
    QVERIFY(!(reason(7, u"K7"_qs, u"t"_qs) == reason(7, u"K8"_qs, u"t"_qs)));
    // Three reasons go in and two remain, because the two with key K7 fall together despite their
    // different wording.
    QCOMPARE(QSet<VatExemptionReason>({chosen, offered[1], offered[0]}).size(), 2);

    // Key and text are joined by two blanks.
    QCOMPARE(offered[1].toString(), u"K7  new wording"_qs);
}

// The id is enough for a record. A missing supplier gives a supplier with empty parts, not an
// error. QString() compares equal to an empty text, so the plain text fields are checked for
// emptiness, while the optional ones must really hold no value.
void TestEInvoiceCodes::adviceWithOnlyAnIdReadsEmptyParts()
{
    const EDespatchAdvice advice = eDespatchAdviceFromJson(R"({"id":"a-1"})");
    QCOMPARE(advice.id, u"a-1"_qs);
    QCOMPARE(advice.documentNumber, QString());
    QCOMPARE(advice.supplier.name, QString());
    QCOMPARE(advice.supplier.registrationId, QString());
    QCOMPARE(advice.supplier.taxId, QString());
    QCOMPARE(advice.supplier.city, std::nullopt);
    QCOMPARE(advice.supplier.bankAccount, std::nullopt);
    QCOMPARE(advice.issueDate, std::nullopt);
    QCOMPARE(advice.status, std::nullopt);
    QCOMPARE(advice.cancelReason, std::nullopt);
    QCOMPARE(advice.receiptAdviceStatus, std::nullopt);
    QCOMPARE(advice.isRead, std::nullopt);
    QCOMPARE(advice.imported, std::nullopt);
}

void TestEInvoiceCodes::adviceKeepsWhatTheJournalShows()
{
    // The input also carries a customer, a creation time and a receipt advice id, which are read
    // but not kept, and one unknown key, somethingNew, which must not stop the reading.
    const EDespatchAdvice advice = eDespatchAdviceFromJson(
        R"({"id":"a-2","documentNumber":"OTP-9","customer":{"name":"Mi"},)"
        R"("supplier":{"name":"Dobavljac","taxId":"100000001","city":"Novi Sad"},)"
        R"("issueDate":"2024-05-02T08:30:00Z","createdAt":"2024-05-02T08:31:00Z",)"
        R"("status":"DeliveryConfirmed","cancelReason":null,"receiptAdviceStatus":"Accepted",)"
        R"("receiptAdviceId":"r-1","isRead":false,"imported":true,"somethingNew":[1]})");
    QCOMPARE(advice.documentNumber, u"OTP-9"_qs);
    QCOMPARE(advice.supplier.name, u"Dobavljac"_qs);
    QCOMPARE(advice.supplier.taxId, u"100000001"_qs);
    QCOMPARE(advice.supplier.city, u"Novi Sad"_qs);
    // Must come before the next line, which reads through the optional. QVERIFY leaves the test
    // when it fails, so an empty date is not dereferenced.
    QVERIFY(advice.issueDate);
    QCOMPARE(advice.issueDate->toIso(), u"2024-05-02T08:30:00.000Z"_qs);
    QCOMPARE(advice.status, u"DeliveryConfirmed"_qs);
    // The status is kept as the text received; turning it into an enum member is a separate step
    // for whoever needs one.
    QCOMPARE(enumFromName<DespatchStatus>(*advice.status), DespatchStatus::DeliveryConfirmed);
    QCOMPARE(advice.cancelReason, std::nullopt);
    QCOMPARE(advice.receiptAdviceStatus, u"Accepted"_qs);
    // An optional holding false differs from an empty one, so this also proves that the flag was
    // present and read, not merely left unset.
    QCOMPARE(advice.isRead, false);
    QCOMPARE(advice.imported, true);
}

void TestEInvoiceCodes::adviceRefusesMalformedValuesEvenOfUnkeptKeys_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("no id") << QByteArray(R"({"documentNumber":"OTP-9"})");
    QTest::newRow("id a number") << QByteArray(R"({"id":5})");
    QTest::newRow("not an object") << QByteArray(R"([{"id":"a"}])");
    QTest::newRow("supplier a text") << QByteArray(R"({"id":"a","supplier":"Dobavljac"})");
    QTest::newRow("issue date not ISO 8601") << QByteArray(R"({"id":"a","issueDate":"02.05.2024"})");
    QTest::newRow("read flag a text") << QByteArray(R"({"id":"a","isRead":"false"})");
    QTest::newRow("imported a number") << QByteArray(R"({"id":"a","imported":1})");
    // From here on the wrong values belong to keys that the record does not store. They are
    // refused all the same, so dropping a check because its value goes unused would change which
    // answers are accepted.
    QTest::newRow("unkept customer a list") << QByteArray(R"({"id":"a","customer":[]})");
    QTest::newRow("unkept createdAt not ISO 8601") << QByteArray(R"({"id":"a","createdAt":"juče"})");
    QTest::newRow("unkept receipt advice date a number")
        << QByteArray(R"({"id":"a","receiptAdviceDateUtc":1714638600})");
    QTest::newRow("unkept receipt advice id a number") << QByteArray(R"({"id":"a","receiptAdviceId":3})");
}

void TestEInvoiceCodes::adviceRefusesMalformedValuesEvenOfUnkeptKeys()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(JsonReadError, eDespatchAdviceFromJson(text));
}

void TestEInvoiceCodes::importRowColourAndText_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QString>("message");

    const Params none;
    // The status is compared without regard to letter case, and a failure comes before the
    // quantities: old and invoice quantity are both present, yet the row is red-flagged as failed,
    // has no text key and carries the error as its message.
    QTest::newRow("Error with a capital, quantities present")
        << R"({"status":"Error","oldQuantity":2,"invoiceQuantity":3,"error":"Nema artikla"})"
        << kImportFailedColor << QString() << none << u"Nema artikla"_qs;
    QTest::newRow("ERROR without a message")
        << R"({"status":"ERROR"})" << kImportFailedColor << QString() << none << QString();
    // Without an old quantity the article counts as new, and the one parameter p is the invoice
    // quantity. Whole numbers are shown with a decimal, so 3 becomes "3.0".
    QTest::newRow("new to stock")
        << R"({"status":"ok","invoiceQuantity":3})" << kImportNewColor << u"newToStock"_qs
        << Params{{u"p"_qs, u"3.0"_qs}} << QString();
    QTest::newRow("unreadable old quantity counts as new")
        << R"({"status":"ok","oldQuantity":"n/a","invoiceQuantity":"2.5"})" << kImportNewColor
        << u"newToStock"_qs << Params{{u"p"_qs, u"2.5"_qs}} << QString();
    // Here p is the invoice quantity, p1 the old stock and p2 the new one: 3 added to 2 gives 5,
    // shown as "3.0", "2.0" and "5.0".
    QTest::newRow("added to stock")
        << R"({"status":"ok","oldQuantity":2,"newQuantity":5,"invoiceQuantity":3})"
        << kImportUpdatedColor << u"addToStock"_qs
        << Params{{u"p"_qs, u"3.0"_qs}, {u"p1"_qs, u"2.0"_qs}, {u"p2"_qs, u"5.0"_qs}} << QString();
    // Quantities may arrive as texts; surrounding blanks and a leading plus sign are accepted, so
    // " 2 " reads as 2.0 and "+2.75" as 2.75.
    QTest::newRow("quantities as texts read as numbers")
        << R"({"oldQuantity":" 2 ","newQuantity":"4.75","invoiceQuantity":"+2.75"})"
        << kImportUpdatedColor << u"addToStock"_qs
        << Params{{u"p"_qs, u"2.75"_qs}, {u"p1"_qs, u"2.0"_qs}, {u"p2"_qs, u"4.75"_qs}} << QString();
    // The whole status word must match, so "errors" is no failure and its error text is left out
    // of the message. The old quantity of 0 is a real value: the row counts as updated, not as new
    // to stock.
    QTest::newRow("an error status in other words is no failure")
        << R"({"status":"errors","oldQuantity":0,"newQuantity":1,"invoiceQuantity":1,"error":"x"})"
        << kImportUpdatedColor << u"addToStock"_qs
        << Params{{u"p"_qs, u"1.0"_qs}, {u"p1"_qs, u"0.0"_qs}, {u"p2"_qs, u"1.0"_qs}} << QString();
}

void TestEInvoiceCodes::importRowColourAndText()
{
    QFETCH(QString, json);
    QFETCH(QRgb, color);
    QFETCH(QString, key);
    QFETCH(Params, params);
    QFETCH(QString, message);

    const ImportResult row = importRow(json);
    QCOMPARE(row.color().rgba(), color);
    const ImportResult::RowText text = row.rowText();
    QCOMPARE(text.key, key);
    QCOMPARE(text.params, params);
    QCOMPARE(text.message, message);
    // A row without a key has nothing to translate, so its finished text is the message itself.
    // For the other rows the key and parameters are checked instead, which keeps the test
    // independent of the language.
    if (key.isEmpty())
        QCOMPARE(row.addOrUpdate(), message);
}

// A null row is an expected answer and gives an empty optional without throwing. Its neighbour in
// the same array is still read.
void TestEInvoiceCodes::importRowOfNullIsNoRecord()
{
    QCOMPARE(ImportResult::fromJson(Json(nullptr)).has_value(), false);
    const Json answer = rec::parseArray(R"([null,{"status":"ok"}])");
    QCOMPARE(ImportResult::fromJson(answer[0]).has_value(), false);
    QCOMPARE(ImportResult::fromJson(answer[1])->status, u"ok"_qs);
}

// Texts are strict and quantities lenient: a mistyped text throws, while a quantity in an unusable
// form simply counts as absent. A row that is itself a text throws, unlike a null row.
void TestEInvoiceCodes::importRowFailsOnlyOnMistypedText_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("fails");

    QTest::newRow("status a number") << R"({"status":1})" << true;
    QTest::newRow("article name an object") << R"({"articleName":{}})" << true;
    QTest::newRow("uom a truth value") << R"({"uom":true})" << true;
    QTest::newRow("error a list") << R"({"error":["x"]})" << true;
    QTest::newRow("a row that is a text") << R"("ok")" << true;
    QTest::newRow("quantities of any form")
        << R"({"oldQuantity":true,"newQuantity":{"v":1},"invoiceQuantity":[3]})" << false;
}

void TestEInvoiceCodes::importRowFailsOnlyOnMistypedText()
{
    QFETCH(QString, json);
    QFETCH(bool, fails);
    const Json value = rec::parse(json.toUtf8());
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ImportResult::fromJson(value));
        return;
    }
    const auto row = ImportResult::fromJson(value);
    QVERIFY(row);
    QCOMPARE(row->oldQuantity, std::nullopt);
    QCOMPARE(row->newQuantity, std::nullopt);
    QCOMPARE(row->invoiceQuantity, std::nullopt);
}

// Compares the complete lists, so adding, removing or moving a member fails until the expected
// names are changed too. Unknown closes all three lists.
void TestEInvoiceCodes::statusListsKeepTheirOrder()
{
    // The searches offer the check boxes in this order.
    QCOMPARE(names(allSalesStatuses()),
             QStringList({"New", "Draft", "Sent", "Paid", "Mistake", "OverDue", "Archived",
                          "Sending", "Deleted", "Approved", "Rejected", "Cancelled", "Storno",
                          "Unknown"}));
    QCOMPARE(names(allPurchaseStatuses()),
             QStringList({"New", "Seen", "Reminded", "ReNotified", "Received", "Deleted",
                          "Approved", "Rejected", "Cancelled", "Storno", "Unknown"}));
    QCOMPARE(names(allDespatchStatuses()),
             QStringList({"Received", "Delivered", "DeliveryConfirmed", "Cancelled", "Seized",
                          "Fulfilled", "Unknown"}));
}

void TestEInvoiceCodes::statusNamesAndLabels_data()
{
    QTest::addColumn<QString>("family");
    // The three enums are different types, so a row carries its member as an int and names the
    // enum in the family column; the test casts it back.
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("labelKey");

    QTest::newRow("sales Storno") << u"sales"_qs << int(SalesStatus::Storno)
                                  << u"SalesStatus.Storno"_qs << u"Storno"_qs;
    QTest::newRow("sales OverDue") << u"sales"_qs << int(SalesStatus::OverDue)
                                   << u"SalesStatus.OverDue"_qs << u"OverDue"_qs;
    QTest::newRow("purchase ReNotified") << u"purchase"_qs << int(PurchaseStatus::ReNotified)
                                         << u"PurchaseStatus.ReNotified"_qs << u"ReNotified"_qs;
    // Despatch labels use the prefix eDespatch_status_, while sales and purchase labels are the
    // bare member name.
    QTest::newRow("despatch DeliveryConfirmed")
        << u"despatch"_qs << int(DespatchStatus::DeliveryConfirmed)
        << u"DespatchStatus.DeliveryConfirmed"_qs << u"eDespatch_status_DeliveryConfirmed"_qs;
    QTest::newRow("despatch Unknown") << u"despatch"_qs << int(DespatchStatus::Unknown)
                                      << u"DespatchStatus.Unknown"_qs
                                      << u"eDespatch_status_Unknown"_qs;
}

void TestEInvoiceCodes::statusNamesAndLabels()
{
    QFETCH(QString, family);
    QFETCH(int, member);
    QFETCH(QString, text);
    QFETCH(QString, labelKey);

    // Takes the part after the last dot, so "SalesStatus.Storno" gives "Storno". The short name is
    // thus derived from the full text and needs no column of its own.
    const QString name = text.section(u'.', -1);
    if (family == u"sales") {
        const auto status = SalesStatus(member);
        QCOMPARE(enumText(status), text);
        QCOMPARE(toShortString(status), name);
        QCOMPARE(statusLabelKey(status), labelKey);
        QCOMPARE(enumFromName<SalesStatus>(name), status);
    } else if (family == u"purchase") {
        const auto status = PurchaseStatus(member);
        QCOMPARE(enumText(status), text);
        QCOMPARE(toShortString(status), name);
        QCOMPARE(statusLabelKey(status), labelKey);
        QCOMPARE(enumFromName<PurchaseStatus>(name), status);
    } else {
        // Any family other than sales and purchase ends up here, so a fourth enum needs a branch
        // of its own before rows for it are added.
        const auto status = DespatchStatus(member);
        QCOMPARE(enumText(status), text);
        QCOMPARE(toShortString(status), name);
        QCOMPARE(statusLabelKey(status), labelKey);
        QCOMPARE(enumFromName<DespatchStatus>(name), status);
    }
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEInvoiceCodes)
#include "tst_e_invoice_codes.moc"
