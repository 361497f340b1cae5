// The sections of the settings screen and their rows, as one table. Each section and each
// row says when it is listed (rights, cloud mode, the device model) and what a tap opens:
// a form on a sheet (or in the pane), a named route, or an action of its own. The screen
// shows the table in two ways: small and medium windows as expandable blocks, large ones
// as one row per section that opens the section's rows as a page. A section whose rows
// are all left out is not listed.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DataService;
class QWidget;

namespace settings_tree {

// What the predicates look at, read on every build.
struct Context
{
    DataService *data = nullptr;
    bool cloud = false;
    QString model; // DataService::model of the device data
};

using Listed = std::function<bool(const Context &)>;

// Listed for the signed-in cashier with the right ("settings", key); fails closed.
Listed right(const QString &key);
// The cashier is an administrator.
Listed administrator();
// Outside cloud mode, with the right ("settings", key).
Listed deviceRight(const QString &key);
Listed notCloud();
Listed always();

struct Row
{
    QString key;      // title (translation key) and object name "settingsRow_<key>"
    QString largeKey; // the title in the large "others" page; key when empty
    QString icon;
    Listed listed;
    // One of these: a form opened through myModal, a named route, or an action.
    std::function<QWidget *()> form;
    bool formScrolls = true;
    std::optional<QString> anchor; // the help anchor of the form's sheet
    QString route;
    std::function<void(QWidget *context)> action;
};

// A form factory row; a list that scrolls by itself passes scrolls = false.
Row formRow(QString key, QString icon, Listed listed, std::function<QWidget *()> form, bool scrolls = true,
            std::optional<QString> anchor = std::nullopt);
Row routeRow(QString key, QString icon, Listed listed, QString route);
Row actionRow(QString key, QString icon, Listed listed, std::function<void(QWidget *)> action);

struct Section
{
    enum class LargePage {
        Modal, // the section's page through myModal
        Pane,  // the section's page as the secondary pane's first page
    };

    QString key; // title and object name "settingsSection_<key>"
    Listed listed;
    // Its body: a form of its own (general, bill input) or its rows.
    std::function<QWidget *()> content;
    QList<Row> rows;
    LargePage largePage = LargePage::Modal;
    // One of "the others": a block of its own on small windows, gathered under the one row
    // "others" on large ones.
    bool other = false;
};

// What the table's forms are built with.
struct Deps
{
    DataService *data = nullptr;
    // The screen's own step of the autologin switch.
    std::function<void(bool)> autologin;
};

// The table, in the screen's order.
QList<Section> sections(const Deps &deps);

// The section's rows that are listed now.
QList<Row> listedRows(const Section &section, const Context &context);
// The section is listed: its own predicate, and a body or at least one listed row.
bool isListed(const Section &section, const Context &context);

// The warranty card is offered on these models only (exact names).
bool offersWarrantyCard(const QString &model);

// Opens what the row opens, from context.
void open(const Row &row, QWidget *context);

} // namespace settings_tree
