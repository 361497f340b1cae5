// The shell against the stand-in middleware: its WebSocket requests and the badges that
// follow what the middleware pushes.
#include "ui/layouts/adaptive_layout_route.h"
#include "support/widget_parts.h"
#include "ui/layouts/flexible_layout.h"
#include "ui/layouts/home_layout.h"
#include "ui/layouts/navigator.h"
#include "ui/layouts/shell_state.h"
#include "mw_standin.h"
#include "support/test_standin.h"
#include "core/services/data_service.h"
#include "core/middleware/http_utils.h"
#include "core/platform/env_config.h"
#include "ui/utils/theme.h"
#include "core/middleware/time_outs.h"
#include "core/middleware/ws_utils.h"
#include "ui/widgets/shell/nav_item_button.h"
#include "ui/widgets/shell/navigation_rail.h"

#include <QTest>

class TstShellLive : public QObject
{
    Q_OBJECT

    MwStandin *m_standin = nullptr;
    Navigator *m_navigator = nullptr;

    bool wsReceived(const QByteArray &needle) const
    {
        // Searches everything received so far, so a request sent before the call still counts. The
        // needles carry their JSON quotes, so "GetAll" cannot match inside a longer name.
        for (const QByteArray &m : m_standin->receivedWebSocketMessages())
            if (m.contains(needle))
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        timeouts::setScaleForTests(0.01);
        m_standin = new TestShopStandin(this);
        QVERIFY(m_standin->listen());
        // The address is read after listening has succeeded and is handed on before the first page
        // is built.
        const QString base = m_standin->baseUrl().toString();
        EnvConfig::setForTests({{"MW_API_URL", base}, {"THEME", "orange"}});
        HttpUtils::setBaseUrl(base);
        Cashier admin;
        admin.name = QStringLiteral("Ана");
        admin.isAdmin = true;
        DataService::instance()->signIn(admin);

        m_navigator = new Navigator;
        Navigator::setRoot(m_navigator);
        // Only the empty name gives a page, so pushNamed(QString()) below is what creates the
        // HomeLayout.
        m_navigator->setGeneratedRoute([](const QString &name, const QVariantMap &) -> QWidget * {
            return name.isEmpty() ? new HomeLayout(1) : nullptr;
        });
        m_navigator->resize(900, 700);
        m_navigator->show();
        m_navigator->pushNamed(QString());
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator));
    }

    void firstShowOpensTheLinkAndAsksForTheState()
    {
        QTRY_VERIFY(WsUtils::instance()->connected());
        QTRY_VERIFY(wsReceived(R"("GetAll")"));
        QTRY_VERIFY(wsReceived(R"("GetAlerts")"));
        QTRY_VERIFY(wsReceived(R"("GetEfiQueueSize")"));
        // Frames keep their order on the link: once a frame pushed now arrives, every answer
        // to those requests has been taken in.
        m_standin->pushToAll(R"({"type":"StatusUpdate","data":"Stopped"})");
        QTRY_COMPARE(WsUtils::instance()->lpfrState(), QStringLiteral("Stopped"));
        m_standin->pushToAll(R"({"type":"StatusUpdate","data":"Running"})");
        // Differs from the state just seen, so this cannot pass before the second frame is
        // handled.
        QTRY_COMPARE(WsUtils::instance()->lpfrState(), QStringLiteral("Running"));
    }

    void badgesFollowWhatTheMiddlewarePushes()
    {
        auto *shell = qobject_cast<HomeLayout *>(m_navigator->top());
        NavigationRail *rail = shell_parts::rail(shell_parts::layout(shell));
        QTRY_VERIFY(WsUtils::instance()->connected());

        m_standin->pushToAll(R"({"type":"AlertsUpdate","data":{"criticals":["c1"],"warnings":["w1","w2"],"informations":[]}})");
        // One critical and two warnings add up to 3. Until a badge exists, value_or supplies an
        // empty one, so polling never dereferences an empty optional.
        QTRY_COMPARE(rail->itemButton(3)->shownBadge().value_or(NavBadge{}).text, QStringLiteral("3"));
        QCOMPARE(rail->itemButton(3)->shownBadge()->color, theme::errorColor());

        m_standin->pushToAll(R"({"type":"TaxCoreQueueSizeUpdate","data":"12"})");
        // A queue of 12 is shown capped, as "10+".
        QTRY_COMPARE(rail->itemButton(0)->shownBadge().value_or(NavBadge{}).text, QStringLiteral("10+"));

        m_standin->pushToAll(R"({"type":"StatusUpdate","data":"PinRequired"})");
        QTRY_VERIFY(rail->itemButton(4)->shownBadge().has_value());
        QCOMPARE(rail->itemButton(4)->shownBadge()->color, QColor::fromRgba(theme::kOrangeAccent));

        // With all three lists empty the badge must vanish, not show a zero.
        m_standin->pushToAll(R"({"type":"AlertsUpdate","data":{"criticals":[],"warnings":[],"informations":[]}})");
        QTRY_VERIFY(!rail->itemButton(3)->shownBadge().has_value());
    }
};

QTEST_MAIN(TstShellLive)
#include "tst_shell_live.moc"
