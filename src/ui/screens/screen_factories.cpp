#include "ui/screens/screen_factories.h"

#include "ui/screens/placeholder_page.h"

#include <QHash>

namespace screens {

namespace {

QHash<QString, Factory> &factories()
{
    static QHash<QString, Factory> table;
    return table;
}

// The title of the plain page of each screen.
QString titleKey(const QString &screen)
{
    static const QHash<QString, QString> keys = {
        {kHomePage, QStringLiteral("homepage")},       {kStandardLayout, QStringLiteral("homepage")},
        {kTransactions, QStringLiteral("transactions")}, {kReports, QStringLiteral("reports")},
        {kInfo, QStringLiteral("info")},               {kSettings, QStringLiteral("settings")},
        {kLoader, QStringLiteral("loaderTitle")},      {kLogin, QStringLiteral("loginTitle")},
        {kIntroPage, QStringLiteral("introTitle")},    {kCardPin, QStringLiteral("cardPinTitle")},
        {kArticles, QStringLiteral("articlesTitle")},  {kArticleEdit, QStringLiteral("articleFormTitle")},
        {kArticleForm, QStringLiteral("articleFormTitle")}, {kClients, QStringLiteral("clientsTitle")},
        {kClientEdit, QStringLiteral("clientFormTitle")}, {kClientForm, QStringLiteral("clientFormTitle")},
    };
    return keys.value(screen, screen);
}

const QStringList &allScreens()
{
    static const QStringList names = {kHomePage, kStandardLayout, kTransactions, kReports, kInfo,
                                      kSettings, kLoader,         kLogin,        kIntroPage, kCardPin,
                                      kArticles, kArticleEdit,    kArticleForm,  kClients,   kClientEdit,
                                      kClientForm};
    return names;
}

} // namespace

void setFactory(const QString &screen, Factory factory)
{
    factories().insert(screen, std::move(factory));
}

bool hasFactory(const QString &screen)
{
    return factories().contains(screen);
}

QWidget *create(const QString &screen, const ScreenArgs &args)
{
    if (const auto it = factories().constFind(screen); it != factories().cend() && *it)
        return (*it)(args);
    return new PlaceholderPage(screen, titleKey(screen), args.ownBottomBarIndex);
}

QStringList placeholders()
{
    QStringList out;
    for (const QString &name : allScreens())
        if (!hasFactory(name))
            out << name;
    return out;
}

} // namespace screens
