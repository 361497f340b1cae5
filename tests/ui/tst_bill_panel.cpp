// The bill panel: the line table's column widths, its rows following the bill, the remove
// button and the tap under the rights and on a read-only bill, the header facts, the
// totals with the change rule, the payment and advance dialogs driven by real events, and
// the panel's own controls: the main button (tap, long press, F10) forwarded to a recording
// flow, the send menu, the payment-type shortcuts, the e-invoice layout and the temporary
// cashier's logout.
#include "support/scripted_ui_bridge.h"
#include "support/test_support.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"
#include "ui/dialogs/advance_payment_dialog.h"
#include "ui/dialogs/item_quantity.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/layouts/shell_state.h"
#include "ui/models/bill_lines_model.h"
#include "ui/screens/bill/bill_actions.h"
#include "ui/screens/bill/bill_lines_table.h"
#include "ui/screens/bill/bill_panel.h"
#include "ui/screens/bill/bill_table_metrics.h"
#include "ui/screens/bill/invoice_top_info.h"
#include "ui/screens/bill/payment_info.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QApplication>

#include <algorithm>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

// The total is left unset. Most tests send the line through add(), and the service then works the
// total out, so that one piece at 1234 makes a bill of 1234.
Item line(const QString &name, double quantity, double price, double discount = 0,
          QStringList labels = {QStringLiteral("Ђ")})
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = price;
    item.discount = discount;
    item.labels = std::move(labels);
    return item;
}

// Just two rights are set here, the right to remove lines as the caller asks and the right to
// change prices; the rest keep their defaults. A test that needs the discount or invoice right
// changes it on the returned cashier before signing in.
Cashier cashier(bool removeItems)
{
    Cashier c;
    c.name = QStringLiteral("Ана");
    c.isAdmin = false;
    AccessRights rights = Cashier::getDefaultAccessRights();
    rights["invoice"]["removeItems"] = removeItems;
    rights["invoice"]["changePrice"] = true;
    c.accessRights = rights;
    return c;
}

Payment pay(PaymentType type, double amount)
{
    Payment p;
    p.paymentType = type;
    p.amount = amount;
    return p;
}

// The print flow as the panel sees it: every forwarded press is recorded.
class RecordingActions : public BillActions
{
public:
    using BillActions::BillActions;
    void printPressed(bool printMode) override { presses << printMode; }
    void sendAsEmail() override { ++emails; }
    bool isRunning() const override { return running; }
    void setRunning(bool on)
    {
        // The flag is set before the signal goes out, so a listener that asks isRunning() from its
        // slot gets the new value.
        running = on;
        emit runningChanged(on);
    }

    // One entry for each press, in order; the value is the panel's mode, true for print and false
    // for e-mail.
    QList<bool> presses;
    int emails = 0;
    bool running = false;
};

// `allowed` tells two cases apart: without a value the key is left out of the settings, while an
// empty array is written as a list that allows nothing. The gateway entries are written together
// or not at all.
Json settingsWith(bool gateway, bool efaktura, std::optional<Json> allowed)
{
    Json settings = Json::object();
    if (gateway) {
        settings["zelpUrl"] = "https://ips.example";
        settings["zelpTerminalId"] = "T1";
        settings["zelpTerminalApiKey"] = "k";
    }
    if (efaktura)
        settings["eFakturaApiKey"] = "e";
    if (allowed)
        settings["allowedPaymentTypes"] = *allowed;
    return settings;
}


} // namespace

// init() puts a panel into a 900 by 700 window on a newly installed service, and the tests drive
// it with mouse and key events or through `ds`. What the panel forwards to its print flow ends in
// the RecordingActions that parts() creates, and what it asks the user ends in m_ui. Options read
// when a panel is built need rebuild() after a preference changes; others are picked up on the
// next notification.
class TstBillPanel : public QObject
{
    Q_OBJECT

    MemoryPreferences m_prefs;
    DataService *ds = nullptr;
    std::unique_ptr<ScriptedUiBridge> m_ui;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, whose layout makes it a child. A test that deletes it early has to set it
    // to null, because rebuild() deletes it again.
    BillPanel *m_panel = nullptr;
    // The recorder is a child of the panel it was made for and goes with it. The guarded pointer
    // then turns null instead of dangling.
    QPointer<RecordingActions> m_actions;
    // What the panel told the factory last. It starts as true, so a false read later has come from
    // a panel.
    bool m_lastEmbedded = true;
    // Cleared by the test of a panel without a flow, and set again in init() before the panel is
    // built.
    bool m_withActions = true;

    // The panel's parts: the state and recording actions (none without m_withActions).
    BillPanel::Parts parts()
    {
        BillPanel::Parts p;
        p.state = ds;
        if (m_withActions) {
            // The panel calls this with itself as the parent. A rebuilt panel therefore gets a
            // recorder of its own with no presses in it.
            p.actions = [this](QWidget *panel, bool embedded) -> BillActions * {
                m_lastEmbedded = embedded;
                m_actions = new RecordingActions(panel);
                return m_actions;
            };
        }
        return p;
    }

