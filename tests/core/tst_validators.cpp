/*
 * Checks small text rules against tables of examples: check digits of bank accounts and reference
 * numbers, a required field, reference number prefixes, release numbers, file names and e-mail
 * addresses. Where a slot has a partner ending in _data, Qt Test runs the partner first to fill a
 * table, then runs the slot once per row, with QFETCH reading the columns by name. Column names
 * and types within a pair must therefore agree. The tests share no state.
 */
#include "core/localization/localization.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/lpfr/status.h"
#include "core/rules/validators.h"
#include "core/text/receipt_numbers.h"
#include "core/text/file_names.h"
#include "core/middleware/lpfr_utils.h"

#include <QTest>

namespace {

// Sets the one field the prefix test needs; nullopt makes an entry that has no number.
TransactionResponse entryWithNumber(const std::optional<QString> &number)
{
    TransactionResponse entry;
    entry.invoiceResponse.invoiceNumber = number;
    return entry;
}

Status statusWithUid(const std::optional<QString> &uid)
{
    Status status;
    status.uid = uid;
    return status;
}

} // namespace

class TestValidators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bankAccountMod97_data();
    void bankAccountMod97();
    void everySingleDigitChangeIsCaught();
    void referenceNumberModel97_data();
    void referenceNumberModel97();
    void requiredFieldWantsSomeText();
    void refNrPrefix_data();
    void refNrPrefix();
    void releaseNumber_data();
    void releaseNumber();
    void safeFileName_data();
    void safeFileName();
    void emailAddress_data();
    void emailAddress();
};

// An account is valid when its digits, read as one number, leave remainder 1 on division by 97.
// Other characters are skipped, so the dashed and the 18-digit forms follow the same rule.
void TestValidators::bankAccountMod97_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("valid");

    QTest::newRow("160, with dashes") << "160-5100000123456-65" << true;
    QTest::newRow("265, 18 digits") << "265104031000012377" << true;
    QTest::newRow("205, short account padded") << "205-0000000012345-10" << true;
    QTest::newRow("340") << "340-0000011000123-28" << true;
    QTest::newRow("170") << "170-0030012345000-46" << true;
    QTest::newRow("908, control 97") << "908-0000000010501-97" << true;
    QTest::newRow("blanks and letters around the digits") << " 160 5100000123456 65 RSD" << true;
    QTest::newRow("160, one account digit changed") << "160-5100000123457-65" << false;
    QTest::newRow("265, bank digit changed") << "266-1040310000123-77" << false;
    QTest::newRow("205, control digit changed") << "205-0000000012345-11" << false;
    QTest::newRow("340, two digits swapped") << "340-0000011000213-28" << false;
    // The padding zeros keep the bank code in its place: without them 205 is followed by 7 digits
    // instead of 15, which is another number.
    QTest::newRow("padding dropped changes the number") << "205-12345-10" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no digits") << "račun" << false;
    // QChar::isDigit accepts these digits too, so the rule has to look for ASCII 0 to 9.
    QTest::newRow("non-ASCII digits do not count") << "١٦٠" << false;
    QTest::newRow("just 1") << "1" << true; // 1 mod 97 is 1: the rule alone, no length check
}

void TestValidators::bankAccountMod97()
{
    QFETCH(QString, account);
    QFETCH(bool, valid);
    QCOMPARE(validateMod97(account), valid);
}

// Changing one digit shifts the number by 1 to 9 times a power of ten. 97 is prime and divides
// none of these, so the remainder has to move away from 1. The loops try the nine other digits in
// 18 places, 162 numbers in total.
void TestValidators::everySingleDigitChangeIsCaught()
{
    const QString account = QStringLiteral("160510000012345665");
    QVERIFY(validateMod97(account));
    for (qsizetype i = 0; i < account.size(); ++i) {
        for (char16_t d = u'0'; d <= u'9'; ++d) {
            if (account.at(i) == QChar(d))
                continue;
            QString changed = account;
            changed[i] = QChar(d);
            QVERIFY2(!validateMod97(changed), qPrintable(changed));
        }
    }
}

