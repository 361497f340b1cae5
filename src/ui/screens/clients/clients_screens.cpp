/*
 * Builds the buyer pages from route arguments and registers them in the screen catalogue. One
 * factory yields either the full clients screen or a bare picker that answers a waiting object;
 * two others wrap the same buyer form, with or without an app bar. formOptions turns the arguments
 * into form options, so the "client", "isNewClient" and "title" keys pushed by the list and the
 * company search must match those read here.
 */
#include "ui/screens/clients/clients_screens.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/client_list_model.h"
#include "ui/screens/clients/client_form.h"
#include "ui/screens/clients/clients_list.h"
#include "ui/screens/clients/companies_search.h"
#include "ui/screens/screen_factories.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/shell/app_bar_page.h"

#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Absent arguments are harmless: a missing "client" is an invalid QVariant that cannot convert, so
// the optional stays empty, and a missing "isNewClient" reads as false.
ClientForm::Options formOptions(const QVariantMap &arguments)
{
    ClientForm::Options options;
    const QVariant client = arguments.value(QStringLiteral("client"));
    if (client.canConvert<Client>())
        options.client = client.value<Client>();
    options.isNewClient = arguments.value(QStringLiteral("isNewClient")).toBool();
    return options;
}

// The clients screen's registry search: a picked company opens a new buyer's form.
void openCompanySearch(QWidget *context, DataService *state)
{
    CompaniesSearch::Options options;
    options.showAdd = true;
    options.onSelected = [](const CompanySearch &company, QWidget *search) {
        // The window is taken before the layer is dismissed, since the search widget may go with
        // the layer while the route still needs a widget to start from.
        QWidget *opener = search ? search->window() : nullptr;
        if (ModalLayer *layer = search ? ModalLayer::enclosing(search) : nullptr)
            layer->dismiss();
        // This road identifies the buyer by its tax id alone (type 10, also for a budget
        // user); the form's own company button and a registry row's add button give type
        // 12 with the budget id.
        AdaptiveLayoutRoute::pushNamed(opener, QStringLiteral("clientsForm"),
                                       {{QStringLiteral("title"), l10n::tr(QStringLiteral("clientsNew"))},
                                        {QStringLiteral("client"), QVariant::fromValue(Client::fromCompany(company))},
                                        {QStringLiteral("isNewClient"), true}});
    };
    CompaniesSearch::open(context, state, std::move(options));
}

QWidget *clientsScreen(DataService *state, const ScreenArgs &args)
{
    ClientsList::Options list;
    if (args.routeArguments.value(QStringLiteral("picker")).toBool()) {
        // The e-mail dialog's picker: the buyer's e-mail goes to the dialog, which closes it.
        const QPointer<QObject> target = args.routeArguments.value(QStringLiteral("pickerTarget")).value<QObject *>();
        list.isPicker = true;
        // The target is called by method name, so its type need not be known here, but it must
        // offer takePickedEmail(QString) to Qt's meta-object system. It is held weakly, and
        // nothing is sent once it is gone. A buyer without an e-mail sends an empty string.
        const auto answer = [target](const Client &client) {
            if (target)
                QMetaObject::invokeMethod(target, "takePickedEmail", Q_ARG(QString, client.email.value_or(QString())));
        };
        // A tapped row, a single scanned hit and a newly stored buyer all give the same answer, so
        // adding a buyer from the picker also completes the pick.
        list.onSelected = answer;
        list.onAdded = answer;
        auto *picker = new ClientsList(state, std::move(list));
        // Replaces the "clientsList" name set by the constructor; a lookup in picker mode must use
        // this one.
        picker->setObjectName(QStringLiteral("clientsPicker"));
        return picker;
    }
    // No callbacks are set here, so tapped rows and the add button open the form route.
    auto *body = new ClientsList(state, std::move(list));
    auto *search = new QToolButton;
    search->setObjectName(QStringLiteral("clientsCompanySearch"));
    search->setIcon(kit::icon(QStringLiteral("person_search"), kit::primary(body)));
    search->setToolTip(l10n::tr(QStringLiteral("companySearch")));
    search->setAutoRaise(true);
    search->setMinimumSize(kit::kMinTouch, kit::kMinTouch);
    QWidget *screen = app_bar_page::page(l10n::tr(QStringLiteral("clients")), body,
                                         {search, new HelpIcon(QStringLiteral("komitenti"))}, QStringLiteral("clientsScreen"));
    // With the screen as context object the connection ends when the screen is destroyed. The
    // state is captured as a plain pointer and must outlive the screen.
    QObject::connect(search, &QToolButton::clicked, screen, [screen, state] { openCompanySearch(screen, state); });
    return screen;
}

// Adds the title bar and scrolling around the form. The title comes from the caller's arguments
// and is empty if none was given.
QWidget *clientEdit(DataService *state, const ScreenArgs &args)
{
    auto *form = new ClientForm(state, formOptions(args.routeArguments));
    return app_bar_page::page(args.routeArguments.value(QStringLiteral("title")).toString(),
                              app_bar_page::scrolledCentred(form), {}, QStringLiteral("clientEdit"));
}

} // namespace

// The factories keep the plain state pointer and use it each time a screen is built, so it must
// stay valid for as long as the catalogue can be asked for one.
void registerClientScreens(ScreenCatalog &catalog, DataService *state)
{
    catalog.add(screens::kClients, [state](const ScreenArgs &args) { return clientsScreen(state, args); });
    catalog.add(screens::kClientEdit, [state](const ScreenArgs &args) { return clientEdit(state, args); });
    // The bare form, without bar or scroll area, for a place that supplies its own surroundings.
    catalog.add(screens::kClientForm, [state](const ScreenArgs &args) -> QWidget * {
        return new ClientForm(state, formOptions(args.routeArguments));
    });
}
