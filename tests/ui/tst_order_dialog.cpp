// The work-order dialog against the stand-in: where the rows start, the select-all row,
// what the middleware received for a press of print, and what a refusal leaves behind.
#include "core/pos_mw_test_support.h"
#include "core/localization/localization.h"
#include "core/models/auth/cashier.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"
#include "support/dialog_test_case.h"
#include "support/scripted_ui_bridge.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/order_dialog.h"
#include "ui/screens/bill_header/details_menu.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using pos_mw_testing::StandinSession;

namespace {

const QString kKitchen = QStringLiteral("KITCHEN");
const QString kBar = QStringLiteral("BAR");

// Builds a bill line priced at 100 a piece, so quantity 2 totals 200. A printer of nullopt stands
// for an article with no work-order printer; such a line starts unticked.
Item line(const QString &name, double quantity, std::optional<QString> printer)
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = 100;
    item.totalAmount = quantity * 100;
    item.labels = {QStringLiteral("Ђ")};
    item.workOrderPrinter = std::move(printer);
    return item;
}

// Presses the middle of a widget. A missing or disabled one fails here, where a bare mouseClick()
// on a disabled button would just do nothing.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

// What a row shows: "ticked printer", the printer "" when no choice is marked.
QString shown(const QWidget *row)
{
    const auto *tick = row->findChild<QCheckBox *>(QStringLiteral("orderItemTick"));
    const auto *kitchen = row->findChild<QRadioButton *>(QStringLiteral("orderItemKitchen"));
    const auto *bar = row->findChild<QRadioButton *>(QStringLiteral("orderItemBar"));
    // Two buttons marked at once come out as "both", so a choice that is not exclusive shows up in
    // the comparison.
    const QString printer = kitchen->isChecked() ? (bar->isChecked() ? QStringLiteral("both")
                                                                     : QStringLiteral("kitchen"))
                          : bar->isChecked() ? QStringLiteral("bar")
                                             : QString();
    return QStringLiteral("%1 %2").arg(tick->isChecked() ? "on" : "off", printer).trimmed();
}

} // namespace

class TstOrderDialog : public DialogTestCase
{
    Q_OBJECT

    void setBill(QList<Item> lines)
    {
        // Replaces the whole bill, so lines do not add up over several calls.
        Invoice bill = Invoice::newBill();
        bill.cashier = QStringLiteral("Марко");
        bill.items = std::move(lines);
        ds->bill()->replace(bill);
    }

    // Null when no dialog came up, so callers check the result before they use it.
    OrderDialog *open()
    {
        openOrderDialog(m_window.get(), ds);
        auto *dialog = m_window->findChild<OrderDialog *>(QStringLiteral("orderDialog"));
        if (dialog)
            QTest::qWaitForWindowExposed(m_window.get());
        return dialog;
    }

    // A closing dialog counts as open for as long as it is among the window's children. Checks
    // that it has closed therefore wait with QTRY_VERIFY.
    bool isOpen() const { return m_window->findChild<OrderDialog *>(QStringLiteral("orderDialog")); }

    // Null for an index past the last row; rows() ends on that, and slots use it to show that a
    // row is absent.
    QWidget *row(OrderDialog *dialog, int index) const
    {
        return dialog->findChild<QWidget *>(QStringLiteral("orderLine%1").arg(index));
    }

    QStringList rows(OrderDialog *dialog) const
    {
        QStringList out;
        // Relies on the rows being numbered from 0 without a gap: the loop stops at the first
        // number not found.
        for (int i = 0; QWidget *r = row(dialog, i); ++i)
            out.append(shown(r));
        return out;
    }

