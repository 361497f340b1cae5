// The application root: the window with the root navigator and its routes, the title and
// the theme. When created it starts, without waiting for either, the device sign-in (the
// middleware's language then replaces the remembered one) and the first-run preference
// defaults.
#pragma once

#include "ui/layouts/main_window.h"
#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/screen_factories.h"
#include "ui/widgets/transactions/journal_parts.h"
#include "core/models/json_rules.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class Navigator;

class MyApp : public QObject
{
    Q_OBJECT
public:
    // The device sign-in: loads the device data and the device token into the application
    // state and never fails for a middleware that cannot be reached.
    using DeviceSignIn = std::function<QCoro::Task<>()>;

    // The navigator starts at "intro"; tests may name another first route.
    explicit MyApp(QObject *parent = nullptr, const QString &initialRoute = QStringLiteral("intro"));
    ~MyApp() override;

    MainWindow *window() const { return m_window; }
    Navigator *navigator() const;
    void show();

    // Starts the device sign-in and the first-run defaults (each once).
    void start();

    // The device model whose screens are drawn smaller: its device data's "info" names it.
    static bool isScaledDevice(const Json &deviceData);
    // "mainApp-true" or "mainApp-false" by the device model test.
    QString rootKey() const { return m_rootKey; }
    // Repeats the device model test; a changed result starts the screens again at "intro".
    void rebuild();

    // Tells the user once that the unreadable preferences were moved aside and the program
    // started from defaults (the translated notice).
    void announcePreferencesMovedAside(const QString &notice);
    // Tells the user that a change of the preferences could not be saved (once a session:
    // the store reports only its first failed write).
    void announcePreferencesNotWritable(const QString &notice);

    static void setDeviceSignIn(DeviceSignIn signIn);
    static QCoro::Task<> defaultDeviceSignIn();

    // The steps of start(), exposed for tests.
    static QCoro::Task<> initPrefs();
    QCoro::Task<> authData();

    // The screens the routes and the shell open.
    const ScreenCatalogPtr &screens() const { return m_screens; }

Q_SIGNALS:
    void rebuilt();

private:
    void addScreens(const std::shared_ptr<ScreenCatalog> &catalog);
    JournalParts journalParts(const std::shared_ptr<ScreenCatalog> &catalog) const;

    QPointer<MainWindow> m_window;
    // The sales pages' parts: the one issuing routine and work-order printer are ours.
    sales::Parts m_sales;
    ScreenCatalogPtr m_screens;
    QString m_rootKey;
    bool m_started = false;
};