    // A new panel in place of the old one, as when a layout slot or sheet is made again: the
    // modes are decided again from the state and the preferences.
    void rebuild()
    {
        // The old panel has to be gone before the new one is used: part() searches the window by
        // name and could otherwise find a control of the old panel.
        delete m_panel;
        m_panel = new BillPanel(parts(), BillPanel::Options{});
        m_window->layout()->addWidget(m_panel);
        // Delivers the posted layout requests at once, so that a test can compare widths and
        // visibility straight after the call.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    // Searches the whole window, so dialogs opened in it are covered too. The callers use the
    // result directly, so the warning puts the missing name in the output first.
    template<typename T = QWidget>
    T *part(const char *name) const
    {
        T *widget = m_window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no part %s", name);
        return widget;
    }
    void setPref(const char *key, const char *value)
    {
        m_prefs.setString(QLatin1String(key), QLatin1String(value));
    }
    QString currentToast() const
    {
        ToastMessenger *messenger = ToastMessenger::of(m_window.get());
        return messenger ? messenger->currentText() : QString();
    }

    // Waits until the service's coroutine has finished, so the line is on the bill and the panel
    // can be checked when this returns.
    void add(Item item) { QVERIFY(QCoro::waitFor(ds->addToInvoice(std::move(item)))); }

    // A click at the row's remove button (left) or its name block.
    void clickRow(int row, bool removeButton)
    {
        QListView *view = m_panel->table()->view();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // The offsets are pixels from the row's left edge: 18 falls on the remove button and 120
        // on the name block. They have to change together with the row's layout.
        const QPoint at = removeButton ? QPoint(rect.left() + 18, rect.center().y())
                                       : QPoint(rect.left() + 120, rect.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    QString labelText(const char *name) const
    {
        auto *label = m_panel->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        // With grouping on, adding an article a second time merges it into its line;
        // rowsFollowTheBillWithoutAReset() relies on that.
        m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        // Stands in for the promotion service and hands the line back unchanged, so lines keep the
        // price and discount a test gave them.
        ds->setPromotionApplier([](Item item, double) -> QCoro::Task<std::optional<Item>> { co_return item; });
        ds->signIn(cashier(true));
        // The VAT texts expected in the editor, 20.0% for Ђ and 10.0% for Е, rest on these rates.
        ds->setLpfrStatus(testing_support::twoVatRates());
        m_ui = std::make_unique<ScriptedUiBridge>();
        m_withActions = true;
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_panel = new BillPanel(parts(), BillPanel::Options{});
        column->addWidget(m_panel);
        // Dialogs the panel opens are placed in this window, which is where the tests look for
        // them.
        ModalLayer::setRootWindow(m_window.get());
        m_window->show();
        // Checks of isVisible() and of painted rows mean something only once the window is on the
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The window goes first and takes the panel and its dialogs with it while the bridge they
        // talk to still exists.
        m_window.reset();
        m_ui.reset();
    }

    void columnWidthsFollowThePanel_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("anyDiscount");
        QTest::addColumn<double>("block");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("priceHeader");
        // The block is the width less 60. Without a discount column quantity and price each take a
        // third of it: 300 gives 240 and then 80. The price header is 18 narrower than its column,
        // 62 here.
        QTest::newRow("narrow, no discount") << 300.0 << true << false << 240.0 << 0.0 << 80.0 << 80.0 << 62.0;
        QTest::newRow("narrower: a third") << 210.0 << true << false << 150.0 << 0.0 << 50.0 << 50.0 << 32.0;
        // With the discount column shown the block is shared by four: 240 gives 60 to each.
        QTest::newRow("discount column") << 300.0 << true << true << 240.0 << 60.0 << 60.0 << 60.0 << 42.0;
        QTest::newRow("discount not allowed") << 300.0 << false << true << 240.0 << 0.0 << 80.0 << 80.0 << 62.0;
        // Discount stays at 60 and quantity stops at 80, so 1240 less 140 leaves 1100, and the
        // price gets half of it, 550.
        QTest::newRow("wide: quantity stops at 80") << 1300.0 << true << true << 1240.0 << 60.0 << 80.0 << 550.0 << 532.0;
    }
    void columnWidthsFollowThePanel()
    {
        QFETCH(double, width);
        QFETCH(bool, allowed);
        QFETCH(bool, anyDiscount);
        const BillTableMetrics m = BillTableMetrics::forWidth(width, allowed, anyDiscount);
        QTEST(m.lineBlock, "block");
        QTEST(m.discount, "discount");
        QTEST(m.quantity, "quantity");
        QTEST(m.price, "price");
        QTEST(m.priceHeader(), "priceHeader");
    }

    void firstDiscountedLineBringsTheDiscountColumn()
    {
        // The column is allowed from the start, so the one thing still missing is a line with a
        // discount. The first line has none and the header stays hidden.
        setPref("discountOnItemAllowed", "enabled");
        add(line(QStringLiteral("Хлеб"), 1, 65));
        auto *header = m_panel->findChild<QLabel *>(QStringLiteral("billHeaderDiscount"));
        QVERIFY(header);
        QVERIFY(!header->isVisible());
        const double priceBefore = m_panel->table()->metrics().price;
        add(line(QStringLiteral("Кафа"), 1, 100, 10));
        QVERIFY(header->isVisible());
        // The new column takes its share of the same block, so the price column must have become
        // narrower.
        QVERIFY(m_panel->table()->metrics().price < priceBefore);
    }

    void rowsFollowTheBillWithoutAReset()
    {
        add(line(QStringLiteral("Хлеб"), 1, 65));
        add(line(QStringLiteral("Кафа"), 1, 100));
        // The spies are made after two lines are in, so they count just what the third line
        // causes.
        QSignalSpy resets(m_panel->table()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(m_panel->table()->model(), &QAbstractItemModel::rowsInserted);
        add(line(QStringLiteral("Сок"), 1, 120));
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(m_panel->table()->view()->model()->rowCount(), 3);
        // The new row's key is new; the rows that did not change are not.
        QVERIFY(m_panel->table()->rowIsNew(2));
        add(line(QStringLiteral("Хлеб"), 1, 65)); // merges: a new total, a new key
        QVERIFY(m_panel->table()->rowIsNew(0));
    }

    // A sweep timer that fires before the clock calls the new line old waits out the rest, so a
    // repaint comes once the line has lost its glow.
    void aNewLinesGlowEndsWhenItsTimerFiresEarly()
    {
        add(line(QStringLiteral("Хлеб"), 1, 65));
        QVERIFY(m_panel->table()->rowIsNew(0));
        QTimer *sweepEnd = nullptr;
        // The timer has no name to search by. It is recognised as the running single-shot timer
        // directly under the table.
        for (QTimer *timer : m_panel->table()->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            if (timer->isSingleShot() && timer->isActive())
                sweepEnd = timer;
        QVERIFY(sweepEnd);
        // As a timer firing early: stopped, and its timeout delivered.
        sweepEnd->stop();
        // timeout() is a private signal of QTimer and cannot be emitted from outside, so it is
        // called by name. The timer is stopped first because a single-shot timer is no longer
        // active when it fires.
        QVERIFY(QMetaObject::invokeMethod(sweepEnd, "timeout"));
        // The early call must have started the timer again for the time that is left.
        QVERIFY(sweepEnd->isActive());
        QTRY_VERIFY(!m_panel->table()->rowIsNew(0));
        QTRY_VERIFY(!sweepEnd->isActive());
    }

    void removeButtonFollowsTheRights_data()
    {
        QTest::addColumn<int>("who"); // 0 nobody, 1 with the right, 2 without, 3 a temporary one has it
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<int>("alerts");
        QTest::newRow("with the right") << 1 << false << 1 << 0;
        QTest::newRow("without the right") << 2 << false << 2 << 1;
        QTest::newRow("nobody signed in") << 0 << false << 2 << 1;
        // On a read-only bill the tap does nothing and says nothing. A missing right also leaves
        // both lines but raises an alert.
        QTest::newRow("read-only bill") << 1 << true << 2 << 0;
        QTest::newRow("temporary cashier holds it") << 3 << false << 1 << 0;
    }
    void removeButtonFollowsTheRights()
    {
        QFETCH(int, who);
        QFETCH(bool, readOnly);
        QFETCH(int, linesAfter);
        QFETCH(int, alerts);
        add(line(QStringLiteral("Хлеб"), 1, 65));
        add(line(QStringLiteral("Кафа"), 1, 100));
        if (who == 0)
            ds->signOut();
        else
            ds->signIn(cashier(who == 1));
        if (who == 3)
            ds->setTemporaryCashier(cashier(true));
        ds->bill()->setReadOnly(readOnly);
        // Forgets what the preparation may have asked, so the count below covers the click alone.
        m_ui->clear();
        clickRow(0, true);
        QCOMPARE(ds->currentInvoice().items.size(), linesAfter);
        QTRY_COMPARE(m_ui->requests(ScriptedUiBridge::Kind::Alert).size(), alerts);
    }

    // The painted lines are kept; a change of the remove right shows on them all the same.
    void keptLinesFollowTheRemoveRight()
    {
        add(line(QStringLiteral("Хлеб"), 1, 65));
        QListView *view = m_panel->table()->view();
        const auto shown = [&] {
            // Paints at once, so that the picture shows the state just set and not a repaint still
            // waiting in the event queue.
            view->viewport()->repaint();
            return view->viewport()->grab(view->visualRect(m_panel->table()->model()->index(0, 0))).toImage();
        };
        // Turns the glow of new lines off. It changes with time and would make two pictures differ
        // for a reason other than the right.
        m_panel->table()->setRowIsNew([](int) { return false; });
        // The signed-in cashier never holds the right here, so setting and dropping the temporary
        // one is what switches it on and off.
        ds->signIn(cashier(false));
        ds->setTemporaryCashier(cashier(true));
        const QImage allowed = shown();
        ds->setTemporaryCashier(std::nullopt);
        const QImage refused = shown();
        QVERIFY(refused != allowed);
        ds->setTemporaryCashier(cashier(true));
        QCOMPARE(shown(), allowed);
    }

    void tapOpensTheEditorUnlessReadOnly()
    {
        add(line(QStringLiteral("Хлеб"), 2, 65));
        ds->bill()->setReadOnly(true);
        clickRow(0, false);
        // Gives an editor opened through the event queue its chance to appear, so that its absence
        // below tells something.
        QApplication::processEvents();
        QVERIFY(!m_window->findChild<ItemQuantity *>());
        ds->bill()->setReadOnly(false);
        clickRow(0, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        auto *editor = m_window->findChild<ItemQuantity *>();
        auto *quantity = editor->findChild<QLineEdit *>(QStringLiteral("itemQuantity"));
        QCOMPARE(quantity->text(), QStringLiteral("2,000"));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("itemPrice"))->text(), QStringLiteral("65,00"));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("itemVat"))->text(), QStringLiteral("Ђ (20.0%)"));
        // A quantity of nothing is refused and the dialog stays.
        quantity->clear();
        // The field is empty at this point. The confirm button must leave both the dialog and the
        // stored quantity of 2 alone.
        QTest::mouseClick(editor->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QVERIFY(m_window->findChild<ItemQuantity *>());
        QCOMPARE(ds->currentInvoice().items.first().quantity, 2.0);
        // Three and confirm: the line takes the new quantity and the editor closes.
        quantity->setFocus();
        // Typed digits move in from the right with three decimals, so 3000 reads as 3,000, which
        // is three pieces.
        QTest::keyClicks(quantity, QStringLiteral("3000"));
        QCOMPARE(quantity->text(), QStringLiteral("3,000"));
        QTest::mouseClick(editor->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(ds->currentInvoice().items.first().quantity, 3.0);
        QTRY_VERIFY(!m_window->findChild<ItemQuantity *>());
    }

    void editorDiscountStepsAndPriceLock()
    {
        m_prefs.setString(QStringLiteral("discountOnItemAllowed"), QStringLiteral("enabled"));
        Cashier c = cashier(true);
        c.accessRights->operator[]("invoice")["discount"] = true;
        ds->signIn(c);
        // The discount starts at 98.5, close enough to the upper end for the second step to meet
        // the limit.
        Item locked = line(QStringLiteral("Хлеб"), 1, 65, 98.5);
        locked.priceLocked = true;
        add(locked);
        clickRow(0, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        auto *editor = m_window->findChild<ItemQuantity *>();
        auto *discount = editor->findChild<QLineEdit *>(QStringLiteral("itemDiscount"));
        QVERIFY(discount);
        QCOMPARE(discount->text(), QStringLiteral("98,50"));
        // A locked price shows price and discount read-only; the steps still work.
        QVERIFY(!editor->findChild<QLineEdit *>(QStringLiteral("itemPrice"))->isEnabled());
        QVERIFY(!discount->isEnabled());
        auto *plus = editor->findChild<KitButton *>(QStringLiteral("itemDiscountPlus"));
        auto *minus = editor->findChild<KitButton *>(QStringLiteral("itemDiscountMinus"));
        // A step adds one: 98,50 becomes 99,50. The next would pass 100 and lands on 99,00
        // instead, and the step down from there gives 98,00.
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(discount->text(), QStringLiteral("99,50"));
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(discount->text(), QStringLiteral("99,00"));
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(discount->text(), QStringLiteral("98,00"));
        editor->reject();
    }

    // The editor is built ahead for the next line; opened on another line it shows and
    // edits that line only, and what it is built for follows the rights and the line.
    void theNextEditorShowsItsOwnLine_data()
    {
        QTest::addColumn<bool>("discountRight");
        QTest::addColumn<bool>("priceLocked");
        QTest::newRow("as the last one") << true << false;
        QTest::newRow("discount right taken") << false << false;
        QTest::newRow("price locked") << true << true;
    }

    // Opens the first line's editor and notes its size and field places, closes it, waits for the
    // editor built ahead, and then opens the second line. That editor must show the second line's
    // values, stand where the first one stood and write to the second line alone.
    void theNextEditorShowsItsOwnLine()
    {
        QFETCH(bool, discountRight);
        QFETCH(bool, priceLocked);
        m_prefs.setString(QStringLiteral("discountOnItemAllowed"), QStringLiteral("enabled"));
        m_prefs.setString(QStringLiteral("vatChangeOnInvoiceAllowed"), QStringLiteral("enabled"));
        Cashier c = cashier(true);
        c.accessRights->operator[]("invoice")["discount"] = true;
        ds->signIn(c);
        add(line(QStringLiteral("Хлеб"), 2, 65, 5));
        Item next = line(QStringLiteral("Млеко"), 5, 120, 10, {QStringLiteral("Е")});
        next.priceLocked = priceLocked;
        add(next);
        // The editor built ahead is an ItemQuantity that is not inside the window, so it is looked
        // for among all widgets of the application.
        const auto spareBuilt = [this] {
            const auto widgets = QApplication::allWidgets();
            return std::any_of(widgets.begin(), widgets.end(), [this](QWidget *w) {
                return qobject_cast<ItemQuantity *>(w) && !m_window->isAncestorOf(w);
            });
        };

        clickRow(0, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        auto *first = m_window->findChild<ItemQuantity *>();
        auto *typed = first->findChild<QLineEdit *>(QStringLiteral("itemQuantity"));
        const auto placeOf = [](QWidget *editor, const char *name) {
            auto *field = editor->findChild<QLineEdit *>(QLatin1String(name));
            return QRect(field->mapTo(editor, QPoint(0, 0)), field->size());
        };
        QTRY_VERIFY(first->isVisible());
        const QRect firstPrice = placeOf(first, "itemPrice");
        const QRect firstQuantity = placeOf(first, "itemQuantity");
        const QSize firstSize = first->size();
        typed->setFocus();
        // A digit is typed and the editor then rejected. It must reach neither the first line,
        // which is checked to still hold 2 at the end, nor the next editor.
        QTest::keyClicks(typed, QStringLiteral("9"));
        first->reject();
        QTRY_VERIFY(!m_window->findChild<ItemQuantity *>());
        QTRY_VERIFY(spareBuilt());
        // The rights change only after the spare editor exists, so in the second case it was built
        // for a cashier who still had the discount right and must not be shown as it is.
        c.accessRights->operator[]("invoice")["discount"] = discountRight;
        ds->signIn(c);

        clickRow(1, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        auto *editor = m_window->findChild<ItemQuantity *>();
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("itemName"))->text(), QStringLiteral("Млеко"));
        auto *quantity = editor->findChild<QLineEdit *>(QStringLiteral("itemQuantity"));
        QCOMPARE(quantity->text(), QStringLiteral("5,000"));
        auto *price = editor->findChild<QLineEdit *>(QStringLiteral("itemPrice"));
        QCOMPARE(price->text(), QStringLiteral("120,00"));
        QCOMPARE(price->isEnabled(), !priceLocked);
        auto *discount = editor->findChild<QLineEdit *>(QStringLiteral("itemDiscount"));
        // Without the right the field is not there at all, whereas a locked price leaves its field
        // in place but disabled.
        QCOMPARE(discount != nullptr, discountRight);
        if (discount)
            QCOMPARE(discount->text(), QStringLiteral("10,00"));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("itemVat"))->text(), QStringLiteral("Е (10.0%)"));
        QTRY_VERIFY(editor->isAncestorOf(QApplication::focusWidget()));
        // Laid out as the one built at the tap.
        QCOMPARE(editor->size(), firstSize);
        QCOMPARE(placeOf(editor, "itemPrice"), firstPrice);
        QCOMPARE(placeOf(editor, "itemQuantity"), firstQuantity);

        // Selecting all makes the typed digits replace the 5,000 instead of continuing it.
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("3000"));
        QTest::mouseClick(editor->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(ds->currentInvoice().items.at(1).quantity, 3.0);
        QCOMPARE(ds->currentInvoice().items.at(0).quantity, 2.0);
        QTRY_VERIFY(!m_window->findChild<ItemQuantity *>());
    }

    void headerFactsShowWhatIsSet()
    {
        Item a = line(QStringLiteral("Хлеб"), 1, 65);
        a.promotion = ItemPromotion{QStringLiteral("p1"), QStringLiteral("Јутро"), {}, 0};
        Item b = line(QStringLiteral("Кафа"), 1, 100);
        // Both lines carry the same promotion, and the header must name it once. The final invoice
        // gives the other row, with a dash because no advance is set.
        b.promotion = a.promotion;
        add(a);
        add(b);
        ds->bill()->setFinalInvoice(true);
        ds->notifyListeners();
        const QStringList rows = m_panel->topInfo()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), l10n::tr(QStringLiteral("finalInvoice")) + QStringLiteral(" - ")
                                 + l10n::tr(QStringLiteral("Advance")).toLower() + QStringLiteral(":|-"));
        QCOMPARE(rows.at(1), l10n::tr(QStringLiteral("promotions")) + QStringLiteral(":|Јутро"));
    }