// The first two characters are the control number, the rest is the body, at most 20 characters
// without blanks and dashes. The control is 98 minus the remainder of body times 100 divided by
// 97: for 1234, 123400 leaves 16, so the control is 82.
void TestValidators::referenceNumberModel97_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("valid");

    QTest::newRow("digits") << "821234" << true;
    QTest::newRow("blanks and dashes ignored") << "82 12-34" << true;
    QTest::newRow("invoice number") << "58 2024-0001" << true;
    // Letters become two-digit numbers starting with A = 10, so ABC123 is read as 101112123. Times
    // 100 this leaves 6, and 98 - 6 = 92.
    QTest::newRow("letters count as numbers") << "92ABC123" << true;
    QTest::newRow("lower case letters") << "92abc123" << true;
    QTest::newRow("20-character body") << "8912345678901234567890" << true;
    QTest::newRow("21-character body though the remainder fits") << "05123456789012345678901"
                                                                  << false;
    QTest::newRow("wrong control") << "831234" << false;
    QTest::newRow("control 97, body 1234") << "97 12-34" << false;
    QTest::newRow("control not a number") << "9X1234" << false;
    QTest::newRow("body with a symbol") << "82123/4" << false;
    // The body starts with a Cyrillic letter that looks like the Latin A of the valid row but must
    // not count as 10.
    QTest::newRow("body with a Cyrillic letter") << "92АBC123" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("control only") << "97" << false;
    QTest::newRow("only blanks and dashes") << " - - " << false;
}

void TestValidators::referenceNumberModel97()
{
    QFETCH(QString, reference);
    QFETCH(bool, valid);
    QCOMPARE(validateMod97ReferenceNumber(reference), valid);
}

// A returned text means the value is rejected, nullopt that it is accepted. A single blank passes
// because the value is not trimmed.
void TestValidators::requiredFieldWantsSomeText()
{
    const QString error = l10n::tr("errorInformationRequired");
    QVERIFY(error != u"errorInformationRequired"); // translated
    QCOMPARE(requiredField(std::nullopt), error);
    QCOMPARE(requiredField(QString()), error);
    QCOMPARE(requiredField(QStringLiteral(" ")), std::nullopt);
    QCOMPARE(requiredField(QStringLiteral("x")), std::nullopt);
}

// A number of exactly three parts gives its first two parts and a closing dash, whatever the uid
// is. Otherwise the uid is written twice, and without a uid the result is empty.
void TestValidators::refNrPrefix_data()
{
    QTest::addColumn<bool>("hasEntry");
    QTest::addColumn<QString>("number"); // "-" for none
    QTest::addColumn<QString>("uid");    // "-" for no status, "~" for a status without uid
    QTest::addColumn<QString>("expected");

    QTest::newRow("entry of three parts") << true << "AB12CD34-EF56GH78-1057" << "UID12345"
                                          << "AB12CD34-EF56GH78-";
    QTest::newRow("older number with Cyrillic") << true << "AB12CD34-АБВГДЂЕЖ-7" << "-"
                                                << "AB12CD34-АБВГДЂЕЖ-";
    QTest::newRow("two parts: uid") << true << "AB12CD34-1057" << "UID12345"
                                    << "UID12345-UID12345-";
    QTest::newRow("four parts: uid") << true << "A-B-C-D" << "UID12345" << "UID12345-UID12345-";
    QTest::newRow("four parts, no status") << true << "A-B-C-D" << "-" << "";
    QTest::newRow("entry without number") << true << "-" << "UID12345" << "UID12345-UID12345-";
    QTest::newRow("no entry") << false << "-" << "UID12345" << "UID12345-UID12345-";
    QTest::newRow("no entry, status without uid") << false << "-" << "~" << "";
    QTest::newRow("nothing known") << false << "-" << "-" << "";
}

void TestValidators::refNrPrefix()
{
    QFETCH(bool, hasEntry);
    QFETCH(QString, number);
    QFETCH(QString, uid);
    QFETCH(QString, expected);

    const TransactionResponse entry =
        entryWithNumber(number == u"-" ? std::nullopt : std::optional(number));
    std::optional<Status> status;
    if (uid != u"-")
        status = statusWithUid(uid == u"~" ? std::nullopt : std::optional(uid));
    // The entry object is built for every row; hasEntry decides whether its address or a null
    // pointer is passed.
    QCOMPARE(getRefNrPrefix(hasEntry ? &entry : nullptr, status), expected);
}

// Only the exact form Rel plus ASCII digits is reduced to its number. Other text comes back
// unchanged, and an absent branch gives an empty text.
void TestValidators::releaseNumber_data()
{
    QTest::addColumn<QString>("branch"); // "<none>" for absent
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading zeros go") << "Rel0042" << "42";
    QTest::newRow("plain") << "Rel7" << "7";
    // Stripping zeros has to stop before the last digit, or nothing would be left.
    QTest::newRow("all zeros") << "Rel000" << "0";
    QTest::newRow("no digits") << "Rel" << "Rel";
    QTest::newRow("lower case") << "rel12" << "rel12";
    QTest::newRow("suffix") << "Rel12b" << "Rel12b";
    QTest::newRow("prefix") << "xRel12" << "xRel12";
    QTest::newRow("non-ASCII digits") << "Rel١٢" << "Rel١٢";
    // The 30 digits that remain exceed a 64-bit integer, so the zeros must be removed as text.
    QTest::newRow("too long for an integer") << "Rel000123456789012345678901234567890"
                                             << "123456789012345678901234567890";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("absent") << "<none>" << "";
}

