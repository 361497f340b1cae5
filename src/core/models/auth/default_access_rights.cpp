/*
 * Builds the default rights once and hands out one shared, constant table. Within a group all
 * rights start with the same value: true everywhere except in "settings", where they are false.
 */
#include "core/models/auth/default_access_rights.h"

namespace {

AccessRights buildTable()
{
    // Keys are added in the order given, and the object keeps that order, so moving a name in a
    // list below moves it for readers of the table.
    const auto group = [](std::initializer_list<const char *> rights, bool value) {
        Json map = Json::object();
        for (const char *right : rights)
            map[right] = value;
        return map;
    };

    AccessRights table = Json::object();
    // Invoice and transaction types are named by their member names, so a right can be
    // looked up from the type being issued.
    table["invoice"] = group({"invoiceCreate", "Normal", "Proforma", "Copy", "Training",
                              "Advance", "Sale", "Refund", "eInvoice", "order", "discount",
                              "removeItems", "changePrice"},
                             true);
    table["transactions"] = group({"invoiceOverview", "eInvoiceOverview", "eDespatchOverview"},
                                  true);
    table["info"] = group({"infoView"}, true);
    // Some of these names also stand in the inheritance table of cashier.cpp; renaming one here
    // means renaming it there.
    table["reports"] = group({"reports", "overview", "dailyReport", "taxReport",
                              "saleByCashier", "saleByPaymentTypes", "saleByArticles",
                              "saleByCategories", "transactions", "advanceReceiptsReport",
                              "advanceReceiptsReportOpen", "advanceReceiptsReportClosed",
                              "inventoryReport", "inventoryReportAll",
                              "inventoryReportWithQty", "sentEmails", "invoiceToEmail"},
                             true);
    // A right has meaning only together with its group: "eInvoice" and "order" are true under
    // "invoice" but false here.
    table["settings"] = group({"generalSettings", "print", "articles", "pfrSettings",
                               "eInvoice", "clients", "order", "customerDisplay", "scale",
                               "paymentTerminal", "backup", "salesman", "quantity"},
                              false);
    return table;
}

} // namespace

const AccessRights &defaultAccessRights()
{
    // A function-local static is initialised on the first call, even when threads race for it, and
    // the returned reference stays valid until the program ends.
    static const AccessRights table = buildTable();
    return table;
}
