/*
 * Builds the table of settings sections and rows, decides which of them a context may see, and
 * opens the one that was tapped. The small factories make the predicates and rows that sections()
 * puts together; listedRows() and isListed() run those predicates, and open() follows whichever
 * target a row holds. Predicates look at the Context they are handed on each call, while the form
 * and action closures keep the DataService pointer from Deps, so that object has to be alive
 * whenever a form is built or an action runs.
 */
#include "ui/screens/settings/settings_tree.h"

#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/articles/article_screens.h"
#include "ui/widgets/settings/backup_settings.h"
#include "ui/widgets/settings/bill_input_settings.h"
#include "ui/widgets/settings/cashiers_list.h"
#include "ui/widgets/settings/company_form.h"
#include "ui/widgets/settings/customer_display_setup.h"
#include "ui/widgets/settings/e_invoice_form.h"
#include "ui/widgets/settings/e_invoice_tax_list.h"
#include "ui/widgets/settings/general_settings.h"
#include "ui/widgets/settings/invoice_print_data.h"
#include "ui/widgets/settings/ips_qr_settings.h"
#include "ui/widgets/settings/lpfr_url_form.h"
#include "ui/widgets/settings/order_setup.h"
#include "ui/widgets/settings/pos_name_form.h"
#include "ui/widgets/settings/print_setup.h"
#include "ui/widgets/settings/printers_assignment.h"
#include "ui/widgets/settings/pt_setup.h"
#include "ui/widgets/settings/scale_setup.h"
#include "ui/widgets/settings/tax_list.h"
#include "ui/widgets/settings/vpfr_form.h"

