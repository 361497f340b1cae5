// The buyer screens against the stand-in, driven as a cashier drives them: the form stores
// an edit under the right buyer only, offers delete only for a stored buyer and keeps open
// when the delete is refused, stores one buyer however often confirm is pressed; the list's
// debounced, latest-only searches, its count and scans; the registry search; the
// synchronisation's outcomes; and the picker in each of the four places that open it.
#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/models/auth/cashier.h"
#include "support/dialog_test_case.h"
#include "support/timer_fired.h"
#include "support/widget_parts.h"
#include "ui/dialogs/details_dialog.h"
#include "ui/dialogs/e_invoice_dialog.h"
#include "ui/dialogs/email_dialog.h"
#include "ui/dialogs/my_modal.h"
#include "ui/models/client_list_model.h"
#include "ui/screens/bill_header/details_menu.h"
#include "ui/screens/clients/buyer_row_delegate.h"
#include "ui/screens/clients/catalogue_sync_dialog.h"
#include "ui/screens/clients/client_form.h"
#include "ui/screens/clients/clients_list.h"
#include "ui/screens/clients/clients_screens.h"
#include "ui/screens/clients/companies_search.h"
#include "ui/screens/screen_factories.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using pos_mw_testing::valueOf;

namespace {

// A buyer of the fixture, stored under the number 10:109988767. The delete, scan and picker tests
// all depend on that pair.
const QString kTvrdjava = QStringLiteral("Ресторан Тврђава ДОО");

// The check for null leaves only this helper: the test is marked as failed, but its caller goes on
// with the next statement. A disabled widget can be passed and simply doesn't react.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

QString tk(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// Only fills in a buyer and stores nothing. The uuid is set even when an empty string is passed,
// so a test that needs a buyer without one has to reset it afterwards.
Client storedClient(const QString &uuid, const QString &name, const QString &number)
{
    Client c;
    c.uuid = uuid;
    c.clientName = name;
    c.clientNumber = number;
    c.email = QStringLiteral("kupac@primer.rs");
    return c;
}

// The row of the list that shows this name.
QModelIndex rowOf(QListView *view, const QString &name)
{
    // Compares the display text and takes the first match. Without a match the index is invalid,
    // which callers must check before using it.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

void tapRow(QListView *view, const QModelIndex &index, bool onAdd = false)
{
    QVERIFY(index.isValid());
    // A row scrolled out of sight has a rectangle outside the viewport, and a click there would
    // miss it. So the scrolling comes before the rectangle is read.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // The add button is placed within the row's rectangle shrunk by 4 at the sides and 2 at top
    // and bottom. If the delegate's margins change, these numbers have to follow.
    const QPoint at = onAdd ? BuyerRowDelegate::addButtonRect(rect.adjusted(4, 2, -4, -2)).center() : rect.center();
    // Sent to the viewport because item views take their mouse events there, and visualRect uses
    // its coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// A cashier with the default rights, signed in by the picker test before it opens the bill's menu
// and dialogs.
Cashier cashier()
{
    Cashier c;
    c.name = QStringLiteral("Ана");
    c.accessRights = Cashier::getDefaultAccessRights();
    return c;
}

} // namespace

class TstClients : public DialogTestCase
{
    Q_OBJECT

    QList<StandinRequest> requests(const QString &path) const
    {
        // The path must match as a whole, so "clients" doesn't take in "clients/a-1". The method
        // is not looked at, so different kinds of request to one path are counted together.
        QList<StandinRequest> out;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path == path)
                out.append(r);
        return out;
    }

    // Returns a copy, so a size taken before an action is not affected by it.
    Json storedClients() const { return m_session->standin.state().clients; }

    // Gives a pointer into the stored list, or null when the uuid is unknown. It should be fetched
    // anew after each change instead of being kept.
    const Json *storedByUuid(const QString &uuid) const
    {
        for (const Json &c : m_session->standin.state().clients)
            if (c.value("uuid", std::string()) == uuid.toStdString())
                return &c;
        return nullptr;
    }

    // Opens the form as a modal sheet and returns while it is still open. A successful save or
    // delete can close the sheet and take the form with it, so tests that look at the form
    // afterwards hold it in a QPointer.
    ClientForm *openForm(ClientForm::Options options)
    {
        auto *form = new ClientForm(ds, std::move(options));
        MyModalOptions modal;
        modal.asModalOnLarge = true;
        // The task belongs to the open sheet, so waiting for it here would hold up the test that
        // has to operate the form.
        async::startDetached(myModal(m_window.get(), form), QStringLiteral("form"));
        return form;
    }

    // The buyer list of the topmost sheet, once it shows its first answer.
    ClientsList *shownList()
    {
        ModalLayer *top = ModalLayer::topmost(m_window.get());
        ClientsList *list = top ? top->findChild<ClientsList *>() : nullptr;
        // Waits only when the list is still empty. If the first answer is already in, its signal
        // has passed and waiting for another would just use up the five seconds.
        if (list && list->model()->rowCount() == 0) {
            QSignalSpy answered(list, &ClientsList::answered);
            answered.wait(5000);
        }
        return list;
    }

    QString toastText() const
    {
        // Without a toast this gives an empty string, so a test can poll the text before the label
        // exists.
        const auto *label = m_window->findChild<QLabel *>(QStringLiteral("toastText"));
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    // Sends Qt's standard paths to test locations, so that the tests leave the user's own settings
    // and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { setUpDialogs(); }
    void cleanup() { tearDownDialogs(); }

    // Two buyers whose numbers a pattern search cannot tell apart ("_" is any character).
    void savingNeverWritesAnotherBuyer_data()
    {
        // Read as a pattern, 12_4 fits both 12_4 and 1234, and 1_34 fits 1234 too. A save that
        // trusted such a search could therefore write over buyer b-2.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("number");
        QTest::newRow("the stored buyer 12_4 edited") << true << "12_4";
        QTest::newRow("a company's buyer 1_34, only like 1234") << false << "1_34";
    }
    void savingNeverWritesAnotherBuyer()
    {
        QFETCH(bool, stored);
        QFETCH(QString, number);
        QVERIFY(valueOf(PosMwUtils::addClient(storedClient(QStringLiteral("a-1"), QStringLiteral("Први"), QStringLiteral("12_4")), false)));
        QVERIFY(valueOf(PosMwUtils::addClient(storedClient(QStringLiteral("b-2"), QStringLiteral("Други"), QStringLiteral("1234")), false)));
        // Counted after the two buyers are in, so the difference later comes from the form alone.
        const qsizetype before = storedClients().size();

        ClientForm::Options options;
        options.client = stored ? storedClient(QStringLiteral("a-1"), QStringLiteral("Први"), number)
                                : storedClient(QString(), QStringLiteral("Први"), number);
        // The helper has set an empty uuid. It is removed altogether so that the form gets a buyer
        // with no uuid at all.
        if (!stored)
            options.client->uuid.reset();
        ClientForm *form = openForm(std::move(options));
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("clientName"));
        name->setText(QStringLiteral("Измењен"));
        QSignalSpy saved(form, &ClientForm::saveFinished);
        click(form->findChild<KitButton *>(QStringLiteral("clientConfirm")));
        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.first().first().toBool(), true);

        // The check common to both rows: whichever buyer is saved, b-2 keeps its name.
        QCOMPARE(QString::fromStdString(storedByUuid(QStringLiteral("b-2"))->at("clientName").get<std::string>()),
                 QStringLiteral("Други"));
        if (stored) {
            QCOMPARE(storedClients().size(), before);
            // The edit goes to the address of the buyer's own uuid, exactly once, and the number
            // of buyers stays the same.
            QCOMPARE(requests(QStringLiteral("clients/a-1")).size(), 1);
            QCOMPARE(QString::fromStdString(storedByUuid(QStringLiteral("a-1"))->at("clientName").get<std::string>()),
                     QStringLiteral("Измењен"));
        } else {
            QCOMPARE(storedClients().size(), before + 1);
            // Two of the three requests stored the buyers at the start, and the third is the
            // form's own.
            QCOMPARE(requests(QStringLiteral("clients")).size(), 3);
        }
    }

    void deleteIsOfferedOnlyForAStoredBuyer_data()
    {
        QTest::addColumn<int>("kind"); // 0 none, 1 without uuid, 2 stored, 3 new with a uuid
        QTest::addColumn<QString>("button");
        QTest::newRow("new buyer") << 0 << "clientCancel";
        QTest::newRow("a company's buyer, no uuid") << 1 << "clientCancel";
        QTest::newRow("stored buyer") << 2 << "clientDelete";
        QTest::newRow("a company taken over as new, fresh uuid") << 3 << "clientCancel";
    }
    // A new buyer leaves the options without a client. The other kinds differ in whether a uuid is
    // present and whether the buyer is marked as new, and only kind 2 is really stored.
    void deleteIsOfferedOnlyForAStoredBuyer()
    {
        QFETCH(int, kind);
        QFETCH(QString, button);
        ClientForm::Options options;
        if (kind == 1) {
            CompanySearch company;
            company.name = QStringLiteral("Агенција Плус ДОО");
            company.taxId = QStringLiteral("104321989");
            options.client = company.client();
        } else if (kind == 3) {
            CompanySearch company;
            company.name = QStringLiteral("Агенција Плус ДОО");
            company.taxId = QStringLiteral("104321989");
            options.client = Client::fromCompany(company);
            // A company taken over through fromCompany already has a uuid, so the uuid alone can't
            // show that the buyer is stored. This flag is what keeps delete away.
            options.isNewClient = true;
        } else if (kind == 2) {
            options.client = storedClient(QStringLiteral("ab4b7569-e3a6-54c6-86d6-6b8cdca8dce6"), QStringLiteral("Агенција Плус ДОО"), QStringLiteral("10:104321989"));
        }
        ClientForm form(ds, std::move(options));
        // The form has one second button that serves as either cancel or delete. Its object name
        // and its text both have to change with the role.
        auto *second = form.findChild<ActionButtons *>()->cancelButton();
        QCOMPARE(second->objectName(), button);
        QCOMPARE(second->text(), button == u"clientDelete" ? tk("delete") : tk("cancel"));
    }

    void refusedDeleteKeepsTheFormAndSaysSo()
    {
        const QString uuid = QStringLiteral("d57d126f-b31f-5961-9700-afeac0fff835");
        ClientForm::Options options;
        options.client = storedClient(uuid, kTvrdjava, QStringLiteral("10:109988767"));
        // The second delete may destroy the form, and the QPointer then turns null instead of
        // dangling.
        QPointer<ClientForm> form = openForm(std::move(options));
        QSignalSpy finished(form.data(), &ClientForm::deleteFinished);
        // Used twice, first for the refused and then for the accepted delete. The question opens
        // as a layer of its own above the form, so it is found as the topmost one. Its name is
        // checked first to make sure the click confirms the right question.
        const auto confirmDelete = [&] {
            click(form->findChild<KitButton *>(QStringLiteral("clientDelete")));
            ModalLayer *question = ModalLayer::topmost(m_window.get());
            QVERIFY(question && question->content()->objectName() == u"clientDeleteQuestion");
            click(dialog_parts::confirmButton(question->content()));
        };
        m_session->fault(QStringLiteral("clients/") + uuid, "DELETE", 500);
        confirmDelete();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().first().toBool(), false);
        QVERIFY(storedByUuid(uuid));
        // After the refusal the form must still exist and sit in an open layer, so that the
        // cashier can try again.
        QVERIFY(form && ModalLayer::enclosing(form) && !ModalLayer::enclosing(form)->isClosed());
        QTRY_COMPARE(toastText(), tk("clientDeleteError"));

        confirmDelete();
        QVERIFY(finished.wait(5000));
        // The spy has recorded both attempts by now, so the last entry is the one that counts.
        QCOMPARE(finished.last().first().toBool(), true);
        QVERIFY(!storedByUuid(uuid));
        // The form may be deleted, detached from its layer, or still in a layer marked as closed.
        // Each of these means the sheet is gone.
        QTRY_VERIFY(!form || !ModalLayer::enclosing(form) || ModalLayer::enclosing(form)->isClosed());
    }

