/*
 * Lists the print forms as pairs of key and factory and turns each pair into a row whose tap opens
 * the form in a modal. The forms are not built with the section but on the tap, so each opening
 * starts from a new form.
 */
#include "ui/widgets/settings/print_settings_section.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "ui/dialogs/my_modal.h"
#include "ui/widgets/settings/invoice_print_data.h"
#include "ui/widgets/settings/ips_qr_settings.h"
#include "ui/widgets/settings/pos_name_form.h"
#include "ui/widgets/settings/print_setup.h"
#include "ui/widgets/settings/printers_assignment.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QPushButton>
#include <QVBoxLayout>

QList<print_section::Entry> print_section::entries(DataService *data, bool cloud)
{
    QList<Entry> rows;
    // The factories keep only the pointer, so data has to outlive the rows.
    rows.append({QStringLiteral("printSetup"), [data] { return new PrintSetup(data); }});
    // The cloud variant therefore gets four rows and the other one five.
    if (!cloud)
        rows.append({QStringLiteral("printersAssign"), [data] { return new PrintersAssignment(data); }});
    rows.append({QStringLiteral("invoiceHead"), [data] { return new InvoicePrintData(data); }});
    rows.append({QStringLiteral("posName"), [data] { return new PosNameForm(data); }});
    rows.append({QStringLiteral("ipsQRSettings"), [data] { return new IpsQRSettings(data); }});
    return rows;
}

PrintSettingsSection::PrintSettingsSection(DataService *data, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(settings_rows::heading(l10n::tr(QStringLiteral("print")), this));
    SettingsRows rows(this, column);
    for (const print_section::Entry &entry : print_section::entries(data, DataService::isCloud())) {
        // make is a copy of the factory: the list is a temporary that is gone after the loop,
        // while the tap comes later.
        rows.addAction(entry.key, [this, make = entry.makeForm] {
            async::startDetached(myModal(this, make()), QStringLiteral("print settings form"));
        });
    }
    column->addStretch(1);
}
