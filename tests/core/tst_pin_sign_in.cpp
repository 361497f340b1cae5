// The PIN rule: who a typed PIN signs in, with a cashier picked or the PIN alone, and for the
// temporary unlock of a bill.
#include "core/rules/pin_sign_in.h"

#include <QTest>

using pin_sign_in::Result;

// Lets Result travel as a column of the test table, since addColumn and QFETCH hold each value in
// a QVariant. It stands outside every namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(pin_sign_in::Result)

namespace {

// Builds a cashier who is no administrator. The right names passed in are the only invoice rights
// that end up true.
Cashier cashier(qint64 id, const char *name, const char *pin, const QStringList &grantedInvoiceRights = {})
{
    Cashier c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.pin = QString::fromUtf8(pin);
    c.isAdmin = false;
    AccessRights rights = Cashier::getDefaultAccessRights();
    // Overwrites each key of the invoice group, so the rows do not depend on the defaults:
    // {"removeItems"} leaves that right true and changePrice false. A name that is not already a
    // key of the defaults adds nothing.
    for (auto right = rights["invoice"].begin(); right != rights["invoice"].end(); ++right)
        *right = grantedInvoiceRights.contains(QString::fromStdString(right.key()));
    c.accessRights = rights;
    return c;
}

// Мара, the administrator, and Бора share a PIN. Бора may remove lines, Ана may also change
// prices, Зоран may do neither.
QList<Cashier> shop()
{
    // Gets no invoice right by name, so the row where the administrator unlocks a bill can succeed
    // only through isAdmin.
    Cashier mara = cashier(1, "Мара", "1111");
    mara.isAdmin = true;
    // The order counts: the rows for a shared PIN expect Мара before Бора among the candidates.
    // The ids 2 to 4 return in the rows as signedInId.
    return {mara, cashier(2, "Ана", "2222", {"removeItems", "changePrice"}),
            cashier(3, "Бора", "1111", {"removeItems"}), cashier(4, "Зоран", "333333")};
}

// Nobody and a cashier without a name both give an empty string, which is how the table writes "no
// cashier expected".
QString nameOf(const std::optional<Cashier> &c)
{
    return c && c->name ? *c->name : QString();
}

} // namespace

class TstPinSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a request and the outcome expected of it, in the order of the columns below.
    // Qt checks the types at run time, hence qint64(0): a plain 0 would be an int and not fit its
    // column.
    void aPinSignsInOnlyTheCashierItBelongsTo_data()
    {
        QTest::addColumn<bool>("pinOnly");
        QTest::addColumn<QString>("chosen"); // a name of the shop, or none
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("pinLength");
        QTest::addColumn<bool>("temporary");
        // Read only in rows where temporary is true. The 0 elsewhere is a filler.
        QTest::addColumn<qint64>("signedInId");
        QTest::addColumn<QStringList>("missingRights");
        QTest::addColumn<Result>("result");
        // Also filled for MissingRight, where the PIN did identify a cashier but the unlock is
        // refused.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("candidates");

        const QStringList none;
        const QStringList both{"removeItems", "changePrice"};
        // The cashier picked on the screen.
        QTest::newRow("picked, right PIN") << false << "Ана" << "2222" << 4 << false << qint64(0) << none << Result::SignedIn << "Ана" << none;
        // 1111 is a valid PIN of two others, but with Ана picked only her own counts.
        QTest::newRow("picked, another's PIN") << false << "Ана" << "1111" << 4 << false << qint64(0) << none << Result::WrongPin << "" << none;
        QTest::newRow("picked, shared PIN is no doubt") << false << "Бора" << "1111" << 4 << false << qint64(0) << none << Result::SignedIn << "Бора" << none;
        QTest::newRow("nobody picked") << false << "" << "2222" << 4 << false << qint64(0) << none << Result::WrongPin << "" << none;
        QTest::newRow("nothing typed") << false << "Ана" << "" << 4 << false << qint64(0) << none << Result::PinRequired << "" << none;
        // The digits are Зоран's own, but six of them do not fit a length of 4. The next row
        // changes only the length and signs him in.
        QTest::newRow("PIN of another length") << false << "Зоран" << "333333" << 4 << false << qint64(0) << none << Result::WrongPin << "" << none;
        QTest::newRow("the length the screen asks for") << false << "Зоран" << "333333" << 6 << false << qint64(0) << none << Result::SignedIn << "Зоран" << none;
        // The PIN alone.
        QTest::newRow("PIN only, one match") << true << "" << "2222" << 4 << false << qint64(0) << none << Result::SignedIn << "Ана" << none;
        // The administrator gets no preference: nobody is signed in and both owners are offered.
        QTest::newRow("PIN only, shared with the administrator") << true << "" << "1111" << 4 << false << qint64(0) << none << Result::SeveralCashiers << "" << QStringList{"Мара", "Бора"};
        QTest::newRow("PIN only, nobody") << true << "" << "9999" << 4 << false << qint64(0) << none << Result::WrongPin << "" << none;
        QTest::newRow("PIN only ignores the pick") << true << "Бора" << "2222" << 4 << false << qint64(0) << none << Result::SignedIn << "Ана" << none;
        QTest::newRow("PIN only, nothing typed") << true << "" << "" << 4 << false << qint64(0) << none << Result::PinRequired << "" << none;
        // The temporary unlock of a bill for a signed-in cashier who lacks the rights given.
        QTest::newRow("unlock by a holder of one right") << false << "Бора" << "1111" << 4 << true << qint64(4) << both << Result::SignedIn << "Бора" << none;
        QTest::newRow("unlock by the administrator") << false << "Мара" << "1111" << 4 << true << qint64(4) << both << Result::SignedIn << "Мара" << none;
        QTest::newRow("unlock by someone without them") << false << "Зоран" << "333333" << 6 << true << qint64(3) << both << Result::MissingRight << "Зоран" << none;
        // Бора holds removeItems only. That was enough when both rights were missing, but here
        // changePrice alone is asked for.
        QTest::newRow("unlock needs the missing right") << false << "Бора" << "1111" << 4 << true << qint64(4) << QStringList{"changePrice"} << Result::MissingRight << "Бора" << none;
        // Ана holds both rights, yet with an empty list there is nothing she could give.
        QTest::newRow("unlock when nothing is missing") << false << "Ана" << "2222" << 4 << true << qint64(3) << none << Result::MissingRight << "Ана" << none;
        // The signed-in id 2 is Ана herself, so she is refused although she holds both rights.
        QTest::newRow("no unlock for oneself") << false << "Ана" << "2222" << 4 << true << qint64(2) << both << Result::MissingRight << "Ана" << none;
        // Ана could give both rights, so the result shows that a wrong PIN is reported as such and
        // names nobody.
        QTest::newRow("unlock with a wrong PIN") << false << "Ана" << "1234" << 4 << true << qint64(3) << both << Result::WrongPin << "" << none;
        QTest::newRow("unlock by PIN only") << true << "" << "2222" << 4 << true << qint64(3) << QStringList{"changePrice"} << Result::SignedIn << "Ана" << none;
        QTest::newRow("unlock by a shared PIN") << true << "" << "1111" << 4 << true << qint64(2) << both << Result::SeveralCashiers << "" << QStringList{"Мара", "Бора"};
    }
    void aPinSignsInOnlyTheCashierItBelongsTo()
    {
        QFETCH(bool, pinOnly);
        QFETCH(QString, chosen);
        QFETCH(QString, pin);
        QFETCH(int, pinLength);
        QFETCH(bool, temporary);
        QFETCH(qint64, signedInId);
        QFETCH(QStringList, missingRights);
        QFETCH(Result, result);
        QFETCH(QString, who);
        QFETCH(QStringList, candidates);

        pin_sign_in::Request request;
        request.cashiers = shop();
        request.pinOnly = pinOnly;
        // An empty name matches nobody in the shop, so request.chosen is then left untouched.
        for (const Cashier &c : request.cashiers)
            if (nameOf(c) == chosen)
                request.chosen = c;
        request.pin = pin;
        request.pinLength = pinLength;
        // Without this assignment the request is an ordinary sign-in, and signedInId and
        // missingRights are not passed on.
        if (temporary)
            request.unlock = pin_sign_in::TemporaryUnlock{signedInId, missingRights};

        const pin_sign_in::Outcome outcome = pin_sign_in::signIn(request);
        QCOMPARE(outcome.result, result);
        QCOMPARE(nameOf(outcome.cashier), who);
        QStringList offered;
        for (const Cashier &c : outcome.candidates)
            offered << nameOf(c);
        QCOMPARE(offered, candidates);

        // The cashier comes whole, rights and all, but no PIN leaves the comparison.
        if (outcome.cashier) {
            QVERIFY(!outcome.cashier->pin);
            // Comparing the JSON covers the whole record, so a right or flag lost on the way would
            // show. It runs for refused unlocks too, as they also carry a cashier.
            for (const Cashier &c : request.cashiers)
                if (nameOf(c) == who)
                    QCOMPARE(outcome.cashier->toJson(), pin_sign_in::withoutPin(c).toJson());
        }
        for (const Cashier &c : outcome.candidates)
            QVERIFY(!c.pin);
    }

    // A missing PIN must match neither by pick nor by PIN alone, so the same request is sent in
    // both modes.
    void aCashierWithoutAPinIsNeverMatched()
    {
        Cashier open = cashier(7, "Без PIN-а", "");
        // The helper always sets a PIN, if only an empty one. The reset makes it absent, which is
        // the case wanted here.
        open.pin.reset();
        pin_sign_in::Request request;
        request.cashiers = {open};
        request.chosen = open;
        request.pin = QStringLiteral("0000");
        QCOMPARE(pin_sign_in::signIn(request).result, Result::WrongPin);
        request.pinOnly = true;
        QCOMPARE(pin_sign_in::signIn(request).result, Result::WrongPin);
    }
};

// Runs the tests with a QCoreApplication, without a GUI. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstPinSignIn)
#include "tst_pin_sign_in.moc"
