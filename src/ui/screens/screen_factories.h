// The pages that the route table and the shell's menus build, by screen name. Screens of
// later work register their factory here; until one does, a plain page shows the screen's
// name, so every route and menu can be opened already.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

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

void setFactory(const QString &screen, Factory factory);
bool hasFactory(const QString &screen);
// The registered page, or the plain page of the screen.
QWidget *create(const QString &screen, const ScreenArgs &args = {});
// The screens that still show the plain page.
QStringList placeholders();

} // namespace screens