    void totalsShowTheChangeRule_data()
    {
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<bool>("advance");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("refused");
        // The bill is 1234, so 1000 in cash leaves 234 missing. The text uses the typographic
        // minus sign U+2212, not a hyphen.
        QTest::newRow("cash short") << QList<Payment>{pay(PaymentType::Cash, 1000)} << false << QStringLiteral(u"\u2212234,00") << true;
        // The payment is 66 above the total, but without cash there is nothing to give change
        // from, so the rest is marked as refused. The same amount in cash is accepted.
        QTest::newRow("card above, no cash") << QList<Payment>{pay(PaymentType::Card, 1300)} << false << "66,00" << true;
        QTest::newRow("cash above") << QList<Payment>{pay(PaymentType::Cash, 1300)} << false << "66,00" << false;
        // An advance bill may be paid in part: 100 of 1234 leaves a rest of 0,00 and is not
        // refused.
        QTest::newRow("advance bill") << QList<Payment>{pay(PaymentType::Cash, 100)} << true << "0,00" << false;
    }
    void totalsShowTheChangeRule()
    {
        QFETCH(QList<Payment>, payments);
        QFETCH(bool, advance);
        QFETCH(QString, rest);
        QFETCH(bool, refused);
        add(line(QStringLiteral("Торта"), 1, 1234));
        if (advance)
            ds->bill()->setInvoiceType(InvoiceType::Advance);
        ds->setPayments(payments);
        QCOMPARE(labelText("paymentInfoRest"), l10n::tr(QStringLiteral("rest")) + QStringLiteral(": ") + rest);
        QCOMPARE(m_panel->findChild<QLabel *>(QStringLiteral("paymentInfoRest"))->property("restRefused").toBool(),
                 refused);
        QCOMPARE(m_panel->findChildren<QLabel *>(QStringLiteral("paymentInfoPayment")).size(), payments.size());
    }

