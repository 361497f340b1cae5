// The settings screen's tree: which sections and rows a cashier sees by rights, cloud mode
// and device model (a table that names only the rows it knows, so rows added later keep it
// valid), the two layouts, the warranty card and the autologin step.
#include "support/dialog_test_case.h"

#include "core/localization/localization.h"
#include "core/prefs/preference_keys.h"
#include "support/test_support.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings/settings_tree.h"
#include "ui/screens/settings/warranty_card.h"
#include "ui/widgets/settings/vpfr_form.h"

#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QSignalSpy>

namespace {

// One value per set of rights under test. The tables carry them as int, so the rows write
// int(Admin) and the tests cast back with Who(who).
enum Who { Nobody, GeneralOnly, DevicesOnly, FiscalOnly, Admin };

// Builds the cashier for one table row. Nobody gives no cashier at all, which is not the same as a
// cashier without rights. The others start from the default rights and get only their own group
// switched on; Admin gets no extra right, only the isAdmin flag, so its rows show what that flag
// alone opens.
std::optional<Cashier> cashier(Who who)
{
    if (who == Nobody)
        return std::nullopt;
    Cashier c;
    c.id = 7;
    c.name = QStringLiteral("Ана Илић");
    c.isAdmin = who == Admin;
    AccessRights rights = Cashier::getDefaultAccessRights();
    if (who == GeneralOnly)
        rights["settings"]["generalSettings"] = true;
    // These are the names of rights, not of sections: the right is "paymentTerminal", while the
    // section expected from it is "payment_terminal". Mixing the two up would leave the row
    // without its section.
    if (who == DevicesOnly)
        for (const char *right : {"customerDisplay", "scale", "paymentTerminal", "clients"})
            rights["settings"][right] = true;
    if (who == FiscalOnly)
        rights["settings"]["pfrSettings"] = true;
    c.accessRights = rights;
    return c;
}

// The sections and rows this table speaks for; the others are left to their own tests.
const QStringList kKnownSections{"generalSettings", "invoiceInput", "print", "articles", "pfrSettings",
                                 "eInvoices", "clients", "salesman", "order", "customerDisplay", "scale",
                                 "payment_terminal", "backup"};

} // namespace

// The data service ds, the preferences, the scripted bridge and the window come from the base
// class. Qt runs init and cleanup around every data row, not only around every test function, so
// rows of one table do not inherit each other's layout flag.
class TstSettingsTree : public DialogTestCase
{
    Q_OBJECT

    QStringList listedSections(const settings_tree::Context &context) const
    {
        // Keeps the tree's own order, so the comparison checks the order of the known sections as
        // well as their presence. A section missing from kKnownSections is dropped before it is
        // asked whether it is listed.
        QStringList out;
        for (const settings_tree::Section &section : settings_tree::sections({ds, {}}))
            if (kKnownSections.contains(section.key) && settings_tree::isListed(section, context))
                out.append(section.key);
        return out;
    }
    // Does not ask whether the section itself is listed. An empty result for a cashier without the
    // fiscal right therefore has to come from settings_tree::listedRows, or from a key that no
    // section has.
    QStringList listedRows(const settings_tree::Context &context, const QString &sectionKey) const
    {
        QStringList out;
        for (const settings_tree::Section &section : settings_tree::sections({ds, {}}))
            if (section.key == sectionKey)
                for (const settings_tree::Row &row : settings_tree::listedRows(section, context))
                    out.append(row.key);
        return out;
    }
    // Reads the built screen through object names and cuts the prefix off: "settingsRow_manual"
    // becomes "manual". It finds buttons at any depth and does not look at visibility, so a button
    // that exists but is hidden would be listed too.
    QStringList shownNames(QWidget *screen, const QString &prefix) const
    {
        QStringList out;
        for (QPushButton *button : screen->findChildren<QPushButton *>())
            if (button->objectName().startsWith(prefix))
                out.append(button->objectName().mid(prefix.size()));
        return out;
    }

private Q_SLOTS:
    // The large flag is static and outlives a test, so the small layout is set here and a test
    // that wants the large one says so itself.
    void init()
    {
        setUpDialogs();
        AdaptiveLayoutRoute::setLarge(false);
    }
    // A failed QVERIFY or QCOMPARE returns from the test at once. Putting the flag back here, not
    // at the end of the tests, makes it happen in that case too.
    void cleanup()
    {
        AdaptiveLayoutRoute::setLarge(false);
        tearDownDialogs();
    }

