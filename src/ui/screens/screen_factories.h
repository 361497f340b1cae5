// The pages that the route table and the shell's menus build, by screen name. The
// application root builds one catalog and adds every screen's factory to it; a screen with
// no factory shows a plain page with its name, so every route and menu opens already.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;

struct ScreenArgs
{
    // The page shows the bottom navigation bar at this menu index (-1: none).
    int ownBottomBarIndex = -1;
    QVariantMap routeArguments;
};

namespace screens {

using Factory = std::function<QWidget *(const ScreenArgs &args)>;

// Screen names of the route table and the menus.
inline const QString kHomePage = QStringLiteral("HomePage");
inline const QString kStandardLayout = QStringLiteral("StandardLayout");
inline const QString kTransactions = QStringLiteral("Transactions");
inline const QString kReports = QStringLiteral("Reports");
inline const QString kInfo = QStringLiteral("Info");
inline const QString kSettings = QStringLiteral("Settings");
inline const QString kLoader = QStringLiteral("Loader");
inline const QString kLogin = QStringLiteral("Login");
inline const QString kIntroPage = QStringLiteral("IntroPage");
inline const QString kCardPin = QStringLiteral("CardPin");
inline const QString kArticles = QStringLiteral("Articles");
inline const QString kArticleEdit = QStringLiteral("ArticleEdit");
inline const QString kArticleForm = QStringLiteral("ArticleForm");
inline const QString kClients = QStringLiteral("Clients");
inline const QString kClientEdit = QStringLiteral("ClientEdit");
inline const QString kClientForm = QStringLiteral("ClientForm");

// The plain page of a screen that has no factory.
QWidget *createPlaceholder(const QString &screen, const ScreenArgs &args = {});

} // namespace screens

// Built by the application root (tests build their own) and handed to what opens screens:
// the routes, the shell and the dialogs that push a screen.
class ScreenCatalog
{
public:
    void add(const QString &screen, screens::Factory factory);
    bool has(const QString &screen) const;
    // The screen's page, or its plain page.
    QWidget *create(const QString &screen, const ScreenArgs &args = {}) const;
    // The screens that still show the plain page.
    QStringList placeholders() const;

private:
    QHash<QString, screens::Factory> m_factories;
};

using ScreenCatalogPtr = std::shared_ptr<const ScreenCatalog>;

namespace screens {
// The catalog's page, or the plain page when there is no catalog.
QWidget *create(const ScreenCatalog *catalog, const QString &screen, const ScreenArgs &args = {});
} // namespace screens