    QList<StandinRequest> orderRequests() const
    {
        QList<StandinRequest> out;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path == u"orders" && r.method == "POST")
                out.append(r);
        return out;
    }

    // Presses print and waits for the press to end; whether it was sent.
    bool print(OrderDialog *dialog)
    {
        QSignalSpy finished(dialog, &OrderDialog::printFinished);
        click(dialog->findChild<KitButton *>(QStringLiteral("orderPrint")));
        // Running out of time gives false as well, so a false result means either a send that
        // failed or a press that did not end within 5 seconds.
        if (!finished.wait(5000))
            return false;
        return finished.at(0).at(0).toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps files under the standard paths in Qt's test locations, away from the user's own
        // settings.
        QStandardPaths::setTestModeEnabled(true);
        Localization::instance()->setLocale(QStringLiteral("en-US"));
    }

    void init() { setUpDialogs(); }
    void cleanup() { tearDownDialogs(); }

    void billActionsMenuOpensItWithTheRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with the right") << true;
        QTest::newRow("without it") << false;
    }
    void billActionsMenuOpensItWithTheRight()
    {
        QFETCH(bool, right);
        Cashier cashier;
        cashier.name = QStringLiteral("Марко");
        // Only invoice.order differs between the two rows; the other rights keep their defaults,
        // so nothing else can decide the outcome.
        Json rights = Cashier::getDefaultAccessRights();
        rights["invoice"]["order"] = right;
        cashier.accessRights = rights;
        ds->signIn(cashier);
        setBill({line(QStringLiteral("Бурек"), 1, kKitchen)});
        auto *menu = new DetailsMenu(ds, m_window.get());
        QCOMPARE(menu->shownEntries().contains(QStringLiteral("order")), right);
        // Hiding the entry is not enough: choosing it without the right has to be turned down too,
        // and no dialog may appear.
        QCOMPARE(menu->choose(QStringLiteral("order")), right);
        QCOMPARE(isOpen(), right);
    }

    void rowsStartFromTheArticlesPrintersAndDefaultOrder()
    {
        // The third line has no printer of its own, so it falls back on this preference; the first
        // two keep their article's printer.
        m_prefs->setString(QStringLiteral("defaultOrder"), QStringLiteral("bar"));
        setBill({line(QStringLiteral("Бурек"), 2, kKitchen), line(QStringLiteral("Пиво"), 1, kBar),
                 line(QStringLiteral("Хлеб"), 1, std::nullopt)});
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        QCOMPARE(rows(dialog), (QStringList{"on kitchen", "on bar", "off"}));
        QCOMPARE(row(dialog, 0)->findChild<QLabel *>(QStringLiteral("orderItemTitle"))->text(),
                 QStringLiteral("Бурек 2.0"));
        // A line unticked and mixed printers: the select-all row shows neither.
        QWidget *all = dialog->findChild<QWidget *>(QStringLiteral("orderSelectAll"));
        QCOMPARE(shown(all), QStringLiteral("off"));

        // A tap on the row ticks it, with the default printer it kept.
        click(row(dialog, 2));
        QCOMPARE(rows(dialog), (QStringList{"on kitchen", "on bar", "on bar"}));
        // All three lines are ticked now, which ticks this row, but kitchen, bar and bar do not
        // agree, so no printer is marked.
        QCOMPARE(shown(all), QStringLiteral("on"));
    }

    void selectAllRowDrivesEveryLine()
    {
        setBill({line(QStringLiteral("Бурек"), 1, kKitchen), line(QStringLiteral("Хлеб"), 1, std::nullopt)});
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        QWidget *all = dialog->findChild<QWidget *>(QStringLiteral("orderSelectAll"));
        // Unticked, the select-all row shows no printer either.
        QCOMPARE(shown(all), QStringLiteral("off"));
        // Bar on the select-all row moves the unticked line too; it shows once ticked.
        click(all->findChild<QRadioButton *>(QStringLiteral("orderItemBar")));
        QCOMPARE(rows(dialog), (QStringList{"on bar", "off"}));
        click(all->findChild<QCheckBox *>(QStringLiteral("orderItemTick")));
        QCOMPARE(rows(dialog), (QStringList{"on bar", "on bar"}));
        QCOMPARE(shown(all), QStringLiteral("on bar"));
        // Unticking one line unticks the select-all box.
        click(row(dialog, 0)->findChild<QCheckBox *>(QStringLiteral("orderItemTick")));
        QCOMPARE(rows(dialog), (QStringList{"off", "on bar"}));
        QCOMPARE(shown(all), QStringLiteral("off"));
        // Ticked again, it still goes to the bar.
        click(row(dialog, 0));
        QCOMPARE(rows(dialog), (QStringList{"on bar", "on bar"}));
        QCOMPARE(shown(all), QStringLiteral("on bar"));
    }

    void printSendsTheKitchenAndBarListsOnceAndCloses()
    {
        Position table;
        table.id = 7;
        table.name = QStringLiteral("Сто 7");
        // Two lines of the same article for one printer are sent as one: 2 + 1 gives the quantity
        // 3 checked below. The last line has no printer and no tick, and must be in neither list.
        setBill({line(QStringLiteral("Бурек"), 2, kKitchen), line(QStringLiteral("Пиво"), 3, kBar),
                 line(QStringLiteral("Бурек"), 1, kKitchen), line(QStringLiteral("Хлеб"), 1, std::nullopt)});
        ds->setCurrentPosition(table);
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        auto *printButton = dialog->findChild<KitButton *>(QStringLiteral("orderPrint"));
        // print() is not used here, as it returns only after the press has ended, and the second
        // press must fall before that.
        QSignalSpy finished(dialog, &OrderDialog::printFinished);
        click(printButton);
        // A second press while the first waits sends nothing more.
        QVERIFY(!printButton->isEnabled());
        // click() would fail on the disabled button, hence the bare call.
        QTest::mouseClick(printButton, Qt::LeftButton);
        QVERIFY(finished.wait(5000));
        QTRY_VERIFY(!isOpen());
        const QList<StandinRequest> sent = orderRequests();
        QCOMPARE(sent.size(), 1);
        const Json body = Json::parse(sent[0].body.toStdString());
        // The fallback values in these comparisons differ from the expected ones, so a missing key
        // fails too.
        QCOMPARE(body.value("print", false), true);
        QCOMPARE(body.value("cashier", ""), std::string("Марко"));
        QCOMPARE(body.value("position", ""), std::string("Сто 7"));
        // Holds for a key that is absent as well as for one sent as null.
        QVERIFY(body.value("receiptImageFormat", Json()).is_null());
        QCOMPARE(body.at("articlesForKitchen").size(), std::size_t(1));
        QCOMPARE(body.at("articlesForKitchen")[0].value("name", ""), std::string("Бурек"));
        QCOMPARE(body.at("articlesForKitchen")[0].value("quantity", 0.0), 3.0);
        QCOMPARE(body.at("articlesForBar").size(), std::size_t(1));
        QCOMPARE(body.at("articlesForBar")[0].value("name", ""), std::string("Пиво"));
        QCOMPARE(body.at("articlesForBar")[0].value("quantity", 0.0), 3.0);
        QVERIFY(m_ui->texts(ScriptedUiBridge::Kind::Toast).isEmpty());
    }

    void withNoLineTickedTheRequestCarriesNoList()
    {
        setBill({line(QStringLiteral("Хлеб"), 1, std::nullopt)});
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        QCOMPARE(rows(dialog), (QStringList{"off"}));
        // The result is left aside: the slot looks only at the request, which goes out even with
        // nothing to print.
        print(dialog);
        const QList<StandinRequest> sent = orderRequests();
        QCOMPARE(sent.size(), 1);
        const Json body = Json::parse(sent[0].body.toStdString());
        // The keys must be missing altogether; an empty list would fail.
        QVERIFY(!body.contains("articlesForKitchen"));
        QVERIFY(!body.contains("articlesForBar"));
    }

    void refusedOrLostSendKeepsTheDialogWithAnError_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("refused") << false;
        QTest::newRow("unreachable") << true;
    }
    void refusedOrLostSendKeepsTheDialogWithAnError()
    {
        QFETCH(bool, unreachable);
        // The record of the last order matters in this mode: a failed send that left one would
        // keep these lines out of the next try.
        m_prefs->setString(QStringLiteral("orderPrintMode"), QStringLiteral("changesOnly"));
        setBill({line(QStringLiteral("Бурек"), 2, kKitchen)});
        if (unreachable)
            m_session->pointAtNothing();
        else
            m_session->fault(QStringLiteral("orders"), "POST", 500);
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        QVERIFY(!print(dialog));
        QVERIFY(isOpen());
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast), QStringList{l10n::tr("error")});
        QVERIFY(!ds->getLastPrintedOrder(std::nullopt)); // nothing recorded as sent
        // The button is back for another try.
        QVERIFY(dialog->findChild<KitButton *>(QStringLiteral("orderPrint"))->isEnabled());
    }

    void changesOnlyOffersWhatGrewSinceTheLastOrder()
    {
        m_prefs->setString(QStringLiteral("orderPrintMode"), QStringLiteral("changesOnly"));
        setBill({line(QStringLiteral("Бурек"), 2, kKitchen), line(QStringLiteral("Хлеб"), 1, std::nullopt)});
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        QVERIFY(print(dialog));
        QTRY_VERIFY(!isOpen());
        // The whole bill is recorded, the unticked line too.
        const auto recorded = ds->getLastPrintedOrder(std::nullopt);
        QVERIFY(recorded);
        QCOMPARE(recorded->size(), 2);
        QCOMPARE(recorded->values(), (QList<double>{2.0, 1.0}));

        // Nothing grew: no rows, the select-all row ticked with the default printer.
        dialog = open();
        QVERIFY(dialog);
        QVERIFY(!row(dialog, 0));
        QCOMPARE(shown(dialog->findChild<QWidget *>(QStringLiteral("orderSelectAll"))),
                 QStringLiteral("on kitchen"));
        // Closing without a press of print leaves the record as it was, which the next step builds
        // on.
        click(dialog->findChild<KitButton *>(QStringLiteral("orderClose")));
        QTRY_VERIFY(!isOpen());

        // The article now stands at 2 + 1 = 3 against 2 recorded, so one row with 1.0 is offered.
        // The bread line is still 1 against 1 and gives none.
        ds->bill()->appendLine(line(QStringLiteral("Бурек"), 1, kKitchen));
        dialog = open();
        QVERIFY(dialog);
        QCOMPARE(row(dialog, 0)->findChild<QLabel *>(QStringLiteral("orderItemTitle"))->text(),
                 QStringLiteral("Бурек 1.0"));
        QVERIFY(!row(dialog, 1));
    }

    void cloudUsbPrintFailureKeepsTheDialogAfterTheOrderWasSent()
    {
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), pos_mw_testing::kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()},
                                {QStringLiteral("CLOUD"), QStringLiteral("true")}});
        ds->setDeviceSettings(Json{{"printerName", "USB"}, {"printerType", "EscPos"}});
        m_prefs->setString(QStringLiteral("orderPrintMode"), QStringLiteral("changesOnly"));
        setBill({line(QStringLiteral("Бурек"), 2, kKitchen)});
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        // True although the printing fails: the signal reports the sending of the order, and the
        // paper is a separate matter that the toast speaks of.
        QVERIFY(print(dialog));
        QVERIFY(isOpen());
        // Not the "error" toast of a failed send: the two texts tell the cashier which half went
        // wrong.
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast), QStringList{l10n::tr("printError")});
        const Json body = Json::parse(orderRequests().at(0).body.toStdString());
        // The middleware is told not to print by itself; the fallback true makes a missing key
        // fail.
        QCOMPARE(body.value("print", true), false);
        QCOMPARE(body.value("receiptImageFormat", ""), std::string("EscPos"));
        // The middleware has the order: it counts as sent.
        QVERIFY(ds->getLastPrintedOrder(std::nullopt));
    }

    void cloudPdfGoesToThePrintDialogAfterTheDialogClosed()
    {
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), pos_mw_testing::kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()},
                                {QStringLiteral("CLOUD"), QStringLiteral("true")}});
        ds->setDeviceSettings(Json{{"printerName", "PDF"}});
        setBill({line(QStringLiteral("Пиво"), 1, kBar)});
        OrderDialog *dialog = open();
        QVERIFY(dialog);
        QVERIFY(print(dialog));
        QTRY_VERIFY(!isOpen());
        // The print dialog is looked for by name among the top-level widgets. QTRY_VERIFY repeats
        // its whole expression, and the assignment inside it keeps the pointer from the try that
        // succeeded.
        QPrintDialog *printDialog = nullptr;
        QTRY_VERIFY((printDialog = qobject_cast<QPrintDialog *>(
                         [] {
                             for (QWidget *w : QApplication::topLevelWidgets())
                                 if (w->objectName() == u"pdfPrintDialog" && w->isVisible())
                                     return w;
                             // The cast gives both returns the type QWidget *, which a lambda
                             // without a stated return type requires.
                             return static_cast<QWidget *>(nullptr);
                         }())));
        const Json body = Json::parse(orderRequests().at(0).body.toStdString());
        QCOMPARE(body.value("receiptImageFormat", ""), std::string("Pdf"));
        // Closing the print dialog is the cashier's choice, not a failure.
        const QPointer<QPrintDialog> shownDialog(printDialog);
        printDialog->reject();
        // A QPointer turns null when its object is deleted, so the wait never touches a dialog
        // that is already gone.
        QTRY_VERIFY(!shownDialog); // the print helper lets it go
        QVERIFY(m_ui->texts(ScriptedUiBridge::Kind::Toast).isEmpty());
    }
};

QTEST_MAIN(TstOrderDialog)
#include "tst_order_dialog.moc"
