// The sales screen's rules without a middleware: the entry form's look-up with its result
// codes, the cash-register keypad as key sequences, the sizes of the sales layouts, and
// the article list's requests and answers.
#include "support/timer_fired.h"
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/article_search.h"
#include "ui/screens/sales/bill_entry_controller.h"
#include "ui/screens/sales/cash_register_keypad_logic.h"
#include "ui/screens/sales/sales_geometry.h"

#include <QKeyEvent>
#include <qcoro/qcorosignal.h>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The double of the current data row's column.
double fetched(const char *column)
{
    // QTest::qData hands back an untyped pointer to the cell of the current row. The type id
    // passed with it makes Qt Test stop the run if the column was not added as a double, so the
    // cast can't misread another type. The column must exist and a data row must be active.
    return *static_cast<double *>(QTest::qData(column, QMetaType::Double));
}
// Turns the bare name into the column's string, so a value can be fetched inside a QCOMPARE.
// QFETCH would instead declare a local variable with the column's name.
#define QFETCH_VALUE(name) fetched(#name)

// Builds an article with the fields these tests read. The uuid is derived from the id, so
// article(1, ...) gets "uuid-1" and another article can refer to it as its parent. Without a gtin
// the article can't be found by barcode, and the unit is the piece unit unless a caller passes
// another, as the kg article does.
Article article(qint64 id, const QString &name, double price, std::optional<QString> gtin = std::nullopt,
                std::optional<QString> uom = QStringLiteral("ком"))
{
    Article a;
    a.uuid = QStringLiteral("uuid-%1").arg(id);
    a.articleId = id;
    a.name = name;
    a.price = price;
    a.gtin = std::move(gtin);
    a.uom = std::move(uom);
    return a;
}

// The shop the look-ups answer from: code 105 "Mleko", barcode 8600123000011 "Hleb", a
// kg article with code 1234 for weight barcodes, an alphanumeric barcode.
const QList<Article> &shop()
{
    static const QList<Article> articles = {
        article(105, QStringLiteral("Млеко"), 139, QStringLiteral("8600000001055")),
        article(7, QStringLiteral("Хлеб"), 65, QStringLiteral("8600123000011")),
        article(1234, QStringLiteral("Сир"), 1200, std::nullopt, QStringLiteral("kg")),
        article(42, QStringLiteral("Кабл"), 500, QStringLiteral("ABC-123")),
    };
    return articles;
}

// Tries the article number across the whole shop before any barcode, so a text that is both would
// be answered by number. "00105" reads as 105 and matches the first article. "8600123000011"
// matches no number and goes on to the gtin comparison, which is by exact text. The flag tells the
// two apart: the tests expect result 1 for a match by number and 2 for one by barcode. The code is
// taken by value so that the coroutine owns its text.
QCoro::Task<std::optional<ArticleLookup::ForInput>> findInShop(QString code)
{
    const std::optional<qint64> number = ArticleLookup::integerOf(code);
    for (const Article &a : shop())
        if (number && a.articleId == *number)
            co_return ArticleLookup::ForInput{a, false};
    for (const Article &a : shop())
        if (a.gtin == code)
            co_return ArticleLookup::ForInput{a, true};
    co_return std::nullopt;
}

// Looks up by number alone, without the barcode step of findInShop. It serves the weight barcodes:
// 2001234012347 carries article 1234, which is in the shop, while 2009999012340 carries 9999,
// which is not, and the empty answer becomes "articleNotExist".
QCoro::Task<std::optional<Article>> byIdInShop(qint64 plu)
{
    for (const Article &a : shop())
        if (a.articleId == plu)
            co_return a;
    co_return std::nullopt;
}

// One call of the add routine that was accepted. Refused calls leave no entry, so the size of the
// list is the number of lines that reached the bill.
struct Added
{
    QString name;
    sales::PendingValues values;
};

using Keys = QList<QPair<CashRegisterKeypadLogic::Key, int>>;

// "1,234X" and the like: digits, "," comma, "B" backspace, "D" clear, "X", "C" price, "P" %.
Keys keysOf(const QString &sequence)
{
    // Each pair is a key and its digit, and the digit is 0 for keys that don't carry one. "2,5X"
    // becomes Digit 2, Comma, Digit 5, X. Characters outside the listed set, lower-case letters
    // included, are skipped without a failure, so a typing error in a data row shortens the
    // sequence silently.
    Keys keys;
    for (const QChar c : sequence) {
        using K = CashRegisterKeypadLogic::Key;
        if (c.isDigit())
            keys.append({K::Digit, c.digitValue()});
        else if (c == u',')
            keys.append({K::Comma, 0});
        else if (c == u'B')
            keys.append({K::Backspace, 0});
        else if (c == u'D')
            keys.append({K::Clear, 0});
        else if (c == u'X')
            keys.append({K::X, 0});
        else if (c == u'C')
            keys.append({K::Price, 0});
        else if (c == u'P')
            keys.append({K::Percent, 0});
    }
    return keys;
}

} // namespace