    // A change of the payments gives the shown rows new texts: rebuilt rows would be laid out
    // and shown again after every edit of the bill.
    void paymentRowsAreKeptAcrossChanges()
    {
        add(line(QStringLiteral("Торта"), 1, 1234));
        ds->setPayments({pay(PaymentType::Cash, 1000), pay(PaymentType::Card, 234)});
        const QList<QLabel *> before = m_panel->findChildren<QLabel *>(QStringLiteral("paymentInfoPayment"));
        QCOMPARE(before.size(), 2);
        QString card = before.at(1)->text();
        QVERIFY(card.endsWith(QStringLiteral(": 234,00")));
        // Cuts the six characters of "234,00" and keeps the text in front of the amount, to which
        // the new amount is added for the comparison below.
        card.chop(6);
        // Turns null if the label is deleted, which is how a rebuilt row would show.
        const QPointer<QLabel> first = before.first();
        // The card payment moves from the second row to the first. The first label has to stay and
        // take the card's text, while the second goes away.
        ds->setPayments({pay(PaymentType::Card, 1234)});
        const QList<QLabel *> after = m_panel->findChildren<QLabel *>(QStringLiteral("paymentInfoPayment"));
        QCOMPARE(after.size(), 1);
        QVERIFY(first);
        QCOMPARE(after.first(), first.data());
        QCOMPARE(after.first()->text(), card + QStringLiteral("1.234,00"));
        ds->setPayments({});
        QVERIFY(m_panel->findChildren<QLabel *>(QStringLiteral("paymentInfoPayment")).isEmpty());
    }

