// The instant-payment QR payee data: the 3-13-2 account form and its normalisation, the
// checks in their order (each failing once), and the stored object.
#include "core/rules/ips_qr_rules.h"

#include <QTest>

using namespace ips_qr;

namespace {

// A payee that passes every check. The control digits 88 belong to this account number, so
// changing any digit of it in a test can make the last check fail.
Payee valid()
{
    Payee p;
    p.accountNumber = QStringLiteral("265-0000000001234-88");
    p.businessName = QStringLiteral("Mika Trgovina DOO");
    p.address = QStringLiteral("Kralja Petra I 12");
    p.city = QStringLiteral("Novi Sad");
    p.paymentCode = QStringLiteral("221");
    return p;
}

} // namespace

// The failure tests change one field of valid() and ask firstFailure for the key of the first
// check that fails; the others cover conversion between the typed, shown and stored forms of the
// account.
class TstIpsQrRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dashedAccountsNormaliseTo18Digits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        // The first three digits are the bank and the last two the control number; the middle is
        // filled with zeros on the left to 13, so 1234 becomes 0000000001234.
        QTest::newRow("short dashed") << "265-1234-88" << "265000000000123488";
        // Without dashes the split goes by position: 160, 5 and 31.
        QTest::newRow("six digits") << "160531" << "160000000000000531";
        // Too short for a control number: 53 becomes the middle part and the control digits are
        // 00.
        QTest::newRow("five digits: no control number") << "16053" << "160000000000005300";
        QTest::newRow("two digits: bank code padded right") << "16" << "160000000000000000";
        QTest::newRow("already 18") << "160-0000000000005-31" << "160000000000000531";
        // Dashes and blanks are dropped before the split, so 531 is again read as 5 and 31,
        // although the mask has it in the middle field.
        QTest::newRow("mask blanks") << "160-531          -  " << "160000000000000531";
        QTest::newRow("empty stays") << "" << "";
        // Excess digits are kept, not cut off, so the length check can still see them.
        QTest::newRow("19 digits stay") << "1234567890123456789" << "1234567890123456789";
    }
    void dashedAccountsNormaliseTo18Digits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QCOMPARE(normaliseAccountNumber(typed), normalised);
    }

    void eighteenCharactersShowAsThreeThirteenTwo()
    {
        QCOMPARE(formatAccountNumber(QStringLiteral("160000000000000531")), QStringLiteral("160-0000000000005-31"));
        // Any other length has no sure split and comes back unchanged.
        QCOMPARE(formatAccountNumber(QStringLiteral("1600")), QStringLiteral("1600"));
    }

    // Each row breaks one rule of a valid payee; the first failing check names it.
    void eachCheckFailsInItsOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        // Dashes alone count as no account, so the field is judged by its digits.
        QTest::newRow("1 no account") << "account" << "---" << "accountNumberRequired";
        // Normalising would pad these five digits to 18, so this check has to look at what was
        // typed.
        QTest::newRow("2 five digits") << "account" << "160-53" << "accountNumberTooShort";
        QTest::newRow("3 no name") << "name" << "" << "businessNameRequired";
        QTest::newRow("3 a name of blanks") << "name" << "   " << "businessNameRequired";
        QTest::newRow("4 name with >") << "name" << "Mika > Žika" << "invalidBusinessName";
        QTest::newRow("4 name with |") << "name" << "Mika|Žika" << "invalidBusinessName";
        QTest::newRow("4 Cyrillic is not in the QR set") << "name" << "Мика" << "invalidBusinessName";
        QTest::newRow("4 name with a backslash") << "name" << "Mika\\Žika" << "invalidBusinessName";
        QTest::newRow("5 address") << "address" << "Ulica 5 | stan 3" << "invalidAddress";
        QTest::newRow("6 city") << "city" << "Novi Sad>" << "invalidCity";
        // Each text is acceptable alone; together 60 + 17 + 8 = 85 characters are too many.
        QTest::newRow("7 too long") << "name" << QString(60, u'A') << "ipsRecipientTooLong";
        QTest::newRow("8 no code") << "code" << "" << "paymentCodeRequired";
        QTest::newRow("8 code of two") << "code" << "12" << "paymentCodeInvalidLength";
        // The account comes up again after the payment code: its upper length and control digits
        // are the last checks.
        QTest::newRow("9 more than 18 digits") << "account" << "2650000000001234889" << "accountNumberInvalidLength";
        QTest::newRow("9 control digits wrong") << "account" << "265-0000000001234-87" << "invalidAccountNumber";
    }
    void eachCheckFailsInItsOrder()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, key);
        Payee p = valid();
        if (field == QLatin1String("account"))
            p.accountNumber = value;
        else if (field == QLatin1String("name"))
            p.businessName = value;
        else if (field == QLatin1String("address"))
            p.address = value;
        else if (field == QLatin1String("city"))
            p.city = value;
        else
            p.paymentCode = value;
        QCOMPARE(firstFailure(p), std::optional<QString>(key));
    }

    void validPayeesPass_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("city");
        // This row and the next two are one account in three spellings. Address and city are
        // empty, which is allowed.
        QTest::newRow("dashed") << "265-0000000001234-88" << "Mika" << "" << "";
        QTest::newRow("without dashes") << "265000000000123488" << "Mika" << "" << "";
        QTest::newRow("short dashed") << "265-1234-88" << "Mika" << "" << "";
        QTest::newRow("Č and „ pass") << "205-0000000012345-10" << "„Čika Mika“" << "" << "";
        // The texts hold 40 + 20 + 6 = 66 letters, so the total of 70 counts four characters
        // beyond them.
        QTest::newRow("exactly 70 together") << "160-0000000000000-76" << QString(40, u'A')
                                             << QString(20, u'B') << QString(6, u'C');
    }
    void validPayeesPass()
    {
        Payee p = valid();
        QFETCH(QString, account);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, city);
        p.accountNumber = account;
        p.businessName = name;
        p.address = address;
        p.city = city;
        QCOMPARE(firstFailure(p), std::nullopt);
    }

    // Two letters more in the city than the longest passing row: 68 letters, counted as 72.
    void seventyTwoTogetherIsTooLong()
    {
        Payee p = valid();
        p.businessName = QString(40, u'A');
        p.address = QString(20, u'B');
        p.city = QString(8, u'C');
        QCOMPARE(firstFailure(p), std::optional<QString>(QStringLiteral("ipsRecipientTooLong")));
    }

    void theStoredObjectIsTrimmedAndHoldsTheAccountOnlyWhenOn()
    {
        Payee p = valid();
        p.accountNumber = QStringLiteral("265-1234-88");
        p.businessName = QStringLiteral("  Mika  ");
        p.city = QStringLiteral(" Novi Sad ");
        // The keys are compared in the order they were written, businessName before address, so
        // the JSON type must not sort them.
        QCOMPARE(QString::fromStdString(storedObject(p, true).dump()),
                 QStringLiteral(R"({"accountNumber":"265000000000123488","businessName":"Mika",)"
                                R"("address":"Kralja Petra I 12","city":"Novi Sad","paymentCode":"221"})"));
        // Switched off, the account key stays with an empty value, and the other fields are kept.
        QVERIFY(storedObject(p, false).at("accountNumber") == Json(""));
        QVERIFY(storedObject(p, false).at("businessName") == Json("Mika"));
    }

    void loadingShowsOnlyAnEighteenCharacterAccount()
    {
        QCOMPARE(fromStored(Json::parse(R"({"accountNumber":"265000000000123488"})")).accountNumber,
                 QStringLiteral("265-0000000001234-88"));
        // A stored account of another length is dropped, not shown in part.
        QCOMPARE(fromStored(Json::parse(R"({"accountNumber":"2650","businessName":"Mika"})")).accountNumber, QString());
        // A number in place of a string is treated as no account and must not throw; the missing
        // key below gives an empty string too.
        QCOMPARE(fromStored(Json::parse(R"({"accountNumber":265000000000123488})")).accountNumber, QString());
        QCOMPARE(fromStored(Json::object()).paymentCode, QString());
    }
};

QTEST_GUILESS_MAIN(TstIpsQrRules)
#include "tst_ips_qr_rules.moc"
