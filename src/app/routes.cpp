#include "app/routes.h"

#include "ui/layouts/home_layout.h"
#include "ui/screens/help_page.h"
#include "ui/screens/screen_factories.h"

#include <stdexcept>

namespace routes {

namespace {

Navigator::Builder screen(const QString &name, int ownBottomBarIndex = -1)
{
    return [name, ownBottomBarIndex](const QVariantMap &arguments) {
        ScreenArgs args;
        args.ownBottomBarIndex = ownBottomBarIndex;
        args.routeArguments = arguments;
        return screens::create(name, args);
    };
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<Navigator::Route> table()
{
    return {
        {QStringLiteral("loading"), screen(screens::kLoader), {}},
        {QStringLiteral("login"), screen(screens::kLogin), {}},
        {QStringLiteral("intro"), screen(screens::kIntroPage), {}},
        {QStringLiteral("info"), screen(screens::kInfo, 3), {}},
        {QStringLiteral("reports"), screen(screens::kReports, 2), {}},
        {QStringLiteral("transactions"), screen(screens::kTransactions, 1), {}},
        {QStringLiteral("settings"), screen(screens::kSettings, 4), {}},
        {QStringLiteral("articles"), screen(screens::kArticles), {}},
        // In the pane the bare form, without the edit screen's own title bar.
        {QStringLiteral("articleForm"), screen(screens::kArticleEdit), screen(screens::kArticleForm)},
        {QStringLiteral("help"), [](const QVariantMap &) { return new HelpPage; }, {}},
        {QStringLiteral("clients"), screen(screens::kClients), {}},
        {QStringLiteral("clientsForm"), screen(screens::kClientEdit),
         [](const QVariantMap &arguments) -> QWidget * {
             if (arguments.value(QStringLiteral("isNewClient")).typeId() != QMetaType::Bool)
                 throw std::invalid_argument("the buyer form needs the truth value \"isNewClient\"");
             return screen(screens::kClientForm)(arguments);
         }},
        {QStringLiteral("cardPin"), screen(screens::kCardPin), {}},
    };
}

QStringList names()
{
    QStringList out;
    for (const Navigator::Route &route : table())
        out << route.name;
    return out;
}

QWidget *buildShell(const QString &name, const QVariantMap &arguments, const sales::Parts &sales)
{
    if (!name.isEmpty())
        return nullptr;
    std::optional<int> selectedIndex;
    if (arguments.contains(QStringLiteral("selectedIndex"))) {
        const QVariant value = arguments.value(QStringLiteral("selectedIndex"));
        if (!value.isNull()) {
            if (!isInteger(value))
                throw std::invalid_argument("the shell's \"selectedIndex\" must be an integer");
            selectedIndex = value.toInt();
        }
    }
    return new HomeLayout(selectedIndex, sales);
}

void install(Navigator *navigator, sales::Parts sales)
{
    navigator->setRoutes(table());
    navigator->setGeneratedRoute([sales = std::move(sales)](const QString &name, const QVariantMap &arguments) {
        return buildShell(name, arguments, sales);
    });
}

} // namespace routes
