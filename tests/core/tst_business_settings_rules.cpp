// The rules of the business settings without widgets: what the company form proposes from
// the certificate and the register, its checks and the map it saves; the VAT label rows;
// the value days of the e-invoice form; how a cloud backup is listed.
#include "core/localization/localization.h"
#include "core/rules/backup_rules.h"
#include "core/rules/company_data.h"
#include "core/rules/settings_choices.h"
#include "core/rules/tax_defaults.h"

#include <QTest>

using company_data::Fields;

// Needed for the test columns that hold a whole set of form fields.
Q_DECLARE_METATYPE(company_data::Fields)

namespace {

Json parsed(const char *text)
{
    return Json::parse(text);
}

// JSON null stands for a failed request and becomes an absent certificate; other values are passed
// on as they are.
std::optional<Json> certificateOf(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return value;
}

// Keeps two answers apart: null is a request that failed and gives no list, while [] is a register
// that answered and found nobody, which gives an empty list.
std::optional<QList<CompanySearch>> hitsOf(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    QList<CompanySearch> hits;
    for (const Json &entry : value)
        hits.append(CompanySearch::fromJson(entry));
    return hits;
}

// Sets the five fields that a certificate or the register can propose. E-mail, phone and bank
// account stay empty, and rows that need them set them afterwards.
Fields fields(QString name, QString taxId, QString registrationId, QString street, QString city)
{
    Fields f;
    f.name = std::move(name);
    f.taxId = std::move(taxId);
    f.registrationId = std::move(registrationId);
    f.street = std::move(street);
    f.city = std::move(city);
    return f;
}

} // namespace

class TstBusinessSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the stored settings, the certificate and the register's answer (null: a
    // failed request), whether the register is asked, with which tax id, and the fields.
    void companyProposal_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("certificate");
        QTest::addColumn<QByteArray>("hits");
        QTest::addColumn<bool>("searches");
        QTest::addColumn<QString>("searchedTaxId");
        QTest::addColumn<Fields>("expected");

        // The tin carries a country prefix that the form does not want: RS108592775 is expected as
        // 108592775.
        const QByteArray certificate = R"({"tin": "RS108592775", "name": "Мика Трговина ДОО",
            "address": "Краља Петра I 12", "city": "Нови Сад"})";
        const QByteArray oneHit = R"([{"name": "Мика Трговина ДОО", "taxId": "108592775",
            "registrationId": "21345678"}])";
        // Both hits have the same tax id and differ only in the registration number, so nothing
        // tells which one is meant.
        const QByteArray twoHits = R"([{"taxId": "108592775", "registrationId": "21345678"},
            {"taxId": "108592775", "registrationId": "21345679"}])";
        // The certificate has no registration number, so that field stays empty until the register
        // or the settings supply it.
        const Fields fromCertificate = fields(QStringLiteral("Мика Трговина ДОО"), QStringLiteral("108592775"),
                                              {}, QStringLiteral("Краља Петра I 12"), QStringLiteral("Нови Сад"));
        Fields withHit = fromCertificate;
        withHit.registrationId = QStringLiteral("21345678");

        // The register search depends on the stored fields alone, so it is wanted here even
        // without a certificate; the tax id to search for is then empty.
        QTest::newRow("empty form, no certificate, no register answer")
            << QByteArray("{}") << QByteArray("null") << QByteArray("null") << true << QString() << Fields{};
        QTest::newRow("certificate only: the register knows nobody")
            << QByteArray("{}") << certificate << QByteArray("[]") << true << QStringLiteral("108592775")
            << fromCertificate;
        QTest::newRow("one register hit gives the registration number")
            << QByteArray("{}") << certificate << oneHit << true << QStringLiteral("108592775") << withHit;
        QTest::newRow("several hits propose no registration number")
            << QByteArray("{}") << certificate << twoHits << true << QStringLiteral("108592775")
            << fromCertificate;
        // The register would answer 21345678, but the stored 07654321 must stay. The searched tax
        // id is left empty because the test does not look at it when no search is made.
        Fields storedNumber = fromCertificate;
        storedNumber.registrationId = QStringLiteral("07654321");
        QTest::newRow("a stored registration number: no register search")
            << QByteArray(R"({"eFakturaCompanyRegistrationId": "07654321"})") << certificate << oneHit << false
            << QString() << storedNumber;
        // Starts from the certificate with the register hit and replaces what is stored. The
        // stored tax id is an empty text and the stored city is the number 5; neither counts as a
        // value, so both fields still come from the certificate.
        Fields storedWins = withHit;
        storedWins.name = QStringLiteral("Мика Трговина Нови Сад");
        storedWins.email = QStringLiteral("kontakt@mika.rs");
        QTest::newRow("stored values win over proposals")
            << QByteArray(R"({"eFakturaCompanyName": "Мика Трговина Нови Сад", "eFakturaCompanyTaxId": "",
                  "eFakturaCompanyEMail": "kontakt@mika.rs", "eFakturaCompanyCity": 5})")
            << certificate << oneHit << true << QStringLiteral("108592775") << storedWins;
    }
    // Follows the order the proposal needs: read the stored fields, decide on the search from
    // them, take the tax id from the certificate, reduce the answer to a single hit, then merge
    // all three sources.
    void companyProposal()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, certificate);
        QFETCH(QByteArray, hits);
        QFETCH(bool, searches);
        QFETCH(QString, searchedTaxId);
        QFETCH(Fields, expected);

        const Fields stored = company_data::stored(Json::parse(settings.toStdString()));
        const std::optional<Json> cert = certificateOf(Json::parse(certificate.toStdString()));
        QCOMPARE(company_data::needsRegisterSearch(stored), searches);
        if (searches)
            QCOMPARE(company_data::certificateTaxId(cert), searchedTaxId);
        // Without a search there is no hit, whatever answer the row holds. That keeps the row with
        // a stored number from passing or failing because of register data.
        const std::optional<CompanySearch> hit
            = searches ? company_data::onlyHit(hitsOf(Json::parse(hits.toStdString()))) : std::nullopt;
        const Fields proposed = company_data::propose(stored, cert, hit);
        // Compared field by field, so a failure names the field that is off.
        QCOMPARE(proposed.name, expected.name);
        QCOMPARE(proposed.taxId, expected.taxId);
        QCOMPARE(proposed.registrationId, expected.registrationId);
        QCOMPARE(proposed.street, expected.street);
        QCOMPARE(proposed.city, expected.city);
        QCOMPARE(proposed.email, expected.email);
    }

    void companyChecks_data()
    {
        QTest::addColumn<Fields>("form");
        QTest::addColumn<QStringList>("failed"); // "field=key"

        // The smallest form that passes. The rows below change one field of it, so an error can
        // only come from that field.
        const Fields sound = fields(QStringLiteral("Мика"), QStringLiteral("108592775"), QString(), {}, {});
        QTest::newRow("name and tax id are enough") << sound << QStringList{};
        // Both errors are reported at once, name before tax id; the check does not stop at the
        // first.
        QTest::newRow("both required") << Fields{}
                                       << QStringList{QStringLiteral("name=requiredField"), QStringLiteral("taxId=requiredField")};
        Fields blanks = sound;
        // Three blanks count as a name here, because the check does not trim. Trimming happens
        // later, when saveMap() builds the values.
        blanks.name = QStringLiteral("   ");
        QTest::newRow("a name of blanks passes the field check") << blanks << QStringList{};
        // Both sides of each limit: 7 fails and 8 passes, 13 passes and 14 fails, so a
        // registration number has 8 to 13 characters. An empty one passes too, as the first row
        // shows.
        for (const auto &[length, fails] : {std::pair(7, true), std::pair(8, false), std::pair(13, false), std::pair(14, true)}) {
            Fields f = sound;
            f.registrationId = QString(length, u'1');
            QTest::addRow("registration number of %d", length)
                << f << (fails ? QStringList{QStringLiteral("registrationId=errorLongMbr")} : QStringList{});
        }
        Fields badMail = sound;
        // The part after the @ has no dot, which is enough to fail; the address in the next row
        // differs in having one.
        badMail.email = QStringLiteral("kontakt@mika");
        QTest::newRow("an e-mail without a domain") << badMail << QStringList{QStringLiteral("email=errorEmailFormat")};
        Fields goodMail = sound;
        goodMail.email = QStringLiteral("kontakt@mikatrgovina.rs");
        QTest::newRow("an e-mail address") << goodMail << QStringList{};
    }
    // Joins each reported field and its message key as field=key and compares the whole list, so
    // an extra error, a missing one or a changed order fails the row.
    void companyChecks()
    {
        QFETCH(Fields, form);
        QFETCH(QStringList, failed);
        QStringList got;
        for (const auto &[field, key] : company_data::check(form))
            got.append(field + u'=' + key);
        QCOMPARE(got, failed);
    }

    // Texts carry blanks at the front, at the end or on both sides, and three fields stay empty,
    // so trimming and the keys of empty fields are checked in one go.
    void companySaveSendsAllEightKeysTrimmedInOrder()
    {
        Fields f = fields(QStringLiteral(" Мика "), QStringLiteral("108592775 "), QString(), QStringLiteral(" Краља Петра I 12"),
                          QStringLiteral("Нови Сад"));
        f.email = QStringLiteral(" kontakt@mika.rs ");
        const Json map = company_data::saveMap(f);
        QStringList keys;
        // Walks the map instead of looking keys up, so that a key too many and a changed order are
        // noticed as well.
        for (auto it = map.begin(); it != map.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // The extra parentheses keep the QCOMPARE macro from splitting the list at its commas.
        QCOMPARE(keys, (QStringList{"eFakturaCompanyName", "eFakturaCompanyTaxId", "eFakturaCompanyRegistrationId",
                                    "eFakturaCompanyAddress", "eFakturaCompanyEMail", "eFakturaCompanyCity",
                                    "eFakturaCompanyPhone", "eFakturaCompanyBankAccount"}));
        QCOMPARE(map.at("eFakturaCompanyName"), Json("Мика"));
        QCOMPARE(map.at("eFakturaCompanyTaxId"), Json("108592775"));
        QCOMPARE(map.at("eFakturaCompanyAddress"), Json("Краља Петра I 12"));
        QCOMPARE(map.at("eFakturaCompanyEMail"), Json("kontakt@mika.rs"));
        // An empty field is sent as an empty text; it is neither left out nor null.
        QCOMPARE(map.at("eFakturaCompanyPhone"), Json(""));
    }

    // A company picked from the register replaces the identity and the address, while e-mail,
    // phone and bank account stay as typed.
    void aPickedCompanyKeepsTheTypedContacts()
    {
        // Each field gets a value that the picked company does not have, so a leftover would be
        // seen.
        Fields typed = fields(QStringLiteral("Стара"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"));
        typed.email = QStringLiteral("a@b.rs");
        typed.phone = QStringLiteral("021 555");
        typed.bankAccount = QStringLiteral("160-1-56");
        const CompanySearch company = CompanySearch::fromJson(parsed(
            R"({"name": "Агенција Плус ДОО", "taxId": "104321989", "registrationId": "20845127", "city": "Нови Сад"})"));
        const Fields taken = company_data::takeOverCompany(typed, company);
        // The picked company has no street, so the typed "3" has to go: keeping it would join the
        // old street to the new city. The whole value is compared, with the fields in the order
        // they are declared.
        QCOMPARE(taken, (Fields{QStringLiteral("Агенција Плус ДОО"), QStringLiteral("104321989"), QStringLiteral("20845127"),
                                QString(), QStringLiteral("Нови Сад"), typed.email, typed.phone, typed.bankAccount}));
    }

    // Each rate of each category becomes one row, in the order of the status: two for ECAL, one
    // for N-TAX and one for PBL.
    void vatLabelRows()
    {
        // The label Ђ stands under both ECAL and PBL, to show that rows are not merged by label.
        const Status status = Status::fromJson(parsed(R"({"sdcDateTime": "2026-12-27T10:00:00",
            "currentTaxRates": {"validFrom": "2024-01-01T00:00:00", "groupId": 3, "taxCategories": [
              {"name": "ECAL", "categoryType": 0, "orderId": 1, "taxRates": [{"rate": 20, "label": "Ђ"}, {"rate": 10, "label": "Е"}]},
              {"name": "N-TAX", "categoryType": 0, "orderId": 2, "taxRates": [{"rate": 0, "label": "А"}]},
              {"name": "PBL", "categoryType": 2, "orderId": 3, "taxRates": [{"rate": 0.5, "label": "Ђ"}]}]}})"));
        const QList<tax_defaults::LabelRow> rows = tax_defaults::labelRows(status);
        QStringList texts;
        for (const tax_defaults::LabelRow &row : rows)
            texts.append(tax_defaults::labelRowText(row));
        // Rates are written with two decimals, so 20 reads 20.00% and 0.5 reads 0.50%.
        QCOMPARE(texts, (QStringList{"Ђ - ECAL - 20.00%", "Е - ECAL - 10.00%", "А - N-TAX - 0.00%", "Ђ - PBL - 0.50%"}));
        // Switching a row on stores its label, switching it off stores an empty text.
        QCOMPARE(tax_defaults::labelAfterSwitch(rows.first(), true), QStringLiteral("Ђ"));
        QCOMPARE(tax_defaults::labelAfterSwitch(rows.first(), false), QString(""));
        QVERIFY(tax_defaults::labelRows(std::nullopt).isEmpty());
        // A status that arrived without rates must give no rows, just like having no status at
        // all.
        Status noRates = status;
        noRates.currentTaxRates.reset();
        QVERIFY(tax_defaults::labelRows(noRates).isEmpty());
    }

    void valueDays_data()
    {
        QTest::addColumn<QString>("text");
        // -1 can stand for a refused text because no valid text gives it: a sign is refused, so
        // even "-3" ends up here.
        QTest::addColumn<qint64>("days"); // -1: not a whole number
        QTest::newRow("zero") << QStringLiteral("0") << qint64(0);
        QTest::newRow("blanks around") << QStringLiteral(" 15 ") << qint64(15);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("letters") << QStringLiteral("abc") << qint64(-1);
        QTest::newRow("a fraction") << QStringLiteral("1,5") << qint64(-1);
        QTest::newRow("a sign") << QStringLiteral("-3") << qint64(-1);
        // Six digits are refused although the text is a whole number, so there is an upper limit
        // as well as a format.
        QTest::newRow("too many") << QStringLiteral("100000") << qint64(-1);
    }
    void valueDays()
    {
        QFETCH(QString, text);
        QFETCH(qint64, days);
        const std::optional<qint64> read = settings_choices::wholeDays(text);
        QCOMPARE(read.value_or(-1), days);
    }

    void cloudBackupTexts()
    {
        // A megabyte is 1024 * 1024 = 1048576 bytes here, so 1572864 bytes are 1.50MB. An unknown
        // size gives an empty text, which keeps it apart from a backup of 0.00MB.
        QCOMPARE(backup_rules::sizeText(qint64(0)), QStringLiteral("0.00MB"));
        QCOMPARE(backup_rules::sizeText(qint64(3) * 1048576), QStringLiteral("3.00MB"));
        QCOMPARE(backup_rules::sizeText(qint64(1572864)), QStringLiteral("1.50MB"));
        QCOMPARE(backup_rules::sizeText(std::nullopt), QString());
        // The time is given in UTC and shown in local time. The expected text is converted the
        // same way, so the test passes in any time zone.
        const QDateTime utc(QDate(2026, 12, 27), QTime(9, 5, 7), Qt::UTC);
        QCOMPARE(backup_rules::createdText(Timestamp(utc)),
                 utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        QCOMPARE(backup_rules::createdText(std::nullopt), QString());
    }
};

QTEST_GUILESS_MAIN(TstBusinessSettingsRules)
#include "tst_business_settings_rules.moc"