namespace settings_tree {

// The key is captured by value, so the predicate may outlive the caller's string. Without a data
// service the answer is no, and the right is looked up again on each call, so a change of cashier
// shows at the next build.
Listed right(const QString &key)
{
    return [key](const Context &c) {
        return c.data && c.data->cashierHasRights(QStringLiteral("settings"), key);
    };
}

// The cashier is tested before its field is read, and an unset isAdmin counts as false: with
// nobody signed in, or with the role unknown, the section stays hidden.
Listed administrator()
{
    return [](const Context &c) {
        return c.data && c.data->cashier() && c.data->cashier()->isAdmin.value_or(false);
    };
}

// Wraps right() and tests cloud mode first, so in cloud mode the answer is no whatever rights the
// cashier has. On a section this removes the whole block, where notCloud() on a row removes just
// that row.
Listed deviceRight(const QString &key)
{
    Listed allowed = right(key);
    return [allowed](const Context &c) { return !c.cloud && allowed(c); };
}

// Looks at the mode alone and not at the cashier; the rows using it depend on their section's
// predicate for the right.
Listed notCloud()
{
    return [](const Context &c) { return !c.cloud; };
}

Listed always()
{
    return [](const Context &) { return true; };
}

// Each of the three row factories fills just one of form, route and action, which is what lets
// open() choose by testing which one is set. The form is a function and not a widget, so nothing
// is built until the row is opened.
Row formRow(QString key, QString icon, Listed listed, std::function<QWidget *()> form, bool scrolls,
            std::optional<QString> anchor)
{
    Row row;
    row.key = std::move(key);
    row.icon = std::move(icon);
    row.listed = std::move(listed);
    row.form = std::move(form);
    row.formScrolls = scrolls;
    row.anchor = std::move(anchor);
    return row;
}

// Leaves formScrolls and anchor at their defaults, since open() reads them for forms only.
Row routeRow(QString key, QString icon, Listed listed, QString route)
{
    Row row;
    row.key = std::move(key);
    row.icon = std::move(icon);
    row.listed = std::move(listed);
    row.route = std::move(route);
    return row;
}

// The action is given its widget when the row is opened, so the table itself holds no pointer to a
// widget.
Row actionRow(QString key, QString icon, Listed listed, std::function<void(QWidget *)> action)
{
    Row row;
    row.key = std::move(key);
    row.icon = std::move(icon);
    row.listed = std::move(listed);
    row.action = std::move(action);
    return row;
}

namespace {

// Takes a finished row and returns it changed, so it can wrap a factory call inside the table. An
// empty largeIcon keeps the icon the row has: "salesman" passes none and stays with
// "person_search", while "clients" has its "edit" icon replaced by "person_search".
Row withLargeKey(Row row, QString largeKey, QString largeIcon = {})
{
    row.largeKey = std::move(largeKey);
    if (!largeIcon.isEmpty())
        row.icon = std::move(largeIcon);
    return row;
}

// A section made here has no content function, so isListed() accepts it only while at least one of
// its rows is listed.
Section rowsSection(QString key, Listed listed, QList<Row> rows, Section::LargePage page, bool other = false)
{
    Section section;
    section.key = std::move(key);
    section.listed = std::move(listed);
    section.rows = std::move(rows);
    section.largePage = page;
    section.other = other;
    return section;
}

} // namespace

// The order of the returned list is the order on the screen. Calling this creates closures and no
// widgets; a form comes into being when its function is called.
QList<Section> sections(const Deps &deps)
{
    // Copied out of deps because the closures below capture these values and live on after the
    // reference is gone.
    DataService *data = deps.data;
    std::function<void(bool)> autologin = deps.autologin;
    using Page = Section::LargePage;
    // A function that returns a function: the outer call fixes the mode, the inner one waits for
    // the widget of the tap. The rows for adding, subtracting and setting a quantity differ in
    // that mode alone.
    auto stock = [data](stock_rules::Mode mode) {
        return [data, mode](QWidget *context) { articles_menu::openStockEditor(context, data, mode); };
    };

    // This section and the next carry a content function and no rows, so their right alone decides
    // whether they are listed.
    Section general;
    general.key = QStringLiteral("generalSettings");
    general.listed = right(QStringLiteral("generalSettings"));
    general.content = [data, autologin]() -> QWidget * { return new GeneralSettings(data, autologin); };
    Section input;
    input.key = QStringLiteral("invoiceInput");
    // The same right as the section above, so the two appear and disappear together.
    input.listed = right(QStringLiteral("generalSettings"));
    input.content = [data]() -> QWidget * { return new InvoiceInputSettings(data); };

    // Row keys are unique only within a section: "edit" occurs in articles, eInvoices and clients,
    // so a row has to be found through its section. A section's key may also differ from the key
    // of its right, as with "eInvoices" and "eInvoice" or "payment_terminal" and
    // "paymentTerminal"; changing one must not change the other. The lists of tax groups and
    // cashiers pass false for scrolling because they scroll by themselves.
    return {
        general,
        input,
        rowsSection(QStringLiteral("print"), right(QStringLiteral("print")),
                    {
                        formRow(QStringLiteral("printSetup"), QStringLiteral("print"), always(),
                                [data]() -> QWidget * { return new PrintSetup(data); }),
                        formRow(QStringLiteral("printersAssign"), QStringLiteral("print"), notCloud(),
                                [data]() -> QWidget * { return new PrintersAssignment(data); }),
                        formRow(QStringLiteral("invoiceHead"), QStringLiteral("receipt"), always(),
                                [data]() -> QWidget * { return new InvoicePrintData(data); }),
                        formRow(QStringLiteral("posName"), QStringLiteral("edit"), always(),
                                [data]() -> QWidget * { return new PosNameForm(data); }),
                        formRow(QStringLiteral("ipsQRSettings"), QStringLiteral("qr_code_scanner"), always(),
                                [data]() -> QWidget * { return new IpsQRSettings(data); }),
                    },
                    Page::Modal),
        rowsSection(QStringLiteral("articles"), right(QStringLiteral("articles")),
                    {
                        routeRow(QStringLiteral("edit"), QStringLiteral("edit"), always(), QStringLiteral("articles")),
                        actionRow(QStringLiteral("categories"), QStringLiteral("account_tree"), always(),
                                  [data](QWidget *context) { articles_menu::openCategories(context, data); }),
                        actionRow(QStringLiteral("addQuantity"), QStringLiteral("plus"), always(),
                                  stock(stock_rules::Mode::Add)),
                        actionRow(QStringLiteral("subQuantity"), QStringLiteral("minus"), always(),
                                  stock(stock_rules::Mode::Sub)),
                        actionRow(QStringLiteral("setQuantity"), QStringLiteral("edit_note"), always(),
                                  stock(stock_rules::Mode::Set)),
                        formRow(QStringLiteral("vatGroups"), QStringLiteral("list"), always(),
                                [data]() -> QWidget * { return new TaxList(data); }, false),
                    },
                    Page::Pane),
        rowsSection(QStringLiteral("pfrSettings"), right(QStringLiteral("pfrSettings")),
                    {
                        formRow(QStringLiteral("lpfr"), QStringLiteral("link"), notCloud(),
                                [data]() -> QWidget * { return new LpfrUrlForm(data); }),
                        formRow(QStringLiteral("vpfr"), QStringLiteral("shield"), always(),
                                [data]() -> QWidget * { return new VpfrForm(data); }),
                    },
                    Page::Pane),
        rowsSection(QStringLiteral("eInvoices"), right(QStringLiteral("eInvoice")),
                    {
                        formRow(QStringLiteral("edit"), QStringLiteral("edit"), always(),
                                [data]() -> QWidget * { return new EInvoiceForm(data); }),
                        formRow(QStringLiteral("company"), QStringLiteral("account_tree"), always(),
                                [data]() -> QWidget * { return new CompanyForm(data); }),
                        formRow(QStringLiteral("eInvoiceVatGroups"), QStringLiteral("list"), always(),
                                [data]() -> QWidget * { return new EInvoiceTaxList(data); }),
                    },
                    Page::Pane),
        rowsSection(QStringLiteral("clients"), right(QStringLiteral("clients")),
                    {withLargeKey(routeRow(QStringLiteral("edit"), QStringLiteral("edit"), always(),
                                           QStringLiteral("clients")),
                                  QStringLiteral("clients"), QStringLiteral("person_search"))},
                    Page::Modal, true),
        rowsSection(QStringLiteral("salesman"), administrator(),
                    {withLargeKey(formRow(QStringLiteral("change"), QStringLiteral("person_search"), always(),
                                          [data]() -> QWidget * { return new CashiersList(data); }, false),
                                  QStringLiteral("salesman"))},
                    Page::Modal, true),
        rowsSection(QStringLiteral("order"), right(QStringLiteral("order")),
                    {formRow(QStringLiteral("order"), QStringLiteral("receipt"), always(),
                             [data]() -> QWidget * { return new OrderSetup(data); })},
                    Page::Modal, true),
        rowsSection(QStringLiteral("customerDisplay"), deviceRight(QStringLiteral("customerDisplay")),
                    {formRow(QStringLiteral("customerDisplay"), QStringLiteral("smartphone"), always(),
                             [data]() -> QWidget * { return new CustomerDisplaySetup(data); })},
                    Page::Modal, true),
        rowsSection(QStringLiteral("scale"), deviceRight(QStringLiteral("scale")),
                    {formRow(QStringLiteral("scale"), QStringLiteral("scale"), always(),
                             [data]() -> QWidget * { return new ScaleSetup(data); })},
                    Page::Modal, true),
        rowsSection(QStringLiteral("payment_terminal"), deviceRight(QStringLiteral("paymentTerminal")),
                    {formRow(QStringLiteral("payment_terminal"), QStringLiteral("payments"), always(),
                             [data]() -> QWidget * { return new PtSetup(data); })},
                    Page::Modal, true),
        rowsSection(QStringLiteral("backup"), deviceRight(QStringLiteral("backup")),
                    {formRow(QStringLiteral("backup"), QStringLiteral("attach_file"), always(),
                             [data]() -> QWidget * { return new BackupSettings(data); })},
                    Page::Modal, true),
    };
}

// Filters by the section first and then by row, keeping the table's order. In cloud mode, for
// example, "pfrSettings" yields "vpfr" alone, since "lpfr" is bound to notCloud(). The rows are
// copies and stay valid without the section.
QList<Row> listedRows(const Section &section, const Context &context)
{
    QList<Row> out;
    // A section without a predicate is treated as not listed.
    if (!section.listed || !section.listed(context))
        return out;
    // Rows work the other way round: one without a predicate is listed.
    for (const Row &row : section.rows)
        if (!row.listed || row.listed(context))
            out.append(row);
    return out;
}

bool isListed(const Section &section, const Context &context)
{
    // Tested here as well, because a section with content would otherwise be accepted below
    // without its right.
    if (!section.listed || !section.listed(context))
        return false;
    // A body of its own is enough: the general section has no rows and is still listed. Otherwise
    // an empty result, such as all rows being left out in this mode, hides the section.
    return section.content || !listedRows(section, context).isEmpty();
}

bool offersWarrantyCard(const QString &model)
{
    // Case and punctuation count: "TPS900" matches, "tps900" does not.
    return model == u"TPS900" || model == u"i9100/W";
}

// The targets are tested in the order form, route, action, and the first one set wins. A row with
// none of them does nothing.
void open(const Row &row, QWidget *context)
{
    if (row.form) {
        MyModalOptions options;
        // The sheet must not add scrolling of its own around a list that already scrolls.
        options.isScrollable = row.formScrolls;
        options.anchor = row.anchor;
        // Each opening calls the factory again, so a form starts fresh and keeps nothing from the
        // last time. The row's key goes into the label of the detached task, which tells the rows
        // apart there.
        async::startDetached(myModal(context, row.form(), std::move(options)), QStringLiteral("settings: ") + row.key);
    } else if (!row.route.isEmpty()) {
        // On a large window a route that is no menu opens in the pane.
        AdaptiveLayoutRoute::pushNamed(context, row.route);
    } else if (row.action) {
        row.action(context);
    }
}

} // namespace settings_tree
