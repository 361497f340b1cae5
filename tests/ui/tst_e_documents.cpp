// The e-document tabs of the Transactions screen against the stand-in: which tabs a cashier
// sees, the lists (only the latest answer shown, a failed search reported), the answers to
// a document with their comments (the stored state changes, the storno number arrives), the
// stock import with its dry run, and the forced synchronisation.
#include "core/pos_mw_test_support.h"
#include "support/test_support.h"

#include "core/localization/localization.h"
#include "core/middleware/time_outs.h"
#include "core/middleware/ws_utils.h"
#include "core/models/auth/default_access_rights.h"
#include "core/prefs/preferences.h"
#include "core/services/data_service.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/screens/transactions/e_document_comment.h"
#include "ui/screens/transactions/e_document_import.h"
#include "ui/screens/transactions/e_document_list.h"
#include "ui/screens/transactions/e_document_search.h"
#include "ui/screens/transactions/transactions_screen.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace pos_mw_testing;

namespace {

// November of the tests' shop: the documents in every state.
Json november(const char *kind)
{
    // Builds the filter in the shape the search form produces, with the date range as one text.
    // The test class has a member of the same name that hides this function, hence the :: in its
    // call.
    Json filter = Json::object();
    filter["type"] = kind;
    filter["dateRange"] = "01.11.2026 - 30.11.2026";
    return filter;
}

// Finds a visible widget by name in any window, as dialogs may be windows of their own. It gives
// null when there is none, so QTRY_VERIFY can poll it for both appearing and closing.
template<typename T>
T *shown(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (T *child : top->findChildren<T *>(name))
            if (child->isVisible())
                return child;
    return nullptr;
}

// A coroutine that finishes at once, for a search form whose callback has to return a task but
// must not search.
QCoro::Task<> noSearch()
{
    co_return;
}

} // namespace

class TestEDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // A member, so it outlives each DataService that is given its address; init() empties it
    // between tests.
    MemoryPreferences m_prefs;
    // Not owned here: install() takes the service over and hands back this pointer for use.
    DataService *m_data = nullptr;
    std::unique_ptr<QWidget> m_window;
    // Pages opened through the navigator, in order. QPointer turns null when a page is destroyed,
    // so a closed page cannot be used by accident.
    QList<QPointer<QWidget>> m_pages;

    JournalParts parts()
    {
        JournalParts out;
        out.state = m_data;
        return out;
    }

    MwStandin &standin() { return m_session->standin; }

    const Json *stored(const char *kind, const Json &id)
    {
        // Despatch advices are identified by "id" with a text value, invoices by "invoiceId" with
        // a number. The argument must have the right type: 42 finds an invoice, "42" does not.
        for (const Json &doc : standin().state().eDocuments.at(kind))
            if (doc.value(kind == std::string("despatch") ? "id" : "invoiceId", Json()) == id)
                return &doc;
        return nullptr;
    }

    // A list of the kind loaded with November's documents.
    EDocumentList *november(const QString &kind)
    {
        // Owned by m_window, so lists that a test leaves open are destroyed in cleanup().
        auto *list = new EDocumentList(parts(), nullptr, kind, std::nullopt, m_window.get());
        list->resize(600, 600);
        list->show();
        // A new list searches by itself first. That answer has to be in before restart(), or it
        // would be taken for the answer to November's filter.
        QSignalSpy answered(list, &EDocumentList::answered);
        if (!answered.count())
            answered.wait();
        list->restart(::november(kind.toLatin1().constData()));
        // Emptied so that a test counting answers is not misled; wait() itself reacts only to a
        // signal that comes after it is called.
        answered.clear();
        if (!answered.wait())
            return nullptr;
        return list;
    }

    // Taps the row of the document; the viewer it opens.
    PdfViewPage *open(EDocumentList *list, const QString &id)
    {
        const int row = list->model()->rowOf(id);
        // The document is not in the list: null tells the caller that nothing was opened.
        if (row < 0)
            return nullptr;
        const int before = int(m_pages.size());
        // Scrolled to first, because a row outside the viewport has a rectangle that a click
        // cannot hit.
        list->view()->scrollTo(list->model()->index(row));
        const QRect rect = list->view()->visualRect(list->model()->index(row));
        // The click lands 40 pixels in and 12 down from the row's corner, so on the row itself and
        // not on its border.
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(40, 12));
        // The document has to be fetched before its viewer opens, so the test waits up to five
        // seconds for init()'s navigator to record a page beyond those counted before the click.
        if (!QTest::qWaitFor([this, before] { return m_pages.size() > before && m_pages.last(); }, 5000))
            return nullptr;
        return qobject_cast<PdfViewPage *>(m_pages.last().data());
    }

    // Opens the document and picks the menu entry of its viewer.
    bool choose(EDocumentList *list, const QString &id, const QString &label)
    {
        PdfViewPage *viewer = open(list, id);
        if (!viewer)
            return false;
        for (QMenu *menu : viewer->findChildren<QMenu *>(QStringLiteral("menu")))
            for (QAction *action : menu->actions())
                if (action->text() == label) {
                    // Triggered directly, since popping up the menu would start a loop of its own
                    // and block the test. The first entry with the label wins; false means that
                    // the viewer does not offer it.
                    action->trigger();
                    return true;
                }
        return false;
    }

    // Puts the entries of all the viewer's menus into one list in their order, so a comparison
    // covers both which entries exist and how they are arranged.
    QStringList menuOf(PdfViewPage *viewer)
    {
        QStringList out;
        for (QMenu *menu : viewer->findChildren<QMenu *>(QStringLiteral("menu")))
            for (QAction *action : menu->actions())
                out << action->text();
        return out;
    }

    void clickConfirm(QWidget *form)
    {
        // Looked up inside the given form, so a confirm button of another open dialog is not
        // pressed instead.
        auto *confirm = form->findChild<QPushButton *>(QStringLiteral("actionConfirm"));
        QVERIFY(confirm);
        confirm->click();
    }

    int requestsTo(const QString &path) const { return m_session->requestsTo(path); }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        // Time-outs shrink to a twentieth, so a limit of 20 seconds becomes one second and tests
        // that wait for one stay short.
        timeouts::setScaleForTests(0.05);
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        m_data = DataService::install(std::make_unique<DataService>(&m_prefs));
        Cashier admin;
        admin.id = 1;
        admin.name = QStringLiteral("Јелена Јовановић");
        admin.isAdmin = true;
        m_data->signIn(admin);
        // Both keys are present, so the administrator has the invoice and the despatch tabs unless
        // a test stores other settings.
        m_data->setDeviceSettings(Json{{"eFakturaApiKey", "sef-key"}, {"eOtpremnicaApiKey", "eo-key"}});
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        ModalLayer::setRootWindow(m_window.get());
        m_pages.clear();
        // Takes the place of real navigation: a pushed page becomes a child of the test window,
        // fills it and is noted in m_pages, where open() finds it.
        AdaptiveLayoutRoute::setRootNavigator([this](QWidget *page) {
            page->setParent(m_window.get());
            page->setGeometry(m_window->rect());
            page->show();
            m_pages.append(page);
        });
        m_window->show();
        // Mouse clicks and visibility checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        AdaptiveLayoutRoute::setRootNavigator({});
        m_window.reset();
        m_session.reset();
    }

    // A tab needs both a right and a key. The e-invoice key governs the purchase and sales tabs
    // together, the e-despatch key governs the despatch tab, and the fiscal journal needs its
    // right alone.
    void theTabsFollowRightsAndKeys_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::addColumn<bool>("eInvoices");
        QTest::addColumn<QString>("despatchRight"); // "yes", "no", "unnamed"
        QTest::addColumn<bool>("eFakturaKey");
        QTest::addColumn<bool>("eOtpremnicaKey");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("everything") << true << true << "yes" << true << true
                                    << QStringList{"fiscal", "purchase", "sales", "despatch"};
        QTest::newRow("no e-invoice key") << true << true << "yes" << false << true
                                          << QStringList{"fiscal", "despatch"};
        QTest::newRow("no e-despatch key") << true << true << "yes" << true << false
                                           << QStringList{"fiscal", "purchase", "sales"};
        QTest::newRow("no e-invoice right") << true << false << "no" << true << true << QStringList{"fiscal"};
        // Access rights that lack the despatch entry follow the e-invoice right instead. Here that
        // is true, so the tab appears; the row above shows that an explicit "no" is kept.
        QTest::newRow("despatch right falls back") << false << true << "unnamed" << false << true
                                                   << QStringList{"despatch"};
        QTest::newRow("no keys") << true << true << "yes" << false << false << QStringList{"fiscal"};
    }
    void theTabsFollowRightsAndKeys()
    {
        QFETCH(bool, journal);
        QFETCH(bool, eInvoices);
        QFETCH(QString, despatchRight);
        QFETCH(bool, eFakturaKey);
        QFETCH(bool, eOtpremnicaKey);
        QFETCH(QStringList, kinds);
        Cashier cashier;
        cashier.id = 2;
        cashier.name = QStringLiteral("Марко");
        // Starts from the default rights, so that the three entries below are the only ones that
        // differ.
        Json rights = defaultAccessRights();
        rights["transactions"]["invoiceOverview"] = journal;
        rights["transactions"]["eInvoiceOverview"] = eInvoices;
        // An erased entry is not the same as false: erasing makes the fallback apply, false denies
        // the tab.
        if (despatchRight == u"unnamed")
            rights["transactions"].erase("eDespatchOverview");
        else
            rights["transactions"]["eDespatchOverview"] = despatchRight == u"yes";
        cashier.accessRights = rights;
        m_data->signIn(cashier);
        Json settings = Json::object();
        settings["eFakturaApiKey"] = eFakturaKey ? "sef-key" : "";
        settings["eOtpremnicaApiKey"] = eOtpremnicaKey ? "eo-key" : "";
        m_data->setDeviceSettings(settings);

        Transactions screen(parts(), false);
        for (const char *kind : {"purchase", "sales", "despatch"})
            QCOMPARE(screen.eDocuments(QLatin1String(kind)) != nullptr, kinds.contains(QLatin1String(kind)));
        auto *tabs = screen.findChild<QTabWidget *>(QStringLiteral("transactionsTabs"));
        // Tabs are left out when the fiscal journal is the sole kind, as there is nothing to
        // switch to. A list of just "despatch" does get them.
        QCOMPARE(tabs != nullptr, kinds.size() > 1 || kinds.value(0) != u"fiscal");
        if (tabs)
            QCOMPARE(tabs->count(), kinds.size());
        // The synchronise button comes and goes with the tabs: without an e-document tab there is
        // nothing to synchronise.
        QCOMPARE(screen.findChild<QToolButton *>(QStringLiteral("transactionsSync")) != nullptr, tabs != nullptr);
    }

    void theBadgesShowTheUnreadCounts()
    {
        WsUtils ws;
        Transactions screen(parts(), false, &ws);
        auto *purchase = screen.findChild<QWidget *>(QStringLiteral("badge_purchase"));
        auto *despatch = screen.findChild<QWidget *>(QStringLiteral("badge_despatch"));
        QVERIFY(purchase && despatch);
        // The screen is never shown in this test, so isVisible() would be false for any widget;
        // isHidden() tells whether the badge itself was hidden.
        QVERIFY(purchase->isHidden());
        // The message is fed in directly, without a socket. It names the purchase count alone, so
        // the despatch badge must stay hidden.
        ws.processMessage(QStringLiteral(R"({"type":"EFakturaUpdate","data":{"purchaseInvoicesUnreadCount":3}})"));
        QVERIFY(!purchase->isHidden());
        QVERIFY(despatch->isHidden());
    }

    void theSearchFormRefillsFromTheHeldFilter()
    {
        // The held filter is in the form the middleware takes, with ISO dates, plain numbers and
        // null for an open end. The form has to turn it back into what the user typed: 1234.5
        // becomes "1.234,50" and null an empty field.
        const Json held = Json::parse(R"({"type":"sales","fromDate":"2026-11-01","toDate":"2026-11-30",
            "amountFrom":1234.5,"amountTo":null,"customerName":"Кафана","statuses":["Approved"],"documentTypeCodes":[386]})");
        EDocumentSearch form(QStringLiteral("sales"), held, {});
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("eSearchDateRange"))->text(), QStringLiteral("01.11.2026 - 30.11.2026"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("eSearchAmountFrom"))->text(), QStringLiteral("1.234,50"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("eSearchAmountTo"))->text(), QString());
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("eSearchName"))->text(), QStringLiteral("Кафана"));
        const Json map = form.searchMap();
        QStringList keys;
        for (auto it = map.begin(); it != map.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order of the keys is compared as well, not just their presence.
        QCOMPARE(keys, (QStringList{"type", "dateRange", "amountFrom", "amountTo", "name", "registrationId", "taxId",
                                    "statuses", "documentTypeCodes"}));
        QCOMPARE(map.at("documentTypeCodes"), Json::parse("[386]"));
        // The map carries each possible state with a tick beside it, so one chosen state still
        // gives 14 entries, of which one is ticked.
        QStringList ticked;
        for (const Json &entry : map.at("statuses"))
            if (entry.at("isChecked") == Json(true))
                ticked << QString::fromStdString(entry.at("value").get<std::string>());
        QCOMPARE(ticked, QStringList{"Approved"});
        QCOMPARE(map.at("statuses").size(), std::size_t(14));

        // An untouched despatch form: no amounts, no document type, every state ticked.
        EDocumentSearch despatch(QStringLiteral("despatch"), std::nullopt, {});
        // With no held filter the form starts with an empty date range and the seven despatch
        // states ticked, so a confirm without changes searches for any state.
        const Json plain = despatch.searchMap();
        QVERIFY(!plain.contains("amountFrom") && !plain.contains("documentTypeCodes"));
        QCOMPARE(plain.at("type"), Json("despatch"));
        QCOMPARE(plain.at("dateRange"), Json(""));
        QCOMPARE(plain.at("statuses").size(), std::size_t(7));
        for (const Json &entry : plain.at("statuses"))
            QCOMPARE(entry.at("isChecked"), Json(true));
    }

    void aSearchWithNoStateTickedIsRefused()
    {
        int searches = 0;
        // Counts the calls, so the test can prove that the refused form did not reach the search.
        auto *form = new EDocumentSearch(QStringLiteral("purchase"), std::nullopt, [&searches](Json) {
            ++searches;
            return noSearch();
        }, m_window.get());
        form->show();
        // Ticked boxes are clicked off one by one; those already clear are skipped, since a click
        // would tick them.
        for (QCheckBox *box : form->findChildren<QCheckBox *>())
            if (box->isChecked())
                box->click();
        form->confirm();
        QTRY_VERIFY(shown<QPushButton>(QStringLiteral("alertOk")));
        QCOMPARE(searches, 0);
        // The form stays open after the refusal, so what was entered can be corrected.
        QVERIFY(form->isVisible());
        shown<QPushButton>(QStringLiteral("alertOk"))->click();
    }

    // The unread count comes over the socket and not from the rows, so the button can be enabled
    // while the list itself is empty. After the question is confirmed, the mark is sent and the
    // list is searched again.
    void markingAllAsReadAsksThenLoadsAgain()
    {
        WsUtils ws;
        auto *list = new EDocumentList(parts(), &ws, QStringLiteral("despatch"), std::nullopt, m_window.get());
        list->show();
        QSignalSpy answered(list, &EDocumentList::answered);
        QVERIFY(answered.wait());
        auto *markRead = list->findChild<QToolButton *>(QStringLiteral("eDocumentMarkRead"));
        auto *order = list->findChild<QToolButton *>(QStringLiteral("eDocumentOrder"));
        // Nothing today, nothing unread yet.
        QVERIFY(!markRead->isEnabled());
        QVERIFY(!order->isEnabled());
        ws.processMessage(QStringLiteral(R"({"type":"EOtpremnicaUpdate","data":{"despatchAdvicesUnreadCount":2}})"));
        QVERIFY(markRead->isEnabled());
        // Taken as a base before the click, since the list has already searched when it opened;
        // the reload must add exactly one.
        const int searches = requestsTo(QStringLiteral("eotpremnica/despatch-advice/search"));
        markRead->click();
        QTRY_VERIFY(shown<KitButton>(QStringLiteral("yesNoConfirm")));
        shown<KitButton>(QStringLiteral("yesNoConfirm"))->click();
        QVERIFY(answered.wait());
        QCOMPARE(requestsTo(QStringLiteral("eotpremnica/despatch-advice/markAsRead")), 1);
        QCOMPARE(requestsTo(QStringLiteral("eotpremnica/despatch-advice/search")), searches + 1);
        // The stored document is unread no longer, although it was not among the rows shown.
        QCOMPARE(stored("despatch", "DA-k1a007")->at("isRead"), Json(true));
    }

    // Two searches overlap and their answers come back in the wrong order. The list has to keep
    // the answer to the newest question and drop the late one, or it would show rows in an order
    // that its own button denies.
    void aSlowerOlderAnswerNeverReplacesANewerOne()
    {
        EDocumentList *list = november(QStringLiteral("sales"));
        QVERIFY(list);
        QSignalSpy answered(list, &EDocumentList::answered);
        const QString newest = list->model()->data(list->model()->index(0), Qt::DisplayRole).toString();
        // The first flip's answer is held back; the second flip's comes at once.
        m_session->fault(QStringLiteral("efaktura/sales-invoice/search"), "POST", std::nullopt, std::nullopt, 400);
        // Two flips lead from "desc" to "asc" and back, so the newest answer has the same first
        // row as before, while the late one would bring the reverse order.
        list->flipOrder();
        list->flipOrder();
        QVERIFY(answered.wait());
        QCOMPARE(list->order(), QStringLiteral("desc"));
        QTest::qWait(0);
        // Four searches in all: the list's own first one, the one for November and the two flips.
        // This proves that the first flip was sent at all.
        QVERIFY(QTest::qWaitFor([this] { return requestsTo(QStringLiteral("efaktura/sales-invoice/search")) >= 4; }));
        // Give the held-back answer its time: it must not show.
        QVERIFY(!answered.wait(700));
        QCOMPARE(list->model()->data(list->model()->index(0), Qt::DisplayRole).toString(), newest);
        QCOMPARE(answered.count(), 1);
    }

    void aFailedFilteredSearchIsReported()
    {
        EDocumentList *list = november(QStringLiteral("despatch"));
        QVERIFY(list);
        const int rows = list->model()->rowCount();
        // Makes sure there are rows to lose; with an empty list the comparison after the failure
        // would prove nothing.
        QVERIFY(rows >= 7);
        m_session->fault(QStringLiteral("eotpremnica/despatch-advice/search"), "POST", 500,
                         QByteArray(R"({"message":"Сервис није доступан","statusCode":500})"));
        QSignalSpy answered(list, &EDocumentList::answered);
        // Flipping the order is the simplest way to search again with the same filter, and this
        // search meets the fault.
        list->flipOrder();
        // The signal is sent for failed answers too, so it marks the end of a search and not its
        // success.
        QVERIFY(answered.wait());
        QTRY_VERIFY(shown<QWidget>(QStringLiteral("alertOk")));
        QCOMPARE(list->model()->rowCount(), rows); // the rows shown before stay
        shown<QPushButton>(QStringLiteral("alertOk"))->click();
    }

    void theRowMenusFollowTheStoredState()
    {
        EDocumentList *list = november(QStringLiteral("purchase"));
        QVERIFY(list);
        // Rejected: accept, save, e-mail, import; no print.
        PdfViewPage *viewer = open(list, QStringLiteral("44"));
        QVERIFY(viewer);
        // The texts are compared as a list, so an extra entry, such as printing for a rejected
        // invoice, fails the test.
        QCOMPARE(menuOf(viewer), (QStringList{l10n::tr(QStringLiteral("eInvoice_accept_option")),
                                             l10n::tr(QStringLiteral("saveToFile")),
                                             l10n::tr(QStringLiteral("eInvoice_email")),
                                             l10n::tr(QStringLiteral("eInvoice_import_option"))}));
    }

    // Follows one answer from the menu to the stored state: the comment form, then a yes-or-no
    // question, then the post. The form opens over the viewer, and nothing is sent before the
    // question is confirmed.
    void rejectNeedsARealCommentAndChangesTheStoredState()
    {
        EDocumentList *list = november(QStringLiteral("purchase"));
        QVERIFY(list);
        QVERIFY(choose(list, QStringLiteral("42"), l10n::tr(QStringLiteral("eInvoice_reject_option"))));
        QTRY_VERIFY(shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm")));
        auto *form = shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm"));
        // Blanks are no reason.
        form->findChild<QPlainTextEdit *>(QStringLiteral("eDocumentComment"))->setPlainText(QStringLiteral("   "));
        clickConfirm(form);
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("eDocumentCommentError"))->isVisible());
        // The question opens through the event loop, so it gets a moment to appear before its
        // absence is checked; an immediate check would pass in any case.
        QTest::qWait(50);
        QVERIFY(!shown<KitButton>(QStringLiteral("yesNoConfirm")));
        form->findChild<QPlainTextEdit *>(QStringLiteral("eDocumentComment"))->setPlainText(QStringLiteral(" Роба оштећена "));
        clickConfirm(form);
        QTRY_VERIFY(shown<KitButton>(QStringLiteral("yesNoConfirm")));
        shown<KitButton>(QStringLiteral("yesNoConfirm"))->click();
        QTRY_COMPARE(stored("purchase", 42)->at("status"), Json("Rejected"));
        // The comment was typed with a blank at either end and is stored without them.
        QCOMPARE(stored("purchase", 42)->at("comment"), Json("Роба оштећена"));
        // The dialog and the form close; the list holds the new state.
        QTRY_VERIFY(!shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm")));
        QTRY_VERIFY(!shown<KitButton>(QStringLiteral("yesNoConfirm")));
        // Reads the document behind the row, not its text. The model holds documents of several
        // types in a variant, and a purchase invoice has to be taken out as an EInvoice.
        QTRY_COMPARE(std::get<EInvoice>(list->model()->documents().at(list->model()->rowOf(QStringLiteral("42")))).status,
                     std::optional<QString>(QStringLiteral("Rejected")));
    }

    // A storno has a second field for its number. The two texts must not be swapped on the way:
    // the reason is stored as stornoComment, the number as stornoNumber.
    void stornoSendsItsNumber()
    {
        EDocumentList *list = november(QStringLiteral("sales"));
        QVERIFY(list);
        QVERIFY(choose(list, QStringLiteral("20"), l10n::tr(QStringLiteral("eInvoice_storno_option"))));
        QTRY_VERIFY(shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm")));
        auto *form = shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm"));
        form->findChild<QPlainTextEdit *>(QStringLiteral("eDocumentComment"))->setPlainText(QStringLiteral("Погрешна цена"));
        form->findChild<QPlainTextEdit *>(QStringLiteral("eDocumentSecond"))->setPlainText(QStringLiteral("SN-2026-41"));
        clickConfirm(form);
        QTRY_VERIFY(shown<KitButton>(QStringLiteral("yesNoConfirm")));
        shown<KitButton>(QStringLiteral("yesNoConfirm"))->click();
        QTRY_COMPARE(stored("sales", 20)->at("status"), Json("Storno"));
        QCOMPARE(stored("sales", 20)->at("stornoNumber"), Json("SN-2026-41"));
        QCOMPARE(stored("sales", 20)->at("stornoComment"), Json("Погрешна цена"));
        QTRY_VERIFY(!shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm")));
    }

    // After a refusal only the question closes. The form stays with what was typed, so the user
    // can try again or give up, and the stored document is unchanged.
    void aRefusedAnswerClosesTheQuestionAndKeepsTheForm()
    {
        EDocumentList *list = november(QStringLiteral("despatch"));
        QVERIFY(list);
        QVERIFY(choose(list, QStringLiteral("DA-k1a006"), l10n::tr(QStringLiteral("eDespatch_accept_option"))));
        QTRY_VERIFY(shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm")));
        auto *form = shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm"));
        // The path includes the document's id, so the fault meets this one answer and no other
        // request.
        m_session->fault(QStringLiteral("eotpremnica/despatch-advice/DA-k1a006/accept"), "POST", 409,
                         QByteArray(R"({"message":"Отпремница је већ одговорена","statusCode":409})"));
        clickConfirm(form); // accepting needs no comment
        QTRY_VERIFY(shown<KitButton>(QStringLiteral("yesNoConfirm")));
        shown<KitButton>(QStringLiteral("yesNoConfirm"))->click();
        QTRY_VERIFY(shown<QPushButton>(QStringLiteral("alertOk")));
        shown<QPushButton>(QStringLiteral("alertOk"))->click();
        QTRY_VERIFY(!shown<KitButton>(QStringLiteral("yesNoConfirm")));
        QVERIFY(shown<EInvoiceComment>(QStringLiteral("eDocumentCommentForm")));
        // The state is still "Rejected", as it was before the attempt to accept.
        QCOMPARE(stored("despatch", "DA-k1a006")->at("receiptAdviceStatus"), Json("Rejected"));
    }

    void theDryRunShowsEveryOutcome_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");   // of a fault; 0: none
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("view"); // the object shown
        QTest::addColumn<QString>("text");
        QTest::newRow("mixed rows") << "40" << 0 << QByteArray() << "importRows" << QString();
        QTest::newRow("nothing to import") << "49" << 0 << QByteArray() << "importNothing"
                                           << l10n::tr(QStringLiteral("importNothing"));
        QTest::newRow("error answer") << "40" << 404 << QByteArray(R"({"message":"Nema","statusCode":404})")
                                      << "importError" << l10n::tr(QStringLiteral("importError_404"));
        // The error body has no statusCode here, so the number in the message comes from the HTTP
        // answer: 500 leads to importError_500.
        QTest::newRow("error without a status code") << "40" << 500 << QByteArray(R"({"message":"x"})")
                                                     << "importError" << l10n::tr(QStringLiteral("importError_500"));
        // The status says success but the body is not JSON, so it counts as an error with a text
        // of its own and not as an empty result.
        QTest::newRow("unreadable answer") << "40" << 200 << QByteArray("<html>") << "importError"
                                           << l10n::tr(QStringLiteral("importErrorUnreadable"));
    }
    void theDryRunShowsEveryOutcome()
    {
        QFETCH(QString, id);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, view);
        QFETCH(QString, text);
        if (status)
            m_session->fault(QStringLiteral("efaktura/purchase-invoice/%1/import").arg(id), "GET", status, body);
        const qint64 invoiceId = id.toLongLong();
        // The dialog does not know which document it imports. It gets a function to call with
        // dryRun true or false, so invoices and despatch advices can share it.
        auto *dialog = new EInvoiceImport(
            [invoiceId](bool dryRun) { return PosMwUtils::getImportFromEInvoice(invoiceId, dryRun); }, {},
            {QStringLiteral("importEInvoiceData"), QStringLiteral("importSuccess"), QStringLiteral("importFailed")},
            m_window.get());
        dialog->resize(500, 500);
        dialog->show();
        QSignalSpy shownSpy(dialog, &EInvoiceImport::dryRunShown);
        QVERIFY(shownSpy.wait());
        auto *pages = dialog->findChild<QStackedWidget *>();
        QWidget *current = pages->currentWidget();
        // A view may be the page of the stack itself or sit inside it, so both are accepted; the
        // label below is found the same way.
        QVERIFY(current->objectName() == view || current->findChild<QWidget *>(view));
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("importBusy"))->isVisible());
        if (!text.isEmpty()) {
            auto *label = current->objectName() == view ? qobject_cast<QLabel *>(current)
                                                        : current->findChild<QLabel *>(view);
            QCOMPARE(label->text(), text);
        }
        if (view == u"importRows") {
            auto *rows = current->findChild<QListView *>(QStringLiteral("importRows"));
            // The document has three lines. The failing one is listed with the others, not left
            // out, and the button to import stays available.
            QCOMPARE(rows->model()->rowCount(), 3);
            QCOMPARE(rows->model()->index(2, 0).data(Qt::UserRole + 2).toBool(), true); // the line without quantity failed
            QVERIFY(current->findChild<QWidget *>(QStringLiteral("importResultsButton"))->isVisibleTo(dialog));
        }
    }

    void theImportMovesTheStandinsStock()
    {
        // Gives -1 for an unknown article, a stock that no check expects, so a renamed article
        // fails instead of passing as empty.
        const auto stock = [this](const char *name) {
            for (const Json &article : standin().state().articles)
                if (article.value("name", std::string()) == name)
                    return article.value("qty", Json()).get<double>();
            return -1.0;
        };
        QCOMPARE(stock("Хлеб бели 500 г"), 40.0);
        bool told = false;
        // The third part is called when an import has succeeded, so the opener can reload; the
        // test notes that call in told.
        auto *dialog = new EInvoiceImport(
            [](bool dryRun) { return PosMwUtils::getImportFromEInvoice(40, dryRun); }, [&told] { told = true; },
            {QStringLiteral("importEInvoiceData"), QStringLiteral("importSuccess"), QStringLiteral("importFailed")},
            m_window.get());
        dialog->show();
        QSignalSpy dry(dialog, &EInvoiceImport::dryRunShown);
        QVERIFY(dry.wait());
        // The dry run sends the same request with another flag, so the stock is checked in between
        // to show that the flag is respected.
        QCOMPARE(stock("Хлеб бели 500 г"), 40.0); // a dry run moves nothing
        QSignalSpy ended(dialog, &EInvoiceImport::importEnded);
        dialog->findChild<QPushButton *>(QStringLiteral("importResultsButton"))->click();
        QTRY_VERIFY(shown<KitButton>(QStringLiteral("yesNoConfirm")));
        shown<KitButton>(QStringLiteral("yesNoConfirm"))->click();
        QVERIFY(ended.wait());
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(told);
        // The invoice brings 30 pieces: 40 before, 70 after. A dry run that counted as well would
        // have given 100.
        QCOMPARE(stock("Хлеб бели 500 г"), 70.0);
        QCOMPARE(stored("purchase", 40)->at("imported"), Json(true));
        QTRY_VERIFY(shown<QPushButton>(QStringLiteral("alertOk")));
        shown<QPushButton>(QStringLiteral("alertOk"))->click();
    }

    void aFailedForcedSyncSaysSo()
    {
        Transactions screen(parts(), false);
        screen.resize(700, 600);
        screen.show();
        auto *tabs = screen.findChild<QTabWidget *>(QStringLiteral("transactionsTabs"));
        // The tabs stand in the order fiscal, purchase, sales, despatch, so index 3 needs the
        // administrator and both keys from init(). The button synchronises the kind of the current
        // tab.
        tabs->setCurrentIndex(3); // despatch
        QSignalSpy ended(&screen, &Transactions::syncEnded);
        m_session->fault(QStringLiteral("eotpremnica/sync"), "POST", 503);
        screen.findChild<QToolButton *>(QStringLiteral("transactionsSync"))->click();
        QVERIFY(ended.wait());
        QCOMPARE(ended.first().first().toBool(), false);
        // The alert is closed before the second attempt, so it does not lie over the screen while
        // the button is pressed again.
        QTRY_VERIFY(shown<QPushButton>(QStringLiteral("alertOk")));
        shown<QPushButton>(QStringLiteral("alertOk"))->click();
        // A sync that works brings the waiting advice and loads the tab again.
        const int syncs = requestsTo(QStringLiteral("eotpremnica/sync"));
        screen.findChild<QToolButton *>(QStringLiteral("transactionsSync"))->click();
        QVERIFY(ended.wait());
        // The spy still holds the first result, so the second is read with last().
        QCOMPARE(ended.last().first().toBool(), true);
        QCOMPARE(requestsTo(QStringLiteral("eotpremnica/sync")), syncs + 1);
    }
};

QTEST_MAIN(TestEDocuments)
#include "tst_e_documents.moc"
