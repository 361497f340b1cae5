// The choices of the type and PIN forms: payment types with their default, the invoice and
// transaction types of a new bill, and the PIN a cashier form saves.
#include "core/rules/settings_choices.h"

#include <QTest>

using settings_choices::PaymentChoice;
using settings_choices::PinDecision;

// Table-driven checks of the settings_choices functions, which are called directly with no form or
// server. Qt Test runs a slot once for each row that the slot of the same name ending in _data
// adds. The row's columns are the arguments and the expected result, and no state passes from one
// row to the next. The declaration below lets the enum be a column type, since QTest::addColumn
// needs a registered metatype.
Q_DECLARE_METATYPE(PinDecision::Kind)

class TstSettingsChoices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the active list and default before, a tick (active or default box), after.
    void paymentTicksKeepADefaultThatIsActive_data()
    {
        QTest::addColumn<QList<int>>("active");
        QTest::addColumn<int>("defaultCode");
        QTest::addColumn<bool>("defaultBox");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<int>>("activeAfter");
        QTest::addColumn<int>("defaultAfter");

        QTest::newRow("ticking keeps the order of ticking")
            << QList<int>{} << 1 << false << 2 << true << QList<int>{2} << 1;
        QTest::newRow("then cash") << QList<int>{2} << 1 << false << 1 << true << QList<int>{2, 1} << 1;
        QTest::newRow("un-ticking removes") << QList<int>{1, 2, 3} << 1 << false << 2 << false
                                            << QList<int>{1, 3} << 1;
        // Un-ticking the active box of code 1 while it is the default leaves {1, 2} as it was,
        // because a default outside the list would be a payment type nobody can choose.
        QTest::newRow("the default stays active") << QList<int>{1, 2} << 1 << false << 1 << false
                                                  << QList<int>{1, 2} << 1;
        // The default box of 2 is ticked while the list is {1}: 2 is appended and becomes the
        // default, which gives {1, 2} and 2.
        QTest::newRow("an inactive default becomes active")
            << QList<int>{1} << 1 << true << 2 << true << QList<int>{1, 2} << 2;
        QTest::newRow("an active default keeps the list") << QList<int>{1, 2} << 1 << true << 2 << true
                                                          << QList<int>{1, 2} << 2;
        // A default is replaced by ticking another one, so un-ticking its box changes neither the
        // list nor the code.
        QTest::newRow("un-ticking the default does nothing")
            << QList<int>{1, 2} << 1 << true << 1 << false << QList<int>{1, 2} << 1;
        QTest::newRow("ticking twice adds once") << QList<int>{1} << 1 << false << 1 << true << QList<int>{1} << 1;
    }
    void paymentTicksKeepADefaultThatIsActive()
    {
        QFETCH(QList<int>, active);
        QFETCH(int, defaultCode);
        QFETCH(bool, defaultBox);
        QFETCH(int, code);
        QFETCH(bool, on);
        const PaymentChoice before{active, defaultCode};
        // The defaultBox column picks the function, so one table covers both columns of boxes and
        // the rule that ties them together.
        const PaymentChoice after = defaultBox ? settings_choices::tickDefault(before, code, on)
                                               : settings_choices::tickActive(before, code, on);
        QTEST(after.active, "activeAfter");
        QTEST(after.defaultCode, "defaultAfter");
    }

    void typeTicksNeverLeaveTheListEmpty_data()
    {
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("un-ticking Proforma") << QList<int>{0, 1, 2, 3, 4} << 1 << false << 0
                                             << QList<int>{0, 2, 3, 4};
        // A code ticked again goes to the end and not back to its old place: 1 returns after 4.
        QTest::newRow("ticking it again goes last") << QList<int>{0, 2, 3, 4} << 1 << true << 0
                                                    << QList<int>{0, 2, 3, 4, 1};
        // Removing 3 from {3} would leave nothing, so the fallback 0 is stored in its place.
        QTest::newRow("the only invoice type") << QList<int>{3} << 3 << false << 0 << QList<int>{0};
        // Here the removed code is the fallback itself, so {0} comes back unchanged.
        QTest::newRow("Normal itself") << QList<int>{0} << 0 << false << 0 << QList<int>{0};
        QTest::newRow("the only transaction type") << QList<int>{1} << 1 << false << 0 << QList<int>{0};
    }
    void typeTicksNeverLeaveTheListEmpty()
    {
        QFETCH(QList<int>, list);
        QFETCH(int, code);
        QFETCH(bool, on);
        QFETCH(int, fallback);
        QTEST(settings_choices::tickAllowed(list, code, on, fallback), "stored");
    }

    void aTypedPinMustHaveTheLengthAndMatch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("length");
        QTest::addColumn<PinDecision::Kind>("kind");
        // An empty PIN means the old one stays, and this is decided before the confirmation is
        // looked at: "12" neither matches nor has four digits.
        QTest::newRow("empty keeps, confirmation ignored") << "" << "12" << 4 << PinDecision::Kind::Keep;
        QTest::newRow("matching") << "4321" << "4321" << 4 << PinDecision::Kind::Use;
        QTest::newRow("mismatched confirmation") << "4321" << "4322" << 4 << PinDecision::Kind::Wrong;
        // Both entries agree, so the length alone, 4 against 6, makes this one wrong.
        QTest::newRow("shorter than the length") << "4321" << "4321" << 6 << PinDecision::Kind::Wrong;
        QTest::newRow("six of six") << "654321" << "654321" << 6 << PinDecision::Kind::Use;
        QTest::newRow("not digits") << "12a4" << "12a4" << 4 << PinDecision::Kind::Wrong;
    }
    void aTypedPinMustHaveTheLengthAndMatch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, confirmation);
        QFETCH(int, length);
        const PinDecision decision = settings_choices::decidePin(typed, confirmation, length);
        QTEST(decision.kind, "kind");
        // The pin field is compared for Use alone; nothing is asserted about it for Keep and
        // Wrong.
        if (decision.kind == PinDecision::Kind::Use)
            QCOMPARE(decision.pin, typed);
    }

    void theNewCashierPinIsFourDigitsOrNone_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("pin");
        QTest::newRow("four digits") << "7481" << "7481";
        QTest::newRow("five digits") << "74810" << "";
        QTest::newRow("letters") << "74a1" << "";
        QTest::newRow("empty") << "" << "";
    }
    void theNewCashierPinIsFourDigitsOrNone()
    {
        QFETCH(QString, configured);
        QFETCH(QString, pin);
        // No PIN is folded into the empty string here, which is how the rows that expect none
        // write it.
        QCOMPARE(settings_choices::newCashierPin(configured).value_or(QString()), pin);
        QVERIFY(!settings_choices::newCashierPin(std::nullopt));
    }

    void aSamplePinRepeatsItsLength()
    {
        QCOMPARE(settings_choices::samplePin(6), QStringLiteral("666666"));
        // The repeated digit is the last digit of the length: 6 gives six sixes, while 10 has no
        // digit of its own and gives ten zeros.
        QCOMPARE(settings_choices::samplePin(10), QStringLiteral("0000000000"));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file
// below is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstSettingsChoices)
#include "tst_settings_choices.moc"