    void confirmPressedTwiceStoresOneBuyer()
    {
        ClientForm *form = openForm({});
        form->findChild<QLineEdit *>(QStringLiteral("clientName"))->setText(QStringLiteral("Нови купац ДОО"));
        auto *confirm = form->findChild<KitButton *>(QStringLiteral("clientConfirm"));
        QSignalSpy saved(form, &ClientForm::saveFinished);
        click(confirm);
        // The button has to be disabled within the click itself, before any answer arrives. That
        // is what makes the second click have no effect.
        QVERIFY(!confirm->isEnabled());
        click(confirm);
        QVERIFY(saved.wait(5000));
        QCOMPARE(requests(QStringLiteral("clients")).size(), 1);
    }

    void refusedSaveSaysSoAndKeepsTheForm()
    {
        bool savedCalled = false;
        ClientForm::Options options;
        options.onSaved = [&savedCalled](const Client &) { savedCalled = true; };
        QPointer<ClientForm> form = openForm(std::move(options));
        form->findChild<QLineEdit *>(QStringLiteral("clientName"))->setText(QStringLiteral("Нови купац ДОО"));
        m_session->fault(QStringLiteral("clients"), "POST", 500);
        QSignalSpy saved(form.data(), &ClientForm::saveFinished);
        click(form->findChild<KitButton *>(QStringLiteral("clientConfirm")));
        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.first().first().toBool(), false);
        // The caller's callback is for stored buyers only. Running it after a refusal would hand
        // on a buyer that doesn't exist.
        QVERIFY(!savedCalled);
        QVERIFY(form && !ModalLayer::enclosing(form)->isClosed());
        QTRY_COMPARE(toastText(), tk("clientAddError"));
        // Confirm was disabled while the save ran and has to come back after a failure, or the
        // cashier couldn't try again.
        QVERIFY(form->findChild<KitButton *>(QStringLiteral("clientConfirm"))->isEnabled());
    }

    // Keys typed close together send one search, 300 ms after the last; an older answer
    // that comes later never replaces the newer one.
    void typedSearchIsDebouncedAndOnlyTheLatestAnswerShows()
    {
        // One timer for each search, in the order they were sent. A search answers only when the
        // test starts its timer, which lets the test decide which answer comes first.
        QList<std::shared_ptr<QTimer>> gates;
        QList<SearchRequest> sent;
        ClientsList::Options options;
        // The outer function records the search at once and is no coroutine itself. The inner one
        // takes the timer and the request as parameters because those are kept in the coroutine's
        // frame, while captures would be lost with the temporary lambda.
        options.search = [&gates, &sent](SearchRequest request) -> QCoro::Task<QList<Client>> {
            auto gate = std::make_shared<QTimer>();
            gate->setSingleShot(true);
            gates.append(gate);
            sent.append(request);
            return [](std::shared_ptr<QTimer> g, SearchRequest r) -> QCoro::Task<QList<Client>> {
                co_await testing_support::TimerFired{g.get()};
                // Puts the searched text into the buyer's name, so the rows on screen tell which
                // search they answer. The opening search has no filter and gives an empty text.
                const QString text = r.filter ? r.filter->conditions.first().value->get<std::string>().c_str() : "";
                co_return QList<Client>{storedClient(QStringLiteral("u"), QStringLiteral("Одговор ") + text, text)};
            }(gate, std::move(request));
        };
        ClientsList list(ds, std::move(options));
        list.show();
        // The list searches once by itself on opening, without a filter.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toJson()["filter"], Json());

        auto *field = list.findChild<QLineEdit *>(QStringLiteral("clientSearchField"));
        field->setFocus();
        QElapsedTimer typing;
        typing.start();
        QTest::keyClicks(field, QStringLiteral("Pe"));
        // Checks the test's own timing: on a machine too slow to type both letters within the
        // debounce time, the count after it would prove nothing.
        QVERIFY(typing.elapsed() < ClientsList::kDebounceMs);
        QCOMPARE(sent.size(), 1);
        // The count goes from one to two, so the two letters together caused a single search.
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 2, 2000);
        QCOMPARE(sent.last().toJson(), client_form::listRequest(client_form::textFilter(QStringLiteral("Pe")), false).toJson());

        // The typed search is answered first, the opening one after it.
        QSignalSpy answered(&list, &ClientsList::answered);
        // A timer of 0 fires on the next turn of the event loop, which releases this search while
        // the opening one still waits.
        gates.at(1)->start(0);
        QVERIFY(answered.wait());
        // A dropped answer emits nothing to wait for, so the old search's own timer is watched to
        // know that it has been released. The answer count staying at 1 then shows that it was
        // ignored.
        QSignalSpy oldGate(gates.at(0).get(), &QTimer::timeout);
        gates.at(0)->start(0);
        QVERIFY(oldGate.wait());
        QCOMPARE(answered.size(), 1);
        QCOMPARE(list.model()->clients().first().clientName, QStringLiteral("Одговор %Pe%"));

        // Sort flips and keeps the filter; the clear button searches "%%".
        click(list.findChild<QToolButton *>(QStringLiteral("clientSort")));
        // Checked straight after the click, so sorting sends its search without the typing delay.
        QCOMPARE(sent.last().toJson()["order"][0]["direction"], "-");
        QCOMPARE(sent.last().toJson()["filter"]["conditions"][0]["value"], "%Pe%");
        click(list.findChild<QToolButton *>(QStringLiteral("clientSort")));
        QCOMPARE(sent.last().toJson()["order"][0]["direction"], "+");
        list.findChild<QAction *>(QStringLiteral("clientSearchClear"))->trigger();
        QCOMPARE(field->text(), QString());
        // Clearing doesn't go back to the opening search without a filter. It sends the text
        // filter with nothing between the wildcards, and the sixth condition is read here to show
        // that it carries the same text as the first.
        QCOMPARE(sent.last().toJson()["filter"]["conditions"][5]["value"], "%%");
        // Starts every gate, so that the searches still waiting can end.
        for (const auto &gate : gates)
            gate->start(0);
    }

    // The list asks for at most 500 buyers. 499 is below that and is shown exactly, while 600
    // fills the limit and is shown as "500+" over 500 rows.
    void countShowsTheLimit_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("499") << 499 << "499" << 499;
        QTest::newRow("600") << 600 << "500+" << 500;
    }
    void countShowsTheLimit()
    {
        QFETCH(int, stored);
        QFETCH(QString, count);
        QFETCH(int, rows);
        const QByteArray grow = QByteArray(R"({"count":)") + QByteArray::number(stored) + '}';
        QVERIFY(valueOf(HttpUtils::postFromApi(PosMwUtils::url(QStringLiteral("__control/clients")),
                                               Json::parse(grow.toStdString()))).status == 200);
        ClientsList list(ds, {});
        // The opening search answers only once the event loop runs, so a spy set up after the list
        // was built still catches it.
        QSignalSpy answered(&list, &ClientsList::answered);
        QVERIFY(answered.wait(5000));
        QCOMPARE(list.model()->rowCount(), rows);
        QCOMPARE(list.findChild<QLabel *>(QStringLiteral("clientCount"))->text(),
                 tk("clients") + QStringLiteral(" (") + count + u')');
    }

    // Picking needs both the picker and a single match. The second row has the picker but several
    // matches, and the third has a single match but no picker.
    void scanPicksASingleHitOnlyInThePicker_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("picked");
        QTest::newRow("picker, one buyer") << true << "10:109988767" << true;
        QTest::newRow("picker, two buyers") << true << "10:10" << false;
        QTest::newRow("management, one buyer") << false << "10:109988767" << false;
    }
    void scanPicksASingleHitOnlyInThePicker()
    {
        QFETCH(bool, picker);
        QFETCH(QString, code);
        QFETCH(bool, picked);
        std::function<void(QString)> scanned;
        std::optional<Client> chosen;
        ClientsList::Options options;
        options.isPicker = picker;
        if (picker)
            options.onSelected = [&chosen](const Client &c) { chosen = c; };
        // Stands in for the camera or reader: it keeps the callback that the list hands over, and
        // the test calls it with a code as if one had been scanned.
        options.scanner = [&scanned](QWidget *, std::function<void(QString)> onCode) { scanned = std::move(onCode); };
        ClientsList list(ds, std::move(options));
        QSignalSpy answered(&list, &ClientsList::answered);
        QVERIFY(answered.wait(5000));
        QTRY_VERIFY(list.findChild<QAction *>(QStringLiteral("clientScan"))->isVisible());
        list.findChild<QAction *>(QStringLiteral("clientScan"))->trigger();
        QVERIFY(scanned);
        scanned(code);
        // The scanned code starts a search of its own, and the choice can be made only after its
        // answer, when the number of matches is known.
        QVERIFY(answered.wait(5000));
        QCOMPARE(list.findChild<QLineEdit *>(QStringLiteral("clientSearchField"))->text(), code);
        // Makes sure that a row expecting no pick fails to pick for the right reason and not
        // because nothing was found.
        QVERIFY(list.model()->rowCount() >= 1);
        QCOMPARE(chosen.has_value(), picked);
        if (picked)
            QCOMPARE(chosen->clientName, kTvrdjava);
    }

    void companySearchOpensQuietlyAndSaysWhenRefused()
    {
        CompaniesSearch search(ds, {});
        QSignalSpy searched(&search, &CompaniesSearch::searched);
        QVERIFY(searched.wait(5000));
        // The search made on opening sends each field as null instead of leaving it out, and
        // neither an error nor a row may appear from it.
        const Json allNull = {{"name", nullptr}, {"address", nullptr}, {"city", nullptr}, {"taxId", nullptr},
                              {"registrationId", nullptr}, {"budgetId", nullptr}, {"bankAccount", nullptr}};
        QCOMPARE(m_session->lastBody(), allNull);
        // The search widget itself is never shown here, so isVisible would be false for any label
        // in it. isHidden looks at the label's own state.
        QVERIFY(search.findChild<QLabel *>(QStringLiteral("companyError"))->isHidden());
        QCOMPARE(search.model()->rowCount(), 0);

        // The spaces around the number are deliberate: the request must carry it trimmed.
        search.findChild<QLineEdit *>(QStringLiteral("companyTaxId"))->setText(QStringLiteral(" 101205734 "));
        click(search.findChild<KitButton *>(QStringLiteral("companyFind")));
        QVERIFY(searched.wait(5000));
        QCOMPARE(m_session->lastBody()["taxId"], "101205734");
        QCOMPARE(search.model()->rowCount(), 1);

        m_session->fault(QStringLiteral("companies"), "POST", 500);
        click(search.findChild<KitButton *>(QStringLiteral("companyFind")));
        QVERIFY(searched.wait(5000));
        QCOMPARE(search.findChild<QLabel *>(QStringLiteral("companyError"))->text(), tk("companySearchFailed"));
    }

    // A registry row's add button prefills the form: type 12 with the budget id for a
    // budget user, else 10.
    void companyAddButtonPrefillsTheForm_data()
    {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("cir");
        // For a budget user the value joins two ids with a colon: tax id 101205734 and budget id
        // 60123. The ordinary company has only its tax id.
        QTest::newRow("budget user") << "101205734" << "12:" << "101205734:60123" << true;
        QTest::newRow("company") << "100200300" << "10:" << "100200300" << false;
    }
    void companyAddButtonPrefillsTheForm()
    {
        QFETCH(QString, taxId);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, cir);
        CompaniesSearch::Options options;
        options.showAdd = true;
        auto *search = new CompaniesSearch(ds, std::move(options));
        async::startDetached(myModal(m_window.get(), search), QStringLiteral("search"));
        // The first answer belongs to the search made on opening. It is waited for before the tax
        // id is entered, so that the next answer is the one for that id.
        QSignalSpy searched(search, &CompaniesSearch::searched);
        QVERIFY(searched.wait(5000));
        search->findChild<QLineEdit *>(QStringLiteral("companyTaxId"))->setText(taxId);
        click(search->findChild<KitButton *>(QStringLiteral("companyFind")));
        QVERIFY(searched.wait(5000));
        auto *rows = search->findChild<QListView *>(QStringLiteral("companyRows"));
        // The flag aims the click at the row's add button instead of its middle.
        tapRow(rows, rows->model()->index(0, 0), true);
        // The form opens as a new layer on top of the search, so it is looked for in the topmost
        // layer on each try.
        QTRY_VERIFY(ModalLayer::topmost(m_window.get())->findChild<ClientForm *>());
        auto *form = ModalLayer::topmost(m_window.get())->findChild<ClientForm *>();
        QCOMPARE(form->findChild<QToolButton *>(QStringLiteral("buyerIdType"))->text(), type);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("buyerIdValue"))->text(), value);
        QCOMPARE(form->findChild<QCheckBox *>(QStringLiteral("budgetClient"))->isChecked(), cir);
    }

    void syncOutcomes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reloads");
        // Both pull buttons use the same address, and a count of 0 gets a message of its own
        // instead of "0 pulled".
        QTest::newRow("nothing changed") << "syncPullChanged" << "clients/fetch-all-from-server" << std::optional<int>()
                                         << QByteArray(R"({"count":0})") << tk("syncNochange") << true;
        QTest::newRow("12 pulled") << "syncPullAll" << "clients/fetch-all-from-server" << std::optional<int>()
                                   << QByteArray(R"({"count":12})") << l10n::tr(QStringLiteral("syncClientNr"), {{"p", "12"}}) << true;
        // The server's own message is shown as it came, and the buyers are reloaded even though
        // the pull was refused.
        QTest::newRow("pull refused") << "syncPullAll" << "clients/fetch-all-from-server" << std::optional<int>(500)
                                      << QByteArray(R"({"message":"Сервер није доступан"})") << "Сервер није доступан" << true;
        QTest::newRow("pushed") << "syncPush" << "clients/send-all-to-server" << std::optional<int>()
                                << QByteArray() << tk("sendAllClientsFinished") << false;
    }
    void syncOutcomes()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(std::optional<int>, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, reloads);
        // A pull needs the device's serial number. Without one the buttons send nothing, as the
        // next test shows.
        ds->setDeviceData(Json{{"serialNumber", "DEMO0001"}});
        if (status || !body.isEmpty())
            m_session->fault(path, "POST", status, body.isEmpty() ? std::nullopt : std::optional<QByteArray>(body));
        CatalogueSyncDialog::Options options;
        auto *dialog = CatalogueSyncDialog::open(m_window.get(), ds, std::move(options));
        QSignalSpy finished(dialog, &CatalogueSyncDialog::finished);
        // Taken before the click, because the test checks only whether the revision changed and
        // not by how much. A pull changes it and a push doesn't.
        const int revision = ds->clientsRevision();
        click(dialog->findChild<KitButton *>(button));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(1).toString(), message);
        QCOMPARE(ds->clientsRevision() != revision, reloads);
    }

    void pullWithoutSerialNumberDoesNothing()
    {
        auto *dialog = CatalogueSyncDialog::open(m_window.get(), ds, {});
        const qsizetype before = m_session->standin.receivedRequests().size();
        click(dialog->findChild<KitButton *>(QStringLiteral("syncPullChanged")));
        click(dialog->findChild<KitButton *>(QStringLiteral("syncPullAll")));
        QCOMPARE(m_session->standin.receivedRequests().size(), before);
        QVERIFY(dialog->isVisible());
    }

    // Each place that asks for a buyer gets the picked one into its own fields.
    void pickerSetsTheFieldsOfEachUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("bill actions menu") << "menu";
        QTest::newRow("invoice details") << "details";
        QTest::newRow("e-invoice") << "eInvoice";
        QTest::newRow("e-mail") << "email";
    }
    void pickerSetsTheFieldsOfEachUser()
    {
        QFETCH(QString, user);
        ds->signIn(cashier());
        // Owns the menu or dialog created by this test. The e-mail dialog is different: it is made
        // by its own open function, so it is only watched through the QPointer.
        std::unique_ptr<QWidget> opener;
        QPointer<QWidget> shown;
        if (user == u"menu") {
            auto *menu = new DetailsMenu(ds, m_window.get());
            opener.reset(menu);
            // First makes sure the entry is offered to this cashier, then chooses it by key
            // without drawing the menu.
            QVERIFY(menu->shownEntries().contains(QStringLiteral("selectBuyer")));
            QVERIFY(menu->choose(QStringLiteral("selectBuyer")));
        } else if (user == u"details") {
            auto *dialog = new DetailsDialog(ds, m_window.get());
            dialog->show();
            opener.reset(dialog);
            click(dialog->findChild<QToolButton *>(QStringLiteral("buyerIdPicker")));
        } else if (user == u"eInvoice") {
            auto *dialog = new EInvoiceDialog(ds, m_window.get());
            dialog->show();
            opener.reset(dialog);
            click(dialog->findChild<QToolButton *>(QStringLiteral("eInvoiceBuyerPicker")));
        } else {
            // The e-mail dialog reaches the picker through the screen catalogue, so the buyer
            // screens have to be registered there before it opens.
            auto catalog = std::make_shared<ScreenCatalog>();
            registerClientScreens(*catalog, ds);
            EmailDialog::Options options;
            options.screens = catalog;
            shown = EmailDialog::open(m_window.get(), std::move(options));
            click(shown->findChild<KitButton *>(QStringLiteral("emailClientSearch")));
        }
        ClientsList *list = shownList();
        QVERIFY(list);
        // Picking closes this layer and may delete it, so the later check has to cope with a
        // pointer that has become null.
        const QPointer<ModalLayer> picker = ModalLayer::enclosing(list);
        // The keyboard's road: the row made current and Enter pressed.
        const QModelIndex row = rowOf(list->view(), kTvrdjava);
        QVERIFY(row.isValid());
        // The list has to have the focus and a current row before Enter is sent, since that key
        // acts on the current row.
        list->view()->setFocus();
        list->view()->setCurrentIndex(row);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!picker || picker->isClosed());
        if (user == u"menu") {
            // The invoice keeps the number with its type, 10:109988767. The details dialog splits
            // it into "10:" and 109988767, and the e-invoice takes only the part after the colon.
            QTRY_COMPARE(ds->currentInvoice().buyerId, std::optional<QString>(QStringLiteral("10:109988767")));
        } else if (user == u"details") {
            QTRY_COMPARE(opener->findChild<QLineEdit *>(QStringLiteral("buyerIdField"))->text(), QStringLiteral("109988767"));
            QCOMPARE(opener->findChild<QToolButton *>(QStringLiteral("buyerIdType"))->text(), QStringLiteral("10:"));
        } else if (user == u"eInvoice") {
            // The first field is polled because the choice arrives after the picker closes. Once
            // it is filled, the others are compared directly.
            QTRY_COMPARE(opener->findChild<QLineEdit *>(QStringLiteral("clientName"))->text(), kTvrdjava);
            QCOMPARE(opener->findChild<QLineEdit *>(QStringLiteral("pib"))->text(), QStringLiteral("109988767"));
            QCOMPARE(opener->findChild<QLineEdit *>(QStringLiteral("email"))->text(), QStringLiteral("office@tvrdjava.example.rs"));
        } else {
            QTRY_COMPARE(shown->findChild<QLineEdit *>(QStringLiteral("emailAddress"))->text(),
                         QStringLiteral("office@tvrdjava.example.rs"));
        }
    }
};

QTEST_MAIN(TstClients)
#include "tst_clients.moc"
