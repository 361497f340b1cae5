/*
 * Turns a screen name into a page. ScreenCatalog looks up the factory added under that name and
 * calls it with the arguments; a name without one gets a PlaceholderPage titled through titleKey.
 * The free create function adds the case of a null catalog, which gives the plain page for every
 * name.
 */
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
    // A name missing from the table serves as its own title key.
    return keys.value(screen, screen);
}

const QStringList &allScreens()
{
    // placeholders() checks only these names, so a new screen has to be listed here to be
    // reported.
    static const QStringList names = {kHomePage, kStandardLayout, kTransactions, kReports, kInfo,
                                      kSettings, kLoader,         kLogin,        kIntroPage, kCardPin,
                                      kArticles, kArticleEdit,    kArticleForm,  kClients,   kClientEdit,
                                      kClientForm};
    return names;
}

} // namespace

QWidget *createPlaceholder(const QString &screen, const ScreenArgs &args)
{
    // Only the bottom bar index is passed on; the plain page does not get the route arguments.
    return new PlaceholderPage(screen, titleKey(screen), args.ownBottomBarIndex);
}

QWidget *create(const ScreenCatalog *catalog, const QString &screen, const ScreenArgs &args)
{
    return catalog ? catalog->create(screen, args) : createPlaceholder(screen, args);
}

} // namespace screens

void ScreenCatalog::add(const QString &screen, screens::Factory factory)
{
    // Adding a name again replaces its earlier factory.
    m_factories.insert(screen, std::move(factory));
}

bool ScreenCatalog::has(const QString &screen) const
{
    return m_factories.contains(screen);
}

QWidget *ScreenCatalog::create(const QString &screen, const ScreenArgs &args) const
{
    // The *it test skips an empty factory, since calling an empty std::function throws.
    if (const auto it = m_factories.constFind(screen); it != m_factories.cend() && *it)
        return (*it)(args);
    return screens::createPlaceholder(screen, args);
}

QStringList ScreenCatalog::placeholders() const
{
    QStringList out;
    // The result follows the order of allScreens, not that of the hash, which has no fixed order.
    for (const QString &name : screens::allScreens())
        if (!has(name))
            out << name;
    return out;
}
