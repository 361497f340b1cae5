// The settings-page contract every settings form follows: the save is awaited, a second
// apply while one runs saves nothing more, the local copy changes only after a confirmed
// save, a refusal gives no success notice, and without the page's right nothing is saved.
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "core/models/auth/cashier.h"
#include "core/services/data_service.h"
#include "ui/widgets/settings/settings_page.h"

#include <QTest>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace {

// A page over one stored text, saved "remotely" when its answer is given.
class OneValuePage : public SettingsPage
{
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;

    QString stored = QStringLiteral("old");  // what the program holds
    QString field;                           // what the page shows
    bool answer = true;                      // the save's outcome
    int saves = 0;

    std::optional<std::pair<QString, QString>> requiredRight() const override
    {
        return std::pair{QStringLiteral("settings"), QStringLiteral("general")};
    }
    QCoro::Task<> load() override
    {
        field = stored;
        co_return;
    }
    void reset() override { field = stored; }
    void answerSave() { Q_EMIT answered(); }

Q_SIGNALS:
    void answered();

protected:
    QCoro::Task<bool> save() override
    {
        ++saves;
        co_await qCoro(this, &OneValuePage::answered);
        if (answer)
            stored = field;
        co_return answer;
    }
};

Cashier cashier(bool withRight)
{
    Cashier c;
    c.name = QStringLiteral("Марко");
    AccessRights rights = Cashier::getDefaultAccessRights();
    rights["settings"]["general"] = withRight;
    c.accessRights = rights;
    return c;
}

} // namespace

class TstSettingsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedUiBridge> m_ui;
    std::unique_ptr<DataService> m_data;

private Q_SLOTS:
    void init()
    {
        m_ui = std::make_unique<ScriptedUiBridge>();
        m_data = std::make_unique<DataService>();
    }

    void applyAwaitsTheSaveAndChangesTheCopyOnlyAfterIt_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("refused") << false;
    }
    void applyAwaitsTheSaveAndChangesTheCopyOnlyAfterIt()
    {
        QFETCH(bool, confirmed);
        m_data->signIn(cashier(true));
        OneValuePage page(m_data.get());
        QCoro::waitFor(page.load());
        page.field = QStringLiteral("new");
        page.answer = confirmed;

        QCoro::Task<bool> first = page.apply();
        QVERIFY(page.isApplying());
        QCOMPARE(page.stored, QStringLiteral("old")); // nothing changed before the answer
        QVERIFY(!QCoro::waitFor(page.apply()));        // a second press saves nothing
        QCOMPARE(page.saves, 1);
        QTimer::singleShot(0, &page, &OneValuePage::answerSave);
        QCOMPARE(QCoro::waitFor(std::move(first)), confirmed);
        QVERIFY(!page.isApplying());
        QCOMPARE(page.stored, confirmed ? QStringLiteral("new") : QStringLiteral("old"));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast),
                 confirmed ? QStringList{l10n::tr(QStringLiteral("settingsSaved"))} : QStringList());
        page.reset();
        QCOMPARE(page.field, page.stored);
    }

    void withoutTheRightNothingIsSaved_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("nobody signed in") << false;
        QTest::newRow("signed in without the right") << true;
    }
    void withoutTheRightNothingIsSaved()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            m_data->signIn(cashier(false));
        OneValuePage page(m_data.get());
        QVERIFY(!page.allowed());
        QVERIFY(!QCoro::waitFor(page.apply()));
        QCOMPARE(page.saves, 0);
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast),
                 QStringList{l10n::tr(QStringLiteral("settingsNotAllowed"))});
    }
};

QTEST_MAIN(TstSettingsPage)
#include "tst_settings_page.moc"