// Each test gets its own preferences, installed data service and bridge from init(). Form tests
// drive a BillEntryController from controller() and read m_added. Keypad tests press keys and read
// the pending values held by the installed service. In both, messages are read back from m_ui.
class TstSalesRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemoryPreferences> m_prefs;
    // Records the toasts and alerts raised during a test so that they can be compared as texts. No
    // dialog has to be answered by hand.
    std::unique_ptr<ScriptedUiBridge> m_ui;
    QList<Added> m_added;
    bool m_addRefuses = false; // the add routine refuses every line (read-only bill and the like)

    // Makes a form whose collaborators all live in this test. A caller may replace single
    // look-ups, and those left empty are filled from the shop, so a test that needs a slow
    // findForInput still gets byIdInShop for weight barcodes.
    std::unique_ptr<BillEntryController> controller(BillEntryController::Lookups lookups = {})
    {
        if (!lookups.findForInput)
            lookups.findForInput = &findInShop;
        if (!lookups.getByArticleId)
            lookups.getByArticleId = &byIdInShop;
        // Set unconditionally, so a chooser passed in by the caller is overwritten. It returns the
        // article unchanged, which keeps variant selection out of these tests.
        lookups.chooseVariant = [](Article a) -> QCoro::Task<std::optional<Article>> { co_return a; };
        // The add routine is a plain lambda that returns a task, not a coroutine itself. It reads
        // m_addRefuses and appends to m_added at the moment it is called. The inner lambdas are
        // temporaries that are gone before their task is finished with, so they capture nothing; a
        // capture used after a suspension would dangle.
        return std::make_unique<BillEntryController>(
            DataService::instance(), std::move(lookups),
            [this](Article a, sales::PendingValues v, sales::AddSource) -> QCoro::Task<bool> {
                if (m_addRefuses)
                    return []() -> QCoro::Task<bool> { co_return false; }();
                m_added.append({a.name, v});
                return []() -> QCoro::Task<bool> { co_return true; }();
            });
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row. That is why
    // keypad rows can expect "- - -": pending values live in the data service, and a fresh one is
    // installed each time. The preferences are created first because the service is given their
    // raw pointer.
    void init()
    {
        m_prefs = std::make_unique<MemoryPreferences>();
        DataService::install(std::make_unique<DataService>(m_prefs.get()));
        m_ui = std::make_unique<ScriptedUiBridge>();
        m_added.clear();
        m_addRefuses = false;
    }

    void cleanup()
    {
        m_ui.reset();
    }

    // ---- the entry form's look-up ----

    void findOrAddGivesItsResultAndFillsTheForm_data()
    {
        // The columns describe the form before the call, then the result, then the form after it.
        // Empty "after" columns mean that the field must be empty, not that it is left unchecked.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantityBefore");
        QTest::addColumn<bool>("submit");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("codeAfter");
        QTest::addColumn<QString>("priceAfter");
        QTest::addColumn<QString>("quantityAfter");
        QTest::addColumn<QString>("added"); // "name quantity price", "" for none
        QTest::addColumn<QString>("message");

        // Although submit is true, a match by article number adds nothing. It fills the price and
        // a quantity of 1 and leaves the line for a second Enter, which
        // articleCodeThenEnterAddsTheFilledLine covers.
        QTest::newRow("article code fills, never adds") << "105" << "" << true << 1 << "105" << "139,00" << "1,000"
                                                        << "" << "";
        // The number is used for the search, but the field keeps the text as typed: "00105" is not
        // rewritten to "105".
        QTest::newRow("leading zeros read the number") << "00105" << "" << true << 1 << "00105" << "139,00"
                                                       << "1,000" << "" << "";
        QTest::newRow("barcode adds at once") << "8600123000011" << "" << true << 2 << "" << "" << ""
                                              << "Хлеб 1 65" << "";
        // The typed 3,000 survives the look-up. The quantity of 1 is a default for an empty field
        // and must not overwrite an entry.
        QTest::newRow("barcode keeps a typed quantity") << "8600123000011" << "3,000" << true << 2 << "" << ""
                                                        << "" << "Хлеб 3 65" << "";
        // Without submit the same barcode still gives 2, but the line stays in the form and
        // nothing is added. The result tells how the article was found, not whether it was added.
        QTest::newRow("barcode only looked up") << "8600123000011" << "" << false << 2 << "8600123000011"
                                                << "65,00" << "1,000" << "" << "";
        // After the leading 20, the digits 01234 give article 1234 and the next 01234 give 1.234
        // kg. The line goes on the bill with the weighed quantity and the shop's price of 1200.
        QTest::newRow("weight barcode of a kg article") << "2001234012347" << "" << true << 3 << "" << "" << ""
                                                        << "Сир 1.234 1200" << "";
        // When only filled, the code field changes from the scanned barcode to the article number
        // 1234. Texts in the form use a comma for decimals and a dot for thousands, so 1200 shows
        // as "1.200,00".
        QTest::newRow("weight barcode filled") << "2001234012347" << "" << false << 3 << "1234" << "1.200,00"
                                               << "1,234" << "" << "";
        QTest::newRow("alphanumeric barcode by its text") << "ABC-123" << "" << true << 2 << "" << "" << ""
                                                          << "Кабл 1 500" << "";
        // On a miss the code stays in the field, and price and quantity stay empty.
        QTest::newRow("unknown code") << "999" << "" << true << 0 << "999" << "" << "" << "" << "articleNotExist";
        QTest::newRow("weight barcode of no article") << "2009999012340" << "" << true << 0 << "2009999012340"
                                                      << "" << "" << "" << "articleNotExist";
        // An empty code is not an error for the user: the result is -1 and no message appears.
        QTest::newRow("empty code") << "" << "" << true << -1 << "" << "" << "" << "" << "";
    }

    void findOrAddGivesItsResultAndFillsTheForm()
    {
        QFETCH(QString, code);
        QFETCH(QString, quantityBefore);
        QFETCH(bool, submit);
        QFETCH(int, result);
        QFETCH(QString, codeAfter);
        QFETCH(QString, priceAfter);
        QFETCH(QString, quantityAfter);
        QFETCH(QString, added);
        QFETCH(QString, message);

        auto form = controller();
        form->setCode(code);
        form->setQuantity(quantityBefore);
        // waitFor runs an event loop until the task ends, so the form can be inspected right after
        // it.
        QCOMPARE(QCoro::waitFor(form->findOrAdd(true, submit)), result);
        QCOMPARE(form->code(), codeAfter);
        QCOMPARE(form->price(), priceAfter);
        QCOMPARE(form->quantity(), quantityAfter);
        QStringList lines;
        // A missing quantity or price would print as -1 and fail the comparison, rather than pass
        // as an ordinary 0. The numbers are formatted with a decimal point and without trailing
        // zeros, so 65.0 becomes "65" and 1.234 stays "1.234".
        for (const Added &a : m_added)
            lines << QStringLiteral("%1 %2 %3").arg(a.name).arg(a.values.quantity.value_or(-1)).arg(
                a.values.price.value_or(-1));
        QCOMPARE(lines.join(u';'), added);
        // Toasts and alerts are joined, so a row states the message without saying which kind
        // shows it. An empty message column demands that neither kind was raised.
        const QStringList shown = m_ui->texts(ScriptedUiBridge::Kind::Toast) + m_ui->texts(ScriptedUiBridge::Kind::Alert);
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{l10n::tr(message)});
    }

    // The same call is made twice with different outcomes: the first loads the article, the second
    // finds the code still naming it and submits. The quantity is changed in between to show that
    // the second call takes the form's values instead of looking up afresh.
    void articleCodeThenEnterAddsTheFilledLine()
    {
        auto form = controller();
        form->setCode(QStringLiteral("105"));
        QCOMPARE(QCoro::waitFor(form->findOrAdd(true, true)), int(BillEntryController::FoundByCode));
        QVERIFY(form->loadedMatchesCode());
        form->setQuantity(QStringLiteral("2,000"));
        QCOMPARE(QCoro::waitFor(form->findOrAdd(true, true)), int(BillEntryController::Done));
        QCOMPARE(m_added.size(), 1);
        QCOMPARE(m_added.first().values.quantity, 2.0);
        QCOMPARE(m_added.first().values.price, 139.0);
        QVERIFY(form->code().isEmpty());
        QVERIFY(!form->loadedArticle());
    }

    // The keypad asks the form for the outcome: a refused line is not answered as added.
    void aRefusedLineIsAnsweredAsRefused()
    {
        auto form = controller();
        form->setCode(QStringLiteral("105"));
        // Loads without submitting, so the refusal set on the next line meets a form that is
        // already filled, and the refused step is the add itself.
        QCOMPARE(QCoro::waitFor(form->findOrAdd(true, false)), int(BillEntryController::FoundByCode));
        m_addRefuses = true;
        // Refused is its own outcome, distinct from Done, because the form is emptied in both
        // cases and its fields can't tell a caller what happened.
        QCOMPARE(QCoro::waitFor(form->findOrAdd(false, true)), int(BillEntryController::Refused));
        QVERIFY(m_added.isEmpty());
        // The form is free for the next line either way.
        QVERIFY(form->code().isEmpty());
    }

    void aFilledFormIsSubmittedAsItStands_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typedQuantity"); // "" keeps the filled one
        QTest::addColumn<double>("quantity");
        // The weighed quantity goes on the bill, not the 1 of a new look-up of the code.
        QTest::newRow("weight barcode, then confirm") << "2001234012347" << "" << 1.234;
        // "00105" still names the loaded article 105: the typed quantity is kept.
        QTest::newRow("code with leading zeros, quantity typed") << "00105" << "4,000" << 4.0;
    }

    // Fills the form, changes the quantity if the row asks for it, then confirms. For the weight
    // barcode the filled form holds code 1234 and quantity 1,234. A new look-up of 1234 would put
    // 1 on the bill instead.
    void aFilledFormIsSubmittedAsItStands()
    {
        QFETCH(QString, code);
        QFETCH(QString, typedQuantity);
        QFETCH(double, quantity);
        auto form = controller();
        form->setCode(code);
        // The two rows are found in different ways, 3 for the weight barcode and 1 for the article
        // code, so any positive result is accepted here.
        QVERIFY(QCoro::waitFor(form->findOrAdd(true, false)) > 0);
        if (!typedQuantity.isEmpty())
            form->setQuantity(typedQuantity);
        QCOMPARE(QCoro::waitFor(form->findOrAdd(true, true)), int(BillEntryController::Done));
        QCOMPARE(m_added.size(), 1);
        QCOMPARE(m_added.first().values.quantity, quantity);
    }

    void submitChecksTheFieldsInOrder_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // Each row breaks one field and leaves the other valid, so the message and the focused
        // field can be traced to that one check.
        QTest::newRow("no price") << "" << "1,000" << "requiredPrice" << int(BillEntryController::Field::Price);
        QTest::newRow("zero quantity") << "139,00" << "0,000" << "errorAmount"
                                       << int(BillEntryController::Field::Quantity);
    }

    void submitChecksTheFieldsInOrder()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(int, focus);
        auto form = controller();
        form->setCode(QStringLiteral("105"));
        // Loads article 105 first, which fills price and quantity. The setters that follow then
        // overwrite them with the row's values, so the failure comes from the fields and not from
        // a missing article.
        QCoro::waitFor(form->findOrAdd(true, false));
        form->setPrice(price);
        form->setQuantity(quantity);
        // Created after the look-up, so focus requests made while the form was being filled are
        // not counted.
        QSignalSpy focused(form.get(), &BillEntryController::focusRequested);
        QVERIFY(!QCoro::waitFor(form->submitArticle()));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast), QStringList{l10n::tr(message)});
        QCOMPARE(m_ui->requests(ScriptedUiBridge::Kind::Toast).first().durationMs, 600);
        QCOMPARE(focused.size(), 1);
        // The signal carries the enum inside a QVariant. It is compared as an int because the data
        // column is an int.
        QCOMPARE(int(focused.first().first().value<BillEntryController::Field>()), focus);
        QVERIFY(m_added.isEmpty());
    }

    // The first look-up is held open by a timer that has not been started, and the second Enter is
    // made in that gap. The test then releases the timer and checks that one line was added, not
    // two.
    void aSecondEnterDuringALookUpIsIgnored()
    {
        // The look-up waits until released, as a slow middleware would.
        auto release = std::make_shared<QTimer>();
        release->setSingleShot(true);
        BillEntryController::Lookups slow;
        // The outer lambda passes the timer and the code to the inner coroutine as parameters.
        // Parameters are copied into the coroutine's frame and survive the suspension, while
        // captures of the temporary inner lambda would not. The shared pointer also keeps the
        // timer alive as long as the look-up waits for it.
        slow.findForInput = [release](QString code) -> QCoro::Task<std::optional<ArticleLookup::ForInput>> {
            return [](std::shared_ptr<QTimer> gate, QString c) -> QCoro::Task<std::optional<ArticleLookup::ForInput>> {
                co_await testing_support::TimerFired{gate.get()};
                co_return co_await findInShop(c);
            }(release, std::move(code));
        };
        auto form = controller(slow);
        form->setCode(QStringLiteral("2001234012347"));
        // A QCoro task starts running as soon as it is created, so by the next line it has reached
        // the closed gate and the form is busy. The task is kept in a variable because its result
        // is needed later.
        QCoro::Task<int> first = form->findOrAdd(true, true);
        QVERIFY(form->busy());
        // The timer has still not been started, so this wait can end only because the second call
        // returns without waiting for a look-up.
        QCOMPARE(QCoro::waitFor(form->findOrAdd(true, true)), int(BillEntryController::NothingToLookUp));
        // A timeout of 0 fires on the next pass of the event loop, which the waitFor below runs.
        // findInShop then finds neither number nor barcode for 2001234012347, and the form goes on
        // to read it as a weight barcode.
        release->start(0);
        QCOMPARE(QCoro::waitFor(std::move(first)), int(BillEntryController::WeightBarcode));
        QCOMPARE(m_added.size(), 1);
        QVERIFY(!form->busy());
    }

    // ---- the cash-register keypad ----

    void keySequencesGiveTheDisplayAndThePendingValues_data()
    {
        // After an accepted X, C or P the number leaves the display and becomes a pending value.
        // After a refused one it stays on the display, so each row checks both places.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("pending"); // "q p d", "-" for none
        QTest::addColumn<QString>("alert");

        QTest::newRow("three decimals") << "1,234" << "1,234" << "- - -" << "";
        // The extra digit is dropped without an alert: "1,2345" leaves "1,234".
        QTest::newRow("a fourth decimal is refused") << "1,2345" << "1,234" << "- - -" << "";
        QTest::newRow("comma on empty") << "," << "0," << "- - -" << "";
        QTest::newRow("second comma") << "1,,2" << "1,2" << "- - -" << "";
        QTest::newRow("backspace") << "12B" << "1" << "- - -" << "";
        QTest::newRow("clear") << "12D" << "" << "- - -" << "";
        QTest::newRow("quantity") << "2,5X" << "" << "2.5 - -" << "";
        // Three decimals may be typed because a quantity can have them, so the limit for prices is
        // checked when the price key is pressed. The text stays so that it can be corrected.
        QTest::newRow("price with three decimals") << "12,345C" << "12,345" << "- - -" << "priceMaxDecimals";
        QTest::newRow("price") << "12,34C" << "" << "- 12.34 -" << "";
        QTest::newRow("discount") << "10P" << "" << "- - 10" << "";
        // A discount must lie above 0 and below 100. This row and the next two cover both ends of
        // the range and a value beyond it.
        QTest::newRow("discount of 100 refused") << "100P" << "100" << "- - -" << "discountOutOfRange";
        QTest::newRow("discount above 100 refused") << "150P" << "150" << "- - -" << "discountOutOfRange";
        QTest::newRow("zero discount refused") << "0P" << "0" << "- - -" << "discountOutOfRange";
        QTest::newRow("X on empty does nothing") << "X" << "" << "- - -" << "";
        QTest::newRow("all three") << "3X99,9C5P" << "" << "3 99.9 5" << "";
    }

    void keySequencesGiveTheDisplayAndThePendingValues()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        QFETCH(QString, pending);
        QFETCH(QString, alert);
        // No host callback is given. None is needed, because keysOf doesn't produce the PLU key.
        CashRegisterKeypadLogic keypad(DataService::instance(), {});
        for (const auto &[key, digit] : keysOf(keys))
            keypad.press(key, digit);
        QCOMPARE(keypad.text(), display);
        const LegacyInputData &data = DataService::instance()->legacyInputData();
        // Prints a missing value as "-", which keeps it apart from a pending value of 0.
        const auto shown = [](std::optional<double> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(shown(data.quantity), shown(data.price), shown(data.discount)),
                 pending);
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert), alert.isEmpty() ? QStringList() : QStringList{l10n::tr(alert)});
    }

    void hardwareKeysMapInTheirOrder_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypadModifier");
        QTest::addColumn<bool>("scale");
        QTest::addColumn<int>("key"); // -1: not a keypad key
        QTest::addColumn<int>("digit");
        using K = CashRegisterKeypadLogic::Key;
        QTest::newRow("enter") << int(Qt::Key_Return) << false << false << int(K::Plu) << 0;
        QTest::newRow("numpad enter") << int(Qt::Key_Enter) << true << false << int(K::Plu) << 0;
        QTest::newRow("digit") << int(Qt::Key_7) << false << false << int(K::Digit) << 7;
        QTest::newRow("numpad digit") << int(Qt::Key_3) << true << false << int(K::Digit) << 3;
        QTest::newRow("period is the comma") << int(Qt::Key_Period) << true << false << int(K::Comma) << 0;
        QTest::newRow("X") << int(Qt::Key_X) << false << false << int(K::X) << 0;
        QTest::newRow("numpad *") << int(Qt::Key_Asterisk) << true << false << int(K::X) << 0;
        QTest::newRow("C") << int(Qt::Key_C) << false << false << int(K::Price) << 0;
        QTest::newRow("numpad +") << int(Qt::Key_Plus) << true << false << int(K::Price) << 0;
        QTest::newRow("P") << int(Qt::Key_P) << false << false << int(K::Percent) << 0;
        QTest::newRow("numpad -") << int(Qt::Key_Minus) << true << false << int(K::Percent) << 0;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << false << false << int(K::Backspace) << 0;
        QTest::newRow("escape clears") << int(Qt::Key_Escape) << false << false << int(K::Clear) << 0;
        // The same key appears in two rows: Page Down belongs to the keypad only when the scale
        // flag is set, and is otherwise left unmapped.
        QTest::newRow("page down with the scale") << int(Qt::Key_PageDown) << false << true << int(K::Scale) << 0;
        QTest::newRow("page down without it") << int(Qt::Key_PageDown) << false << false << -1 << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << false << false << -1 << 0;
    }

    void hardwareKeysMapInTheirOrder()
    {
        QFETCH(int, qtKey);
        QFETCH(bool, keypadModifier);
        QFETCH(bool, scale);
        QFETCH(int, key);
        QFETCH(int, digit);
        // The event carries no text, so the mapping has to work from the key code and the
        // modifier.
        const QKeyEvent event(QEvent::KeyPress, qtKey, keypadModifier ? Qt::KeypadModifier : Qt::NoModifier);
        const auto mapped = CashRegisterKeypadLogic::hardwareKey(event, scale);
        // An unmapped key yields an empty optional, shown here as -1. The digit is compared only
        // for mapped keys, so the digit column of the -1 rows has no effect.
        QCOMPARE(mapped ? int(mapped->key) : -1, key);
        if (mapped)
            QCOMPARE(mapped->digit, digit);
    }

    void pluHandsThePendingTextsToTheHost()
    {
        QVariantMap received;
        // The host's part is played by two lambdas. The outer one stores the texts at once, and
        // the inner one returns the answer as a task. The map is captured by reference and is
        // declared before the keypad, so it outlives it.
        CashRegisterKeypadLogic keypad(DataService::instance(), [&received](QVariantMap texts) -> QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> {
            received = texts;
            return []() -> QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> {
                CashRegisterKeypadLogic::PluAnswer answer;
                answer.articleLabel = QStringLiteral("Млеко /ком");
                answer.quantity = QStringLiteral("2,500");
                answer.price = QStringLiteral("139,00");
                co_return answer;
            }();
        });
        // X moves 2,5 into the pending quantity and empties the display, so the 105 typed next
        // stands alone there and is read as the PLU.
        for (const auto &[key, digit] : keysOf(QStringLiteral("2,5X105")))
            keypad.press(key, digit);
        QCoro::waitFor(keypad.pluPressed());
        // Pending values reach the host as display texts: 2.5 arrives as "2,500". Values that were
        // not entered arrive as empty strings, not as "0".
        QCOMPARE(received.value("quantity").toString(), QStringLiteral("2,500"));
        QCOMPARE(received.value("price").toString(), QString());
        QCOMPARE(received.value("discount").toString(), QString());
        QCOMPARE(received.value("plu").toString(), QStringLiteral("105"));
        const LegacyInputData &data = DataService::instance()->legacyInputData();
        // A successful answer ends the entry. The display and the pending quantity are cleared,
        // and the texts from the answer are kept for the panel with showOld set.
        QVERIFY(keypad.text().isEmpty());
        QVERIFY(!data.quantity);
        QVERIFY(data.showOld);
        QCOMPARE(data.article, QStringLiteral("Млеко /ком"));
        QCOMPARE(data.prevQuantity, QStringLiteral("2,500"));
    }

    void pluOutcomes_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("discountRight");
        QTest::addColumn<bool>("hostRefuses");
        QTest::addColumn<bool>("askedHost");
        QTest::addColumn<QString>("pendingAfter");
        QTest::addColumn<QString>("toast");
        // The right is checked before the host is asked. The line is rejected with a toast and the
        // pending discount is cleared, so it can't reach the next article.
        QTest::newRow("discount without the right") << "10P105" << false << false << false << "- - -"
                                                    << "discountChangeNotAllowed";
        // The right concerns the discount alone. A price without a discount goes to the host even
        // when the right is missing.
        QTest::newRow("price without the right, no discount") << "5C105" << false << false << true << "- - -" << "";
        // After a refusal the price is dropped but the quantity of 2 stays pending for the next
        // attempt.
        QTest::newRow("host refuses: the price goes") << "2X5C105" << true << true << true << "2 - -" << "";
        // "1,5" is a valid number but not an article code, so it is rejected before the host is
        // asked.
        QTest::newRow("a code with a comma") << "1,5" << true << false << false << "- - -" << "articleNotExist";
    }

    void pluOutcomes()
    {
        QFETCH(QString, keys);
        QFETCH(bool, discountRight);
        QFETCH(bool, hostRefuses);
        QFETCH(bool, askedHost);
        QFETCH(QString, pendingAfter);
        QFETCH(QString, toast);
        // Written to the same preferences object that init() handed to the installed data service,
        // so the keypad sees the row's setting through the service.
        pref::kDiscountOnItemAllowed.set(*m_prefs, discountRight);
        bool asked = false;
        CashRegisterKeypadLogic keypad(DataService::instance(), [&asked, hostRefuses](QVariantMap) -> QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> {
            asked = true;
            return [](bool refuse) -> QCoro::Task<std::optional<CashRegisterKeypadLogic::PluAnswer>> {
                if (refuse)
                    co_return std::nullopt;
                // An answer with no texts still counts as accepted. Only the empty optional above
                // means a refusal.
                co_return CashRegisterKeypadLogic::PluAnswer{};
            }(hostRefuses);
        });
        for (const auto &[key, digit] : keysOf(keys))
            keypad.press(key, digit);
        QCoro::waitFor(keypad.pluPressed());
        QCOMPARE(asked, askedHost);
        const LegacyInputData &data = DataService::instance()->legacyInputData();
        const auto shown = [](std::optional<double> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(shown(data.quantity), shown(data.price), shown(data.discount)),
                 pendingAfter);
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast), toast.isEmpty() ? QStringList() : QStringList{l10n::tr(toast)});
    }

    void panelShowsTheLastLineOrThePendingValues()
    {
        // panelLines takes its data as an argument, so a local object is enough and the installed
        // service is not involved.
        LegacyInputData data;
        data.quantity = 2;
        data.price = 12.34;
        // Quantities are shown with three decimals and prices with two. The missing discount gives
        // no line at all.
        QCOMPARE(CashRegisterKeypadLogic::panelLines(data, true),
                 (QStringList{l10n::tr("quantity") + ": 2,000", l10n::tr("price") + ": 12,34"}));
        // Quantity and price are still set at this point, so the next check shows that showOld
        // takes precedence over pending values.
        data.showOld = true;
        data.article = QStringLiteral("Млеко /ком");
        data.prevQuantity = QStringLiteral("1,000");
        QCOMPARE(CashRegisterKeypadLogic::panelLines(data, true),
                 (QStringList{l10n::tr("addedToInvoice") + ": ", "Млеко /ком", l10n::tr("quantity") + ": 1,000"}));
        // An empty bill shows the pending values again.
        QCOMPARE(CashRegisterKeypadLogic::panelLines(data, false).size(), 2);
    }

    // ---- sizes ----

    void keypadSizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("maxSize");
        QTest::addColumn<bool>("horeca");
        QTest::addColumn<double>("keyWidth");
        QTest::addColumn<double>("keyHeight");
        QTest::addColumn<double>("buttonHeight");
        QTest::addColumn<double>("buttonWidth");
        QTest::newRow("small keys") << 400.0 << 700.0 << false << false << 117.0 << 42.0 << 42.0 << 178.0;
        // Compared with the row above, maxSize gives taller keys and buttons, while the widths
        // stay the same because they don't depend on it.
        QTest::newRow("large keys, capped by height") << 400.0 << 600.0 << true << false << 117.0 << 76.0 << 50.0
                                                      << 178.0;
        QTest::newRow("large keys, capped at 80") << 400.0 << 900.0 << true << true << 117.0 << 78.0 << 50.0
                                                  << 146.0;
        // maxSize is requested, but a height of 400 is too low for it, and the result equals that
        // of the small keys.
        QTest::newRow("short form") << 400.0 << 400.0 << true << false << 117.0 << 42.0 << 42.0 << 178.0;
    }

    void keypadSizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, maxSize);
        QFETCH(bool, horeca);
        const auto s = sales_geometry::keypadSizes(width, height, maxSize, horeca);
        QCOMPARE(s.keyWidth, QFETCH_VALUE(keyWidth));
        QCOMPARE(s.keyHeight, QFETCH_VALUE(keyHeight));
        QCOMPARE(s.buttonHeight, QFETCH_VALUE(buttonHeight));
        QCOMPARE(s.buttonWidth, QFETCH_VALUE(buttonWidth));
    }

    void largeHostColumns_data()
    {
        QTest::addColumn<bool>("expandable");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<bool>("lists");
        QTest::addColumn<double>("bill");
        QTest::addColumn<double>("entryWidth");
        QTest::addColumn<double>("tabs");
        QTest::newRow("standard 1500") << false << 1500.0 << true << true << 475.0 << 475.0 << 475.0;
        QTest::newRow("standard 1050") << false << 1050.0 << true << true << 345.0 << 319.5 << 319.5;
        // The columns leave a fixed remainder of the width when all three are shown: 420 + 420 +
        // 610 is 1450 of 1500, and in the next row 345 + 325 + 330 is 1000 of 1050.
        QTest::newRow("expandable 1500") << true << 1500.0 << true << true << 420.0 << 420.0 << 610.0;
        QTest::newRow("expandable 1050") << true << 1050.0 << true << true << 345.0 << 325.0 << 330.0;
        // A hidden column has width 0 and the others share its space: 500 + 500 again leaves 50 of
        // 1050.
        QTest::newRow("expandable 1050 without lists") << true << 1050.0 << true << false << 500.0 << 500.0 << 0.0;
        QTest::newRow("expandable 1500 without entry") << true << 1500.0 << false << true << 420.0 << 0.0 << 1048.0;
        QTest::newRow("expandable, only the bill") << true << 1500.0 << false << false << 725.0 << 0.0 << 0.0;
    }

    void largeHostColumns()
    {
        QFETCH(bool, expandable);
        QFETCH(double, width);
        QFETCH(bool, entry);
        QFETCH(bool, lists);
        // The standard layout takes the width alone, so the entry and lists columns have no effect
        // in its rows.
        const auto c = expandable ? sales_geometry::expandableColumns(width, entry, lists)
                                  : sales_geometry::standardColumns(width);
        QCOMPARE(c.bill, QFETCH_VALUE(bill));
        QCOMPARE(c.entry, QFETCH_VALUE(entryWidth));
        QCOMPARE(c.tabs, QFETCH_VALUE(tabs));
    }

    void mediumHost_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<double>("bill");
        QTest::addColumn<double>("tabsHeight");
        QTest::addColumn<double>("entryHeight");
        // With the entry form shown, the two heights leave 44 of the total: 420 + 436 is 856 of
        // 900, and 800 + 556 is 1356 of 1400 in the next row.
        QTest::newRow("900 high") << 900.0 << 900.0 << true << 410.0 << 420.0 << 436.0;
        QTest::newRow("1400 high") << 900.0 << 1400.0 << true << 410.0 << 800.0 << 556.0;
        QTest::newRow("narrow: bill at least 345") << 700.0 << 700.0 << false << 345.0 << 670.0 << 0.0;
    }

    void mediumHost()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, entry);
        const auto m = sales_geometry::mediumLayout(width, height, entry);
        QCOMPARE(m.billWidth, QFETCH_VALUE(bill));
        // The right side is whatever the bill leaves after 45 for spacing: 900 - 410 - 45 is 445,
        // and at the minimum bill width 700 - 345 - 45 is 310.
        QCOMPARE(m.rightWidth, width - m.billWidth - 45);
        QCOMPARE(m.tabsHeight, QFETCH_VALUE(tabsHeight));
        QCOMPARE(m.entryHeight, QFETCH_VALUE(entryHeight));
    }

    void bottomRowAndStartTab()
    {
        QCOMPARE(sales_geometry::totalButtonHeight(600), 40.0);
        QCOMPARE(sales_geometry::totalButtonHeight(500), 38.0);
        QCOMPARE(sales_geometry::totalButtonHeight(900), 50.0);
        QCOMPARE(sales_geometry::totalButtonWidth(700, true), 578.0);
        QCOMPARE(sales_geometry::totalButtonWidth(700, false), 660.0);
        // The result is a zero-based index and must stay below the number of tabs in the last
        // argument: 2 of 2 gives 1 and 3 of 3 gives 2, while 0 stays 0.
        QCOMPARE(sales_geometry::tabHostStartTab(true, 2, 2), 1);
        QCOMPARE(sales_geometry::tabHostStartTab(true, 0, 2), 0);
        QCOMPARE(sales_geometry::tabHostStartTab(false, 0, 2), 0);
        QCOMPARE(sales_geometry::tabHostStartTab(true, 3, 3), 2);
        QCOMPARE(sales_geometry::tabPagesHeight(60), 65.0);
    }

    // ---- the article list's searches ----

    void requestBodies_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("filter");
        using article_search::Mode;
        // Filters are compared as dumped text, so the order of the keys and the compact spacing
        // are part of the expectation. This one asks for articles without a parent, which leaves
        // variants out.
        const QString topLevel = R"({"type":"AND","conditions":[{"property":"parentUuid","op":"IS_NULL"}]})";
        // The name is matched anywhere, with % on both sides, while the three codes are matched
        // from their start, with % at the end alone. This filter has no parent condition, so an
        // answer to it may contain variants.
        const QString typed12 = R"({"type":"OR","conditions":[{"property":"name","op":"~","value":"%12%"},)"
                                R"({"property":"articleId","op":"~","value":"12%"},)"
                                R"({"property":"gtin","op":"~","value":"12%"},)"
                                R"({"property":"externalId","op":"~","value":"12%"}]})";
        QTest::newRow("sale, no text") << int(Mode::Sale) << "" << "" << topLevel;
        // Text made of blanks counts as no text, and the top level is requested instead of a
        // search for spaces.
        QTest::newRow("catalogue, blanks") << int(Mode::Catalogue) << "   " << "" << topLevel;
        // The picker without text or category sends no filter key at all. The word null in the
        // column stands for that absence.
        QTest::newRow("picker, no text") << int(Mode::Picker) << "" << "" << "null";
        QTest::newRow("sale, typed 12") << int(Mode::Sale) << "12" << "" << typed12;
        QTest::newRow("picker, typed 12") << int(Mode::Picker) << "12" << "" << typed12;
        // With a category the typed 12 is not part of the request. It is applied to the answer
        // afterwards, in shownRows.
        QTest::newRow("sale, category") << int(Mode::Sale) << "12" << "cat-1"
                                        << R"({"type":"AND","conditions":[{"property":"categoryUuid","op":"==","value":"cat-1"},{"property":"parentUuid","op":"IS_NULL"}]})";
        // Unlike the sale, the picker asks for no parent condition, so variants of the category
        // are included.
        QTest::newRow("picker, category") << int(Mode::Picker) << "" << "cat-1"
                                          << R"({"type":"AND","conditions":[{"property":"categoryUuid","op":"==","value":"cat-1"}]})";
    }

    void requestBodies()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, category);
        QFETCH(QString, filter);
        const SearchRequest request = article_search::buildRequest(article_search::Mode(mode), text,
                                                                   article_search::defaultOrders(), category);
        const Json json = request.toJson();
        QCOMPARE(QString::fromStdString(json.contains("filter") ? json["filter"].dump() : std::string("null")), filter);
        // The order and the limit are the same for every mode, so they are checked here and not in
        // a column. The article number follows the name as a second key and settles the order of
        // equal names.
        QCOMPARE(QString::fromStdString(json["order"].dump()),
                 QStringLiteral(R"([{"property":"name","direction":"+"},{"property":"articleId","direction":"+"}])"));
        QCOMPARE(json["limit"].get<int>(), 500);
    }

    void sortButtonsAndTheStoredOrder()
    {
        // The preferences are empty at this point, so this reads the default order, which sorts by
        // name.
        QList<Order> orders = article_search::readOrders(m_prefs.get());
        QVERIFY(article_search::byName(orders));
        // Changing to another property starts ascending. Pressing the same button again, as below,
        // reverses the direction.
        orders = article_search::sortByNumber(orders);
        QCOMPARE(orders.first().property, QStringLiteral("articleId"));
        QVERIFY(!article_search::descending(orders));
        orders = article_search::sortByNumber(orders);
        QVERIFY(article_search::descending(orders));
        article_search::storeOrders(m_prefs.get(), orders);
        // The former first key moves to second place, and only the first key carries the
        // descending direction.
        QCOMPARE(pref::kArticleOrders.get(*m_prefs).value(),
                 QStringLiteral(R"([{"property":"articleId","direction":"-"},{"property":"name","direction":"+"}])"));
        // Reads the stored order back, which sorts by number descending. Switching to the name
        // starts ascending again and doesn't inherit that direction.
        orders = article_search::sortByName(article_search::readOrders(m_prefs.get()));
        QCOMPARE(orders.first().property, QStringLiteral("name"));
        QVERIFY(!article_search::descending(orders));
        QVERIFY(article_search::descending(article_search::sortByName(orders)));
    }

    void shownRowsLeaveOutVariantsAndOtherCategories()
    {
        Article top = article(1, QStringLiteral("Мајица"), 10, QStringLiteral("111"));
        top.categoryUuid = QStringLiteral("cat-1");
        Article variant = article(2, QStringLiteral("Мајица L"), 10);
        // The parent's uuid is what makes this article a variant.
        variant.parentUuid = top.uuid;
        variant.categoryUuid = QStringLiteral("cat-1");
        Article other = article(3, QStringLiteral("Чарапе"), 5);
        other.categoryUuid = QStringLiteral("cat-2");
        const QList<Article> answer{top, variant, other};
        using article_search::Mode;
        // A sale drops the variant and keeps the two others. The picker on the next line keeps all
        // three.
        QCOMPARE(article_search::shownRows(Mode::Sale, answer, {}, {}).size(), 2);
        QCOMPARE(article_search::shownRows(Mode::Picker, answer, {}, {}).size(), 3);
        // The variant goes because of its parent and the third article because of its category,
        // which leaves one row.
        QCOMPARE(article_search::shownRows(Mode::Sale, answer, {}, QStringLiteral("cat-1")).size(), 1);
        // With a category the text is matched here: name anywhere, codes from the start.
        QCOMPARE(article_search::shownRows(Mode::Picker, answer, QStringLiteral("ица"), QStringLiteral("cat-1")).size(), 2);
        // "11" is the start of the barcode 111. It doesn't match the article number 1, because the
        // number would have to begin with the whole text.
        QCOMPARE(article_search::shownRows(Mode::Picker, answer, QStringLiteral("11"), QStringLiteral("cat-1")).size(), 1);
        QCOMPARE(article_search::shownRows(Mode::Picker, answer, QStringLiteral("9"), QStringLiteral("cat-1")).size(), 0);
        // An unknown count shows as dots. When the second number reaches the request limit of 500,
        // more articles may exist than were returned, so 500+ is shown instead of the 480.
        QCOMPARE(article_search::countText(std::nullopt, 0), QStringLiteral("..."));
        QCOMPARE(article_search::countText(480, 500), QStringLiteral("500+"));
        QCOMPARE(article_search::countText(12, 12), QStringLiteral("12"));
    }

    void anOlderSlowerAnswerIsDropped()
    {
        // Each search waits for its own gate; the first typed text is answered last.
        QList<std::shared_ptr<QTimer>> gates;
        // The gate is appended while the search is being started, so gates.at(0) belongs to the
        // first search and gates.at(1) to the second. The list is captured by reference and
        // declared before the runner, so it outlives it.
        article_search::Runner runner([&gates](SearchRequest request) -> QCoro::Task<QList<Article>> {
            auto gate = std::make_shared<QTimer>();
            gate->setSingleShot(true);
            gates.append(gate);
            return [](std::shared_ptr<QTimer> g, SearchRequest r) -> QCoro::Task<QList<Article>> {
                co_await testing_support::TimerFired{g.get()};
                // The article's name holds the request as text, which lets the test tell from the
                // rows which of the two searches was answered.
                co_return QList<Article>{article(1, QString::fromStdString(r.toJson().dump()), 1)};
            }(gate, std::move(request));
        });
        QSignalSpy answered(&runner, &article_search::Runner::answered);
        runner.start(article_search::buildRequest(article_search::Mode::Sale, "1", {}, {}));
        runner.start(article_search::buildRequest(article_search::Mode::Sale, "12", {}, {}));
        // Both searches are under way together: the second does not wait for the first to finish.
        QCOMPARE(gates.size(), 2);
        // Releases the newer search first. Its answer is the one that has to remain.
        gates.at(1)->start(0);
        QVERIFY(answered.wait());
        // The older search resumes when its gate fires (before this spy hears it).
        QSignalSpy oldGate(gates.at(0).get(), &QTimer::timeout);
        gates.at(0)->start(0);
        QVERIFY(oldGate.wait());
        // The count is still 1 after the older search has been released, so its answer was not
        // reported.
        QCOMPARE(answered.size(), 1);
        const auto rows = answered.first().first().value<QList<Article>>();
        // "%12%" comes from the name condition of the second search. The first one holds "%1%",
        // which doesn't contain it.
        QVERIFY(rows.first().name.contains(QStringLiteral("%12%")));
    }
};

// Creates the application object before the tests run. The timers, the signal spies' waits and
// QCoro::waitFor depend on its event handling.
QTEST_MAIN(TstSalesRules)
#include "tst_sales_rules.moc"
