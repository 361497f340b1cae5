#include "ui/screens/settings/settings_screen.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/backup_settings.h"
#include "ui/widgets/settings/bill_input_settings.h"
#include "ui/widgets/settings/cashiers_list.h"
#include "ui/widgets/settings/company_form.h"
#include "ui/widgets/settings/e_invoice_form.h"
#include "ui/widgets/settings/e_invoice_tax_list.h"
#include "ui/widgets/settings/general_settings.h"
#include "ui/widgets/settings/order_setup.h"
#include "ui/widgets/settings/print_settings_section.h"
#include "ui/widgets/settings/tax_list.h"
#include "ui/widgets/settings/settings_rows.h"
#include "ui/widgets/shell/my_navigation.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(DataService *data, bool showNavigation, QWidget *parent)
    : QWidget(parent), m_data(data)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    m_entries = new QWidget(this);
    m_column = new QVBoxLayout(m_entries);
    m_column->setContentsMargins(16, 16, 16, 16);
    page->addWidget(m_entries, 1);
    if (showNavigation)
        page->addWidget(new MyNavigation(4, {}, this));
    buildEntries();
    if (data) {
        QPointer<SettingsScreen> self(this);
        async::startDetached(
            [](QPointer<SettingsScreen> screen, DataService *state) -> QCoro::Task<> {
                co_await state->loadDeviceSettings();
                if (screen)
                    Q_EMIT screen->settingsLoaded();
            }(self, data),
            QStringLiteral("settings: read the middleware's settings"));
    }
}

void SettingsScreen::setAutologin(DataService *data, bool on)
{
    if (data && data->prefs() && !pref::kPrefAutologinEnabled.set(*data->prefs(), on))
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
    if (UiBridge *ui = UiBridge::instance())
        async::startDetached(ui->openPage(on ? QStringLiteral("loading") : QStringLiteral("login")),
                             QStringLiteral("settings: sign in again"));
}

void SettingsScreen::buildEntries()
{
    QLabel *title = settings_rows::heading(l10n::tr(QStringLiteral("settings")), m_entries, 1.3);
    m_column->addWidget(title);

    DataService *data = m_data;
    const bool admin = data && data->cashier() && data->cashier()->isAdmin.value_or(false);
    const bool general = data && data->cashierHasRights(QStringLiteral("settings"), QStringLiteral("generalSettings"));
    const bool print = data && data->cashierHasRights(QStringLiteral("settings"), QStringLiteral("print"));
    auto addButton = [this](const QString &key, const QString &name) {
        auto *button = new KitButton(l10n::tr(key), m_entries);
        button->setObjectName(QStringLiteral("settingsEntry_") + name);
        button->setKind(KitButton::Kind::Outlined);
        button->setMinimumHeight(52);
        m_column->addWidget(button);
        return button;
    };
    auto entry = [this, addButton](const QString &key, std::function<QWidget *()> makeForm, bool scrolls = true) {
        KitButton *button = addButton(key, key);
        connect(button, &QPushButton::clicked, this, [this, makeForm, scrolls] {
            MyModalOptions options;
            options.isScrollable = scrolls; // a list scrolls by itself
            async::startDetached(myModal(this, makeForm(), std::move(options)), QStringLiteral("settings form"));
        }, Qt::QueuedConnection);
    };
    if (general) {
        entry(QStringLiteral("generalSettings"), [data] {
            return new GeneralSettings(data, [data](bool on) { setAutologin(data, on); });
        });
        entry(QStringLiteral("invoiceInput"), [data] { return new InvoiceInputSettings(data); });
    }
    if (admin)
        entry(QStringLiteral("cashier"), [data] { return new CashiersList(data); }, false);
    if (print)
        entry(QStringLiteral("print"), [data] { return new PrintSettingsSection(data); });
    auto may = [data](const char *right) {
        return data && data->cashierHasRights(QStringLiteral("settings"), QString::fromLatin1(right));
    };
    if (may("articles"))
        entry(QStringLiteral("vatGroups"), [data] { return new TaxList(data); });
    if (may("eInvoice")) {
        entry(QStringLiteral("eInvoices"), [data] { return new EInvoiceForm(data); });
        entry(QStringLiteral("company"), [data] { return new CompanyForm(data); });
        entry(QStringLiteral("eInvoiceVatGroups"), [data] { return new EInvoiceTaxList(data); });
    }
    if (may("order"))
        entry(QStringLiteral("order"), [data] { return new OrderSetup(data); });
    if (may("backup") && !DataService::isCloud())
        entry(QStringLiteral("backup"), [data] { return new BackupSettings(data); });
    // The catalogue's screens are routes of their own; until the settings tree holds them,
    // this list opens them.
    auto screen = [this, addButton](const QString &key, const QString &route) {
        connect(addButton(key, route), &QPushButton::clicked, this,
                [this, route] { AdaptiveLayoutRoute::pushNamed(this, route); }, Qt::QueuedConnection);
    };
    if (general) {
        screen(QStringLiteral("clientsTitle"), QStringLiteral("clients"));
        screen(QStringLiteral("articlesTitle"), QStringLiteral("articles"));
    }
    if (!general && !admin && !print && !may("articles") && !may("eInvoice") && !may("order") && !may("backup")) {
        auto *notice = new QLabel(l10n::tr(QStringLiteral("settingsNotAllowed")), m_entries);
        notice->setObjectName(QStringLiteral("settingsNotAllowed"));
        notice->setWordWrap(true);
        m_column->addWidget(notice);
    }
    m_column->addStretch(1);
}