void TestValidators::releaseNumber()
{
    QFETCH(QString, branch);
    QFETCH(QString, expected);
    // The :: is needed because inside the class the plain name finds the test slot, which takes no
    // arguments and hides the function under test.
    QCOMPARE(::releaseNumber(branch == u"<none>" ? std::nullopt : std::optional(branch)),
             expected);
}

void TestValidators::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("receipt number") << "AB12CD34-AB12CD34-1057.png" << "AB12CD34-AB12CD34-1057.png";
    QTest::newRow("Cyrillic shop name") << "Продавница Ђура.pdf" << "Продавница Ђура.pdf";
    // Each slash becomes an underscore and the dots at the start are dropped; the inner dots may
    // stay, since no separator is left around them.
    QTest::newRow("climbing out") << "../../etc/passwd" << "_.._etc_passwd";
    QTest::newRow("Windows path") << "C:\\Windows\\win.ini" << "C__Windows_win.ini";
    QTest::newRow("absolute path") << "/tmp/x" << "_tmp_x";
    QTest::newRow("forbidden characters") << "a<b>c:d\"e|f?g*h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("control characters") << QString("a\nb\tc") + QChar(0) << "a_b_c_";
    QTest::newRow("direction override") << QString("txt") + QChar(0x202E) + "gnp.exe"
                                        << "txt_gnp.exe";
    QTest::newRow("only dots") << ".." << "file";
    QTest::newRow("hidden file") << ".bashrc" << "bashrc";
    QTest::newRow("trailing dots and blanks") << " report. . " << "report";
    QTest::newRow("empty") << "" << "file";
    // Windows reserves such names in either letter case and with an extension too; the underscore
    // in front makes an ordinary name of them.
    QTest::newRow("device name") << "CON" << "_CON";
    QTest::newRow("device name with extension") << "nul.txt" << "_nul.txt";
    QTest::newRow("not a device name") << "CONSOLE.txt" << "CONSOLE.txt";
    // File systems take 255 bytes of UTF-8, not 255 characters.
    QTest::newRow("long name keeps its extension")
        << QString(300, u'a') + ".pdf" << QString(251, u'a') + ".pdf";
    // This letter takes two bytes: 125 of them and .pdf make 254 bytes, and one more would make
    // 256.
    QTest::newRow("long Cyrillic name")
        << QString(250, u'ж') + ".pdf" << QString(125, u'ж') + ".pdf";
    // Each emoji takes four bytes: 1 + 63 * 4 = 253, and the next one would reach 257.
    QTest::newRow("long name never splits a character")
        << QString("a") + QString("😀").repeated(120) << QString("a") + QString("😀").repeated(63);
    QTest::newRow("three-byte characters")
        << QString(100, QChar(0x20AC)) << QString(85, QChar(0x20AC));
    // The 253 letters and the blank fill 254 bytes and the next letter no longer fits, so the cut
    // ends on a blank that has to be trimmed afterwards.
    QTest::newRow("cut leaves no trailing blank")
        << QString(253, u'a') + QStringLiteral(" жж") << QString(253, u'a');
    QTest::newRow("lone surrogates")
        << QString("a") + QChar(0xD83D) + "b" + QChar(0xDE00) << "a_b_";
    QTest::newRow("surrogate pair kept") << QString("a😀b") << QString("a😀b");
}

void TestValidators::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString safe = ::safeFileName(name);
    QCOMPARE(safe, expected);
    QVERIFY(safe.toUtf8().size() <= 255);
    QCOMPARE(QString::fromUtf8(safe.toUtf8()), safe); // no lone surrogate
}

void TestValidators::emailAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QStringLiteral("ana@example.com") << true;
    QTest::newRow("address in brackets") << QStringLiteral("ana@[192.168.0.1]") << true;
    QTest::newRow("upper-case letters") << QStringLiteral("Ana@Example.COM") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one-letter top-level domain") << QStringLiteral("ana@example.c") << false;
    // In Perl-style patterns $ also matches just before a final line break, so a pattern that
    // relies on it alone would accept this address.
    QTest::newRow("line break after the address") << QStringLiteral("ana@example.com\n") << false;
    QTest::newRow("dot at the start") << QStringLiteral(".ana@example.com") << false;
}

void TestValidators::emailAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isValidEmail(address), valid);
}

// Runs with a QCoreApplication, so no display is needed. The generated .moc must be included after
// the class because a Q_OBJECT class is defined in a source file here.
QTEST_GUILESS_MAIN(TestValidators)
#include "tst_validators.moc"