    // The rows come in pairs that differ only in cloud mode. Cloud takes away the three device
    // sections, backup and the "lpfr" row: the administrator goes from 9 + 3 + 1 = 13 sections to
    // 9, and the fiscal rows from two to "vpfr" alone.
    void sectionsFollowRightsCloudModeAndModel_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("fiscalRows");
        const QStringList devices{"customerDisplay", "scale", "payment_terminal"};
        QTest::newRow("nobody signed in") << int(Nobody) << false << QStringList{} << QStringList{};
        QTest::newRow("general right only") << int(GeneralOnly) << false
                                            << QStringList{"generalSettings", "invoiceInput"} << QStringList{};
        QTest::newRow("device rights") << int(DevicesOnly) << false << QStringList{"clients"} + devices << QStringList{};
        QTest::newRow("device rights in cloud mode") << int(DevicesOnly) << true << QStringList{"clients"}
                                                     << QStringList{};
        QTest::newRow("fiscal right") << int(FiscalOnly) << false << QStringList{"pfrSettings"}
                                      << QStringList{"lpfr", "vpfr"};
        QTest::newRow("fiscal right in cloud mode") << int(FiscalOnly) << true << QStringList{"pfrSettings"}
                                                    << QStringList{"vpfr"};
        QTest::newRow("administrator") << int(Admin) << false
                                       << QStringList{"generalSettings", "invoiceInput", "print", "articles",
                                                      "pfrSettings", "eInvoices", "clients", "salesman", "order"}
                                              + devices + QStringList{"backup"}
                                       << QStringList{"lpfr", "vpfr"};
        QTest::newRow("administrator in cloud mode")
            << int(Admin) << true
            << QStringList{"generalSettings", "invoiceInput", "print", "articles", "pfrSettings", "eInvoices",
                           "clients", "salesman", "order"}
            << QStringList{"vpfr"};
    }
    void sectionsFollowRightsCloudModeAndModel()
    {
        QFETCH(int, who);
        QFETCH(bool, cloud);
        if (who == Nobody)
            ds->signOut();
        else
            ds->signIn(cashier(Who(who)));
        // The device model is the same in every row, so a difference between rows can only come
        // from the rights or from cloud mode.
        settings_tree::Context context{ds, cloud, QStringLiteral("ESIR-PC")};
        QTEST(listedSections(context), "sections");
        QTEST(listedRows(context, QStringLiteral("pfrSettings")), "fiscalRows");
    }

    // The cloud variant has no printer slots to give roles to.
    void theCloudPrintSectionHasNoPrinterRoles_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("desktop") << false
                                 << QStringList{"printSetup", "printersAssign", "invoiceHead", "posName", "ipsQRSettings"};
        QTest::newRow("cloud") << true << QStringList{"printSetup", "invoiceHead", "posName", "ipsQRSettings"};
    }
    void theCloudPrintSectionHasNoPrinterRoles()
    {
        QFETCH(bool, cloud);
        // The administrator sees every row of this section, so the missing "printersAssign" in the
        // cloud row is due to cloud mode and not to a right.
        ds->signIn(cashier(Admin));
        settings_tree::Context context{ds, cloud, QStringLiteral("ESIR-PC")};
        QTEST(listedRows(context, QStringLiteral("print")), "rows");
    }

    // The model is read out of a longer text, where it may be followed by a comma or end the
    // string. "TPS9000" begins with "TPS900", so a plain search for the shorter name would offer
    // the card wrongly; the whole name has to match.
    void theWarrantyCardIsOfferedOnTwoModelsOnly_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("offered");
        QTest::newRow("TPS900") << "Каса, Model: TPS900, v2" << true;
        QTest::newRow("i9100/W") << "Model: i9100/W" << true;
        QTest::newRow("a longer name") << "Model: TPS9000, v2" << false;
        QTest::newRow("no model") << "" << false;
    }
    void theWarrantyCardIsOfferedOnTwoModelsOnly()
    {
        QFETCH(QString, info);
        QFETCH(bool, offered);
        ds->signOut();
        // Has to come before the screen is built: the rows are read right after the constructor,
        // with no event loop in between that could bring in later device data.
        ds->setDeviceData(Json{{"info", info.toStdString()}});
        SettingsScreen screen(ds, false, m_window.get());
        // Without a cashier only the manual (and the card) are listed.
        const QStringList expected = offered ? QStringList{"manual", "warrantyCard"} : QStringList{"manual"};
        QCOMPARE(shownNames(&screen, QStringLiteral("settingsRow_")), expected);
        QVERIFY(shownNames(&screen, QStringLiteral("settingsSection_")).isEmpty());
    }

    // The script part of the language tag decides, not the language: "sr-RS" is Serbian too but
    // gets the Latin text. The Cyrillic file is also opened and its heading read, so a wrong path
    // or swapped contents fail as well.
    void theCardIsCyrillicUnderACyrillicInterfaceOnly()
    {
        QVERIFY(WarrantyCard::documentFor(QStringLiteral("sr-Cyrl-RS")).endsWith(u"cyrl.md"));
        QVERIFY(WarrantyCard::documentFor(QStringLiteral("sr-RS")).endsWith(u"latn.md"));
        QVERIFY(WarrantyCard::documentFor(QStringLiteral("en-US")).endsWith(u"latn.md"));
        QFile cyrillic(WarrantyCard::documentFor(QStringLiteral("sr-Cyrl-RS")));
        QVERIFY(cyrillic.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(cyrillic.readAll()).startsWith(QStringLiteral("# Гарантни лист")));
    }

    // In the small layout a section's rows do not exist until its block is opened, which is why
    // "vpfr" is looked for both before and after the click. The form opens in the window and not
    // inside the screen, and may need the event loop, hence QTRY_VERIFY on m_window.
    void smallWindowsOpenSectionsAsBlocks()
    {
        ds->signIn(cashier(Admin));
        SettingsScreen screen(ds, false, m_window.get());
        QVERIFY(shownNames(&screen, QStringLiteral("settingsSection_")).contains(QStringLiteral("customerDisplay")));
        QVERIFY(!screen.findChild<QPushButton *>(QStringLiteral("settingsSection_others")));
        QVERIFY(!screen.findChild<QPushButton *>(QStringLiteral("settingsRow_vpfr")));
        screen.findChild<QPushButton *>(QStringLiteral("settingsSection_pfrSettings"))->click();
        auto *vpfr = screen.findChild<QPushButton *>(QStringLiteral("settingsRow_vpfr"));
        QVERIFY(vpfr && screen.findChild<QPushButton *>(QStringLiteral("settingsRow_lpfr")));
        vpfr->click();
        QTRY_VERIFY(m_window->findChild<VpfrForm *>());
    }

    // A block opened below the fold scrolls its rows into sight.
    void aBlockOpenedBelowTheFoldIsScrolledIntoView()
    {
        ds->signIn(cashier(Admin));
        // Built without the window, so that the screen is shown by itself and its 500 x 400 size
        // decides what lies below the fold.
        SettingsScreen screen(ds, false);
        screen.resize(500, 400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *scroll = screen.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        screen.findChild<QPushButton *>(QStringLiteral("settingsSection_backup"))->click();
        auto *body = screen.findChild<QWidget *>(QStringLiteral("settingsBlock_backup"));
        QVERIFY(body && body->isVisible());
        // The bar stood at 0 before the click, so any value above it comes from opening the block.
        // The scrolling may follow after the layout has settled, so the test waits for it.
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
        // Turns the block's place into viewport coordinates, so the scroll offset is already
        // counted in. Overlapping the visible area is enough; the block need not fit into it
        // whole.
        const QRect shown(body->mapTo(scroll->viewport(), QPoint(0, 0)), body->size());
        QVERIFY(scroll->viewport()->rect().intersects(shown));
    }

    // "others" appears when the cashier may see at least one of the gathered sections. Device
    // rights are enough for that, the general right is not, and then the row is left out instead
    // of standing empty.
    void largeWindowsGatherTheOthersUnderOneRow_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<bool>("others");
        QTest::newRow("administrator") << int(Admin) << true;
        QTest::newRow("device rights") << int(DevicesOnly) << true;
        QTest::newRow("none of the others") << int(GeneralOnly) << false;
    }
    void largeWindowsGatherTheOthersUnderOneRow()
    {
        QFETCH(int, who);
        QFETCH(bool, others);
        ds->signIn(cashier(Who(who)));
        // Set before the constructor, because the screen picks its layout while it is being built.
        AdaptiveLayoutRoute::setLarge(true);
        SettingsScreen screen(ds, false, m_window.get());
        const QStringList sections = shownNames(&screen, QStringLiteral("settingsSection_"));
        QCOMPARE(sections.contains(QStringLiteral("others")), others);
        for (const char *other : {"clients", "salesman", "customerDisplay", "scale", "payment_terminal"})
            QVERIFY2(!sections.contains(QLatin1String(other)), other);
    }

    void aWidthClassChangeBuildsTheOtherLayout()
    {
        // The shell keeps the settings page when the window crosses into the large class.
        ds->signIn(cashier(Admin));
        SettingsScreen screen(ds, false, m_window.get());
        screen.resize(400, 700);
        screen.show();
        QVERIFY(!screen.findChild<QPushButton *>(QStringLiteral("settingsSection_others")));
        // wait() only counts a signal that arrives while it is waiting. The rebuild therefore has
        // to come through the event loop; one emitted inside resize() would make the wait run out.
        QSignalSpy rebuilt(&screen, &SettingsScreen::rebuilt);
        AdaptiveLayoutRoute::setLarge(true);
        // Only there to cause a resize event. The large class comes from the flag set just before,
        // not from the 500 pixels.
        screen.resize(500, 700);
        QVERIFY(rebuilt.wait());
        QVERIFY(screen.findChild<QPushButton *>(QStringLiteral("settingsSection_others")));
    }

    void aCashierChangeShowsAtTheNextBuild()
    {
        ds->signIn(cashier(GeneralOnly));
        SettingsScreen screen(ds, false, m_window.get());
        QVERIFY(!shownNames(&screen, QStringLiteral("settingsSection_")).contains(QStringLiteral("salesman")));
        // Created before the sign-in so the signal cannot be missed. As with the width class, the
        // rebuild is expected after signIn() has returned, not from within it.
        QSignalSpy rebuilt(&screen, &SettingsScreen::rebuilt);
        ds->signIn(cashier(Admin));
        QVERIFY(rebuilt.wait());
        QVERIFY(shownNames(&screen, QStringLiteral("settingsSection_")).contains(QStringLiteral("salesman")));
    }

    void autologinStoresTheSwitchBeforeSigningInAgain_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("route");
        QTest::newRow("on") << true << "loading";
        QTest::newRow("off") << false << "login";
    }
    void autologinStoresTheSwitchBeforeSigningInAgain()
    {
        QFETCH(bool, on);
        QFETCH(QString, route);
        bool storedFirst = false;
        // Looks at the stored preference at the very moment a page is asked for. Checking after
        // the call would only show that the value was stored at some time, not that it came before
        // the navigation.
        connect(m_ui.get(), &ScriptedUiBridge::requested, this, [&, on](ScriptedUiBridge::Kind kind) {
            if (kind == ScriptedUiBridge::Kind::Page)
                storedFirst = pref::kPrefAutologinEnabled.isOn(*m_prefs) == on;
        });
        // Starts from the opposite value. With on = true the preference is false at first, so a
        // page requested too early finds false and storedFirst stays false.
        pref::kPrefAutologinEnabled.set(*m_prefs, !on);
        SettingsScreen::setAutologin(ds, on);
        QTRY_COMPARE(m_ui->texts(ScriptedUiBridge::Kind::Page), QStringList{route});
        QVERIFY(storedFirst);
    }
};

QTEST_MAIN(TstSettingsTree)
#include "tst_settings_tree.moc"