    // As wide as the panel is beside the sales screen: the total with its discount note
    // stays on one line, and a payment line too long for its half goes on over a second line
    // instead of being cut.
    void totalsAndPaymentLinesShowWholeInANarrowPanel_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280 window") << 375;
        QTest::newRow("900 window") << 370;
        QTest::newRow("narrow sheet") << 340;
    }
    void totalsAndPaymentLinesShowWholeInANarrowPanel()
    {
        QFETCH(int, width);
        m_window->resize(width, 700);
        add(line(QStringLiteral("Торта"), 1, 1234.5));
        ds->calculateDiscount(10);
        // Ten percent off 1234.50 gives 1111.05, so the card pays exactly the discounted total.
        ds->setPayments({pay(PaymentType::Card, 1111.05)});
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        auto *total = m_panel->findChild<QLabel *>(QStringLiteral("paymentInfoTotal"));
        QVERIFY(total->text().contains(u'('));
        // The text has to fit the label's inner width, and a height below two line spacings then
        // shows that it was not wrapped.
        QVERIFY2(total->fontMetrics().horizontalAdvance(total->text()) <= total->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(total->text()).arg(total->width())));
        QVERIFY(total->height() < 2 * total->fontMetrics().lineSpacing());
        auto *payment = m_panel->findChild<QLabel *>(QStringLiteral("paymentInfoPayment"));
        QVERIFY(payment->text().endsWith(QStringLiteral("1.111,05")));
        QVERIFY(payment->wordWrap());
        // The label must be as tall as its wrapped text needs. The amount by itself has to fit the
        // width too, so it need not be broken or cut.
        QVERIFY(payment->height() >= payment->heightForWidth(payment->width()));
        QVERIFY(payment->fontMetrics().horizontalAdvance(QStringLiteral("1.111,05")) <= payment->width());
    }

    void discountNoteWhileEveryLineCarriesIt()
    {
        add(line(QStringLiteral("Хлеб"), 1, 100));
        add(line(QStringLiteral("Кафа"), 1, 200));
        ds->calculateDiscount(12.5);
        QVERIFY(labelText("paymentInfoTotal").contains(
            l10n::tr(QStringLiteral("hasDiscount"), {{QStringLiteral("p"), QStringLiteral("12,50")}})));
        // Without payments only the total shows.
        QVERIFY(!m_panel->findChild<QLabel *>(QStringLiteral("paymentInfoPaid"))->isVisible());
        // One line's discount changed: the note goes.
        Item changed = ds->currentInvoice().items.at(0);
        // One line now has 5 percent and the other still 12.5, so there is no longer one discount
        // to name for the whole bill.
        changed.discount = 5;
        QVERIFY(QCoro::waitFor(ds->replaceLine(0, changed)));
        QVERIFY(!labelText("paymentInfoTotal").contains(u'('));
    }

    void refundPaidAboveItsTotalLeavesTheBill()
    {
        add(line(QStringLiteral("Хлеб"), 1, 100));
        ds->bill()->setTransactionType(TransactionType::Refund);
        ds->setPayments({pay(PaymentType::Cash, 100)});
        auto *dialog = new PaymentDialog(ds->currentSum(), m_window.get());
        dialog->show();
        QLineEdit *cash = dialog->findChild<QLineEdit *>(QStringLiteral("payment_cash"));
        QVERIFY(cash);
        QCOMPARE(cash->text(), QStringLiteral("100,00"));
        cash->setFocus();
        // Puts the cursor at the end without selecting, so the next digit is added to the amount
        // instead of replacing it.
        cash->end(false);
        QTest::keyClick(cash, Qt::Key_1); // 100,00 typed on becomes 1.000,01
        QCOMPARE(cash->text(), QStringLiteral("1.000,01"));
        // 1.000,01 is above the refund's total of 100, so the confirm button must leave the stored
        // payment as it was.
        QTest::mouseClick(dialog->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QCOMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 100.0);
        delete dialog;
    }

    void checkButtonPaysTheWholeTotal()
    {
        add(line(QStringLiteral("Торта"), 1, 1500));
        auto *dialog = new PaymentDialog(ds->currentSum(), m_window.get());
        dialog->show();
        // The dialog may delete itself once it is confirmed. The guarded pointer is null in that
        // case, and deleting null at the end does nothing.
        QPointer<PaymentDialog> alive(dialog);
        // This one press fills in the total of 1500 and also confirms: no further click follows
        // before the payment is found on the bill.
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("paymentCheck_card")), Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("payment_card"))->text(), QStringLiteral("1.500,00"));
        QTRY_COMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().paymentType, PaymentType::Card);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 1500.0);
        delete alive.data();
    }

    void denominationsAddUpAndTheRestKeyConfirms()
    {
        m_prefs.setBool(QStringLiteral("denominationsPaymentInput"), true);
        add(line(QStringLiteral("Торта"), 1, 1750));
        auto *dialog = new PaymentDialog(ds->currentSum(), m_window.get());
        dialog->show();
        QPointer<PaymentDialog> alive(dialog);
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("denomination_1000")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("denomination_500")), Qt::LeftButton);
        // The notes add up, 1000 and 500, which leaves 250 of the 1750. The rest key shows its
        // amount with a decimal point, unlike the fields.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("payment_cash"))->text(), QStringLiteral("1.500,00"));
        auto *rest = dialog->findChild<KitButton *>(QStringLiteral("denominationRest"));
        QCOMPARE(rest->text(), QStringLiteral("250.00"));
        // Pressing notes changes the dialog alone; the bill gets its payment from the rest key,
        // which adds the 250 and confirms.
        QVERIFY(ds->currentInvoice().payment.isEmpty());
        QTest::mouseClick(rest, Qt::LeftButton);
        QTRY_COMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 1750.0);
        delete alive.data();
    }

    void aNoteReplacesTheAutomaticPaymentAndTheChangeIsOwed()
    {
        m_prefs.setBool(QStringLiteral("denominationsPaymentInput"), true);
        add(line(QStringLiteral("Кафа"), 1, 150));
        ds->setPaymentType(PaymentType::Cash); // the bill's own payment of the whole amount
        auto *dialog = new PaymentDialog(ds->currentSum(), m_window.get());
        dialog->show();
        QPointer<PaymentDialog> alive(dialog);
        auto *cash = dialog->findChild<QLineEdit *>(QStringLiteral("payment_cash"));
        QCOMPARE(cash->text(), QStringLiteral("150,00"));
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("denomination_200")), Qt::LeftButton);
        // The 150 was filled in by the bill and not counted out, so the first note replaces it:
        // the field shows 200 and not 350.
        QCOMPARE(cash->text(), QStringLiteral("200,00"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("paymentPaid"))->text(),
                 l10n::tr(QStringLiteral("payed")) + QStringLiteral(": 200.00"));
        // With more paid than is due there is nothing to add, so the key just confirms. The bill
        // stores 200 in cash, and the panel shows the 50 of change.
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("denominationRest")), Qt::LeftButton);
        // Confirmed after its pause.
        QTRY_COMPARE(ds->currentInvoice().payment.value(0).amount, 200.0);
        QCOMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(labelText("paymentInfoRest"), l10n::tr(QStringLiteral("rest")) + QStringLiteral(": 50,00"));
        delete alive.data();
    }

    void advanceSplitIsStoredAndTheFlowGoesOn()
    {
        add(line(QStringLiteral("Торта"), 1, 100, 0, {QStringLiteral("Е")}));
        add(line(QStringLiteral("Кафа"), 1, 200));
        ds->bill()->setInvoiceType(InvoiceType::Advance);
        // The bill holds 100 under Е and 200 under Ђ. An advance of 150 is half of it, so the
        // split offers 50 and 100.
        ds->setPayments({pay(PaymentType::Cash, 150)});
        int continued = 0;
        auto *dialog = new AdvancePaymentDialog([&continued] { ++continued; }, m_window.get());
        dialog->show();
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advanceField_Ђ"))->text(), QStringLiteral("100,00"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advanceField_Е"))->text(), QStringLiteral("50,00"));
        QTest::mouseClick(dialog->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        // The callback must run once, after the confirm button. It is what lets the print flow
        // carry on.
        QCOMPARE(continued, 1);
        QVERIFY(ds->bill()->advancePayments());
        QCOMPARE(ds->bill()->advancePayments()->size(), 2);
        // The stored split begins with Е, the label of the bill's first line.
        QCOMPARE(ds->bill()->advancePayments()->first().label, QStringLiteral("Е"));
        delete dialog;
    }

    void tapPressesOnlyWithoutTheLongPressRule_data()
    {
        QTest::addColumn<QString>("longPressPrint"); // empty: not stored
        QTest::addColumn<int>("tapPresses");
        QTest::newRow("switched off: a tap prints") << QStringLiteral("disabled") << 1;
        QTest::newRow("switched on: a tap warns") << QStringLiteral("enabled") << 0;
        // With nothing stored the rule counts as switched on, so a plain tap gives a warning here
        // too.
        QTest::newRow("not stored: a tap warns") << QString() << 0;
    }
    void tapPressesOnlyWithoutTheLongPressRule()
    {
        QFETCH(QString, longPressPrint);
        QFETCH(int, tapPresses);
        setPref("prefPrintEnabled", "enabled");
        if (!longPressPrint.isEmpty())
            m_prefs.setString(QStringLiteral("longPressPrint"), longPressPrint);
        rebuild();
        auto *button = part<QPushButton>("printButton");
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_actions->presses.size(), tapPresses);
        if (tapPresses == 0) {
            QCOMPARE(currentToast(), l10n::tr(QStringLiteral("longPresAlert")));
            QCOMPARE(ToastMessenger::of(m_window.get())->currentColor(), toastColor(ToastType::Warning));
        }
        // A press held long enough always prints, once, in the panel's mode.
        m_actions->presses.clear();
        // The button is pressed and not released, so the press has to be recorded while it is
        // still held. The release afterwards must not add a second one.
        QTest::mousePress(button, Qt::LeftButton);
        QTRY_COMPARE(m_actions->presses, QList<bool>{true});
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(m_actions->presses.size(), 1);
    }

    void mainButtonFollowsTheModeAndTheFlow()
    {
        // Print mode: its key and the send arrow.
        setPref("prefPrintEnabled", "enabled");
        rebuild();
        // Options left at their defaults mean a panel that is not embedded.
        QVERIFY(m_lastEmbedded == false);
        auto *button = part<QPushButton>("printButton");
        QCOMPARE(button->text(), l10n::tr(QStringLiteral("print")));
        QVERIFY(part("sendMenuButton")->isVisible());
        // Running flow: the main button waits.
        m_actions->setRunning(true);
        QVERIFY(!button->isEnabled());
        m_actions->setRunning(false);
        QVERIFY(button->isEnabled());
        // E-mail mode: its key, no arrow.
        m_prefs.remove(QStringLiteral("prefPrintEnabled"));
        // Here the mode is taken up by building a new panel. The old button is deleted with the
        // old one, so it has to be looked up again.
        rebuild();
        button = part<QPushButton>("printButton");
        QCOMPARE(button->text(), l10n::tr(QStringLiteral("email")));
        QVERIFY(!part("sendMenuButton")->isVisible());
        // Without a flow the button is there but does nothing.
        m_withActions = false;
        rebuild();
        QVERIFY(part("printButton")->isVisible());
        QVERIFY(!part("printButton")->isEnabled());
    }

    void slotAndSheetPanelsTellTheFlowWhereTheyAre()
    {
        // These panels are neither shown nor put into the window. The flag can be read right away
        // because the factory is already called while the panel is constructed.
        std::unique_ptr<QWidget> slot(new BillPanel(parts(), BillPanel::Options{true}));
        QVERIFY(m_lastEmbedded);
        std::unique_ptr<QWidget> sheet(new BillPanel(parts(), BillPanel::Options{false}));
        QVERIFY(!m_lastEmbedded);
    }

    void f10PressesTheMainButtonOnce_data()
    {
        QTest::addColumn<bool>("printMode");
        QTest::newRow("print mode") << true;
        QTest::newRow("e-mail mode") << false;
    }
    void f10PressesTheMainButtonOnce()
    {
        QFETCH(bool, printMode);
        if (printMode)
            setPref("prefPrintEnabled", "enabled");
        // The long-press rule is for the finger only.
        rebuild();
        ShellState::instance()->printKeyReleased();
        QTRY_COMPARE(m_actions->presses, QList<bool>{printMode});
        // Later notifications press nothing more.
        ds->notifyListeners();
        QApplication::processEvents();
        QCOMPARE(m_actions->presses.size(), 1);
    }

    // On a narrow window no panel is shown: the press is dropped, and the panel opened
    // later (the total button's sheet) issues nothing by itself.
    void f10WithoutAShownPanelIsDropped_data()
    {
        QTest::addColumn<bool>("panelExists");
        QTest::newRow("no panel") << false;
        QTest::newRow("a hidden panel") << true;
    }
    void f10WithoutAShownPanelIsDropped()
    {
        QFETCH(bool, panelExists);
        setPref("prefPrintEnabled", "enabled");
        if (panelExists) {
            m_panel->hide();
        } else {
            // The recorder goes with its panel. The pointer is set to null because rebuild() below
            // deletes it once more.
            delete m_panel;
            m_panel = nullptr;
        }
        // A guarded copy of the old recorder: null when the panel was deleted, otherwise it must
        // have recorded nothing.
        QPointer<RecordingActions> before = m_actions;
        ShellState::instance()->printKeyReleased();
        QApplication::processEvents();
        QVERIFY(!before || before->presses.isEmpty());
        // A new panel and a notification are the two moments at which a remembered key press could
        // still be carried out.
        rebuild();
        ds->notifyListeners();
        QApplication::processEvents();
        QVERIFY(m_actions);
        QVERIFY(m_actions->presses.isEmpty());
        // The next press is the panel's own.
        ShellState::instance()->printKeyReleased();
        QTRY_COMPARE(m_actions->presses, QList<bool>{true});
    }

    void sendMenuEmailsTheReceipt()
    {
        setPref("prefPrintEnabled", "enabled");
        rebuild();
        QTest::mouseClick(part<QPushButton>("sendMenuButton"), Qt::LeftButton);
        auto *menu = m_panel->findChild<QMenu *>(QStringLiteral("sendMenu"));
        QVERIFY(menu);
        // The menu may open only after the click has been handled, so its visibility is waited for
        // before the entry is pressed.
        QTRY_VERIFY(menu->isVisible());
        auto *entry = menu->findChild<QPushButton *>(QStringLiteral("invoiceToEmail"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), l10n::tr(QStringLiteral("invoiceToEmail")));
        QCOMPARE(entry->height(), 48);
        QTest::mouseClick(entry, Qt::LeftButton);
        // The entry must reach sendAsEmail() and not the main button's path, although the panel is
        // in print mode.
        QCOMPARE(m_actions->emails, 1);
        QVERIFY(m_actions->presses.isEmpty());
        QTRY_VERIFY(!menu->isVisible());
    }

    // The instant-payment button needs the gateway, a sale and a bill that is not for training. A
    // single payment lights the button of its own type. No payment, two payments or a type without
    // a button, such as a voucher, light the last one.
    void shortcutsFollowTheBill_data()
    {
        QTest::addColumn<InvoiceType>("type");
        QTest::addColumn<TransactionType>("transaction");
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("ips");
        QTest::addColumn<QString>("highlighted");
        const QList<Payment> none;
        QTest::newRow("cash sale") << InvoiceType::Normal << TransactionType::Sale << true
                                   << QList<Payment>{pay(PaymentType::Cash, 100)} << true << true << "shortcutCash";
        QTest::newRow("instant payment") << InvoiceType::Advance << TransactionType::Sale << true
                                         << QList<Payment>{pay(PaymentType::MobileMoney, 100)} << true << true
                                         << "shortcutIps";
        QTest::newRow("two payments") << InvoiceType::Normal << TransactionType::Sale << true
                                      << QList<Payment>{pay(PaymentType::Cash, 50), pay(PaymentType::Card, 50)}
                                      << true << true << "shortcutOthers";
        // The gateway is off in this case alone, and that is enough to hide the instant-payment
        // button.
        QTest::newRow("one voucher") << InvoiceType::Normal << TransactionType::Sale << false
                                     << QList<Payment>{pay(PaymentType::Voucher, 100)} << true << false
                                     << "shortcutOthers";
        QTest::newRow("refund: no instant") << InvoiceType::Normal << TransactionType::Refund << true
                                            << QList<Payment>{pay(PaymentType::WireTransfer, 100)} << true << false
                                            << "shortcutWireTransfer";
        QTest::newRow("training: no instant") << InvoiceType::Training << TransactionType::Sale << true << none
                                              << true << false << "shortcutOthers";
        // A proforma shows no shortcuts at all, so the test returns early and the last two columns
        // are not read.
        QTest::newRow("proforma: no row") << InvoiceType::Proforma << TransactionType::Sale << true << none
                                          << false << false << "";
    }
    void shortcutsFollowTheBill()
    {
        QFETCH(InvoiceType, type);
        QFETCH(TransactionType, transaction);
        QFETCH(bool, gateway);
        QFETCH(QList<Payment>, payments);
        QFETCH(bool, row);
        QFETCH(bool, ips);
        QFETCH(QString, highlighted);
        add(line(QStringLiteral("Торта"), 1, 100));
        ds->setDeviceSettings(settingsWith(gateway, false, Json::array({1, 2, 4, 6})));
        ds->bill()->setInvoiceType(type);
        ds->bill()->setTransactionType(transaction);
        ds->setPayments(payments);
        QCOMPARE(part("paymentShortcuts")->isVisible(), row);
        if (!row)
            return;
        QCOMPARE(part("shortcutIps")->isVisible(), ips);
        const QStringList names{QStringLiteral("shortcutCash"), QStringLiteral("shortcutCard"),
                                QStringLiteral("shortcutIps"), QStringLiteral("shortcutWireTransfer"),
                                QStringLiteral("shortcutOthers")};
        // The names of all lit buttons are collected, so two lit at the same time fail the
        // comparison as well.
        QStringList lit;
        for (const QString &name : names) {
            if (part(name.toLatin1().constData())->property("highlighted").toBool())
                lit << name;
        }
        QCOMPARE(lit, QStringList{highlighted});
        QCOMPARE(part("shortcutCash")->size(), QSize(42, 42));
        QCOMPARE(part("shortcutCash")->toolTip(), l10n::tr(QStringLiteral("cash")));
    }

    void cashShortcutPaysTheAmountDue()
    {
        add(line(QStringLiteral("Торта"), 1, 1234));
        // The bill starts with 150 paid in two parts. The shortcut must replace both with one cash
        // payment of the whole 1234, not add the missing 1084.
        ds->setPayments({pay(PaymentType::Card, 100), pay(PaymentType::Cash, 50)});
        QVERIFY(part("shortcutOthers")->property("highlighted").toBool());
        QTest::mouseClick(part<QAbstractButton>("shortcutCash"), Qt::LeftButton);
        QCOMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().paymentType, PaymentType::Cash);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 1234.0);
        QVERIFY(part("shortcutCash")->property("highlighted").toBool());
        QVERIFY(!part("shortcutOthers")->property("highlighted").toBool());
    }

    void othersOpensThePaymentDialogForTheTotal()
    {
        add(line(QStringLiteral("Торта"), 1, 1234));
        QTest::mouseClick(part<QAbstractButton>("shortcutOthers"), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<PaymentDialog *>());
        // The dialog gets the bill's total, whatever is paid already.
        QCOMPARE(m_window->findChild<PaymentDialog *>()->model().billTotal(), 1234.0);
        delete m_window->findChild<PaymentDialog *>();
    }

    void shortcutsSwitchedOffGiveTheBillTypeButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("600") << 600;
        QTest::newRow("900") << 900;
    }
    void shortcutsSwitchedOffGiveTheBillTypeButton()
    {
        QFETCH(int, width);
        setPref("prefPrintEnabled", "enabled");
        m_window->resize(width, 700);
        rebuild();
        // With the shortcuts shown the main button takes the width less 80: 520 of 600 and 820 of
        // 900.
        QCOMPARE(part("printButton")->width(), width - 80);
        QVERIFY(!part("billTypeButton")->isVisible());
        setPref("paymentTypeShortcuts", "disabled");
        // No new panel is needed here: the shortcut preference is read again when the listeners
        // are told.
        ds->notifyListeners();
        QVERIFY(!part("paymentShortcuts")->isVisible());
        QVERIFY(part("billTypeButton")->isVisible());
        // The two buttons now share the row. At 900 the main button gets 450 less 62, which is
        // 388, and the other 450 less 32, which is 418.
        QCOMPARE(part("printButton")->width(), width / 2 - 62);
        QCOMPARE(part("billTypeButton")->width(), width / 2 - 32);
        QCOMPARE(part("billTypeButton")->height(), 42);
        QCOMPARE(part<QPushButton>("billTypeButton")->text(), l10n::tr(QStringLiteral("billType")));
    }

    void billTypeButtonOpensNothingForAProforma()
    {
        setPref("paymentTypeShortcuts", "disabled");
        add(line(QStringLiteral("Торта"), 1, 500));
        ds->selectInvoiceType(InvoiceType::Proforma);
        QTest::mouseClick(part<QPushButton>("billTypeButton"), Qt::LeftButton);
        // Runs what the click may have queued, so that a dialog opened late would be found by the
        // check below.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        QVERIFY(!m_window->findChild<PaymentDialog *>());
        // The same button on the same panel opens the dialog again as soon as the bill is an
        // ordinary one, so it follows the bill and not the moment the panel was built.
        ds->selectInvoiceType(InvoiceType::Normal);
        QTest::mouseClick(part<QPushButton>("billTypeButton"), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<PaymentDialog *>());
        delete m_window->findChild<PaymentDialog *>();
    }

    void eInvoiceModeLeavesOnlyTheEInvoiceButton()
    {
        add(line(QStringLiteral("Торта"), 1, 500));
        QVERIFY(part("printButton")->isVisible());
        ds->selectEInvoiceMode();
        QVERIFY(part("eInvoiceButton")->isVisible());
        // The button has the panel's width but for 40 pixels, 860 in this window.
        QCOMPARE(part("eInvoiceButton")->width(), m_panel->width() - 40);
        for (const char *gone : {"printButton", "sendMenuButton", "billTypeButton", "paymentShortcuts"})
            QVERIFY2(!part(gone)->isVisible(), gone);
        QVERIFY(!m_panel->paymentInfo()->isVisible());
        // The button opens the e-invoice form.
        QTest::mouseClick(part<QPushButton>("eInvoiceButton"), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget *>(QStringLiteral("eInvoiceDialog")));
        delete m_window->findChild<QWidget *>(QStringLiteral("eInvoiceDialog"));
        // A fiscal type brings the payment controls back.
        ds->selectInvoiceType(InvoiceType::Normal);
        QVERIFY(!part("eInvoiceButton")->isVisible());
        QVERIFY(part("printButton")->isVisible());
        QVERIFY(m_panel->paymentInfo()->isVisible());
    }

    // The switch needs e-invoicing set up and, besides that, either no allowed payment type or no
    // right to issue a bill. In the last case both of these are missing too, but without
    // e-invoicing the bill stays as it is.
    void newPanelSwitchesToEInvoiceWhenNoReceiptCanBeIssued_data()
    {
        QTest::addColumn<bool>("efaktura");
        QTest::addColumn<bool>("withList");
        QTest::addColumn<bool>("invoiceRight");
        QTest::addColumn<bool>("eInvoice");
        QTest::newRow("receipts possible") << true << true << true << false;
        QTest::newRow("no payment types") << true << false << true << true;
        QTest::newRow("no invoice right") << true << true << false << true;
        QTest::newRow("no e-invoicing") << false << false << false << false;
    }
    void newPanelSwitchesToEInvoiceWhenNoReceiptCanBeIssued()
    {
        QFETCH(bool, efaktura);
        QFETCH(bool, withList);
        QFETCH(bool, invoiceRight);
        Cashier c = cashier(true);
        c.accessRights->operator[]("invoice")["invoiceCreate"] = invoiceRight;
        ds->signIn(c);
        // "No payment types" is passed as an empty list; the key is still present in the settings.
        ds->setDeviceSettings(settingsWith(false, efaktura, withList ? Json::array({1, 2}) : Json::array()));
        rebuild();
        // The mode is checked on the bill itself: building the panel changes the state and not
        // just which button is shown.
        QTEST(ds->bill()->eInvoiceMode(), "eInvoice");
        QTEST(part("eInvoiceButton")->isVisible(), "eInvoice");
    }

    void temporaryCashierLogoutDropsThem()
    {
        QVERIFY(!part("temporaryCashierLogout")->isVisible());
        Cashier temporary = cashier(true);
        // A name long enough to outgrow the row, for the width check below. The button must stay
        // at least 80 pixels narrower than the panel while text() still returns the full name.
        temporary.name = QStringLiteral("Привремени касир са веома дугачким именом и презименом");
        ds->setTemporaryCashier(temporary);
        auto *button = part<QPushButton>("temporaryCashierLogout");
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), *temporary.name);
        QCOMPARE(button->toolTip(), l10n::tr(QStringLiteral("temporaryCashierLogout")));
        QVERIFY(button->width() <= m_panel->width() - 80);
        QTest::mouseClick(button, Qt::LeftButton);
        // One press drops the temporary cashier from the state, and the button hides itself
        // without a notification from the test.
        QVERIFY(!ds->temporaryCashier());
        QVERIFY(!button->isVisible());
    }

    void discountColumnFollowsThePermission()
    {
        auto *header = m_panel->findChild<QLabel *>(QStringLiteral("billHeaderDiscount"));
        // The line has a discount of 10 percent, so from here on just the preference and the right
        // decide whether the column shows.
        add(line(QStringLiteral("Кафа"), 1, 100, 10));
        // Switch off and no buyer's discount: no column even for a discounted line.
        QVERIFY(!header->isVisible());
        setPref("discountOnItemAllowed", "enabled");
        ds->notifyListeners();
        QVERIFY(header->isVisible());
        // A cashier without the discount right loses it.
        Cashier c = cashier(true);
        // The preference is still on, so this shows that both are needed: the switch and the
        // cashier's own right.
        c.accessRights->operator[]("invoice")["discount"] = false;
        ds->signIn(c);
        ds->notifyListeners();
        QVERIFY(!header->isVisible());
    }

    void linesScrollToTheEndUnlessReversed_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::newRow("newest last") << false;
        QTest::newRow("newest first") << true;
    }
    void linesScrollToTheEndUnlessReversed()
    {
        QFETCH(bool, reverse);
        m_window->resize(900, 500);
        ds->setReverseReceiptItems(reverse);
        // Twenty-five lines in a window 500 high are more than the table can show, which gives the
        // scroll bar a range to move in.
        for (int i = 0; i < 25; ++i)
            add(line(QStringLiteral("Артикал %1").arg(i), 1, 10 + i));
        QScrollBar *bar = m_panel->table()->view()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        auto *scroll = m_panel->findChild<QVariantAnimation *>(QStringLiteral("billScrollToEnd"));
        if (!reverse) {
            // The scrolling is animated, so both the final position and the end of the animation
            // are waited for.
            QTRY_COMPARE(bar->value(), bar->maximum());
            QTRY_COMPARE(scroll->state(), QAbstractAnimation::Stopped);
            return;
        }
        // What the panel's first build started has run out; from then on nothing moves.
        QTRY_COMPARE(scroll->state(), QAbstractAnimation::Stopped);
        // With the newest line on top the cashier's place in the list has to stay. The bar is put
        // at the top, and a notification must neither start the animation nor move it.
        bar->setValue(0);
        ds->notifyListeners();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        QCOMPARE(scroll->state(), QAbstractAnimation::Stopped);
        QCOMPARE(bar->value(), 0);
    }

    // Pictures for a look, when ESIR_SHOTS names a folder.
    void panelPictures()
    {
        const QString folder = qEnvironmentVariable("ESIR_SHOTS");
        if (folder.isEmpty())
            QSKIP("ESIR_SHOTS not set");
        Item a = line(QStringLiteral("Хлеб бели /ком"), 2, 65);
        a.promotion = ItemPromotion{QStringLiteral("p1"), QStringLiteral("Јутарња промоција"), {}, 0};
        add(a);
        add(line(QStringLiteral("Капућино велики са додатним млеком и циметом /ком"), 1, 240, 10));
        add(line(QStringLiteral("Кроасан /ком"), 3, 110, 0, {QStringLiteral("Е")}));
        ds->setPayments({pay(PaymentType::Cash, 500), pay(PaymentType::Card, 200)});
        for (int width : {700, 900, 1300}) {
            m_window->resize(width, 600);
            // The layout of the new width has to be finished before the picture is taken.
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            QVERIFY(m_window->grab().save(QDir(folder).filePath(QStringLiteral("bill_panel_%1.png").arg(width))));
        }
        m_window->resize(900, 600);
        QApplication::processEvents();
        clickRow(1, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>()->isVisible());
        QVERIFY(ModalLayer::grabWindow(m_window.get()).save(QDir(folder).filePath(QStringLiteral("bill_editor.png"))));
        m_window->findChild<ItemQuantity *>()->reject();
        m_prefs.setBool(QStringLiteral("denominationsPaymentInput"), true);
        // This dialog has no parent and is not shown. grab() can render it all the same, but
        // nothing lays it out in a window, so its size is set by hand.
        auto *payment = new PaymentDialog(ds->currentSum());
        payment->resize(600, 560);
        QVERIFY(payment->grab().save(QDir(folder).filePath(QStringLiteral("bill_payment.png"))));
        delete payment;
    }
};

// Takes the place of QTEST_MAIN because the environment and the theme have to be in force before a
// test builds its first widget. The environment is loaded before configuredTheme() is asked. The
// result of qExec() becomes the exit code, so a failed test makes the program return a value other
// than zero.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    EnvConfig::loadFromResources();
    theme::apply(app, configuredTheme());
    TstBillPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_bill_panel.moc"
