/*
 * Builds the rows from local preferences, the middleware's device settings and the current
 * language. Preference rows write and rebuild at once; middleware rows go through saveSetting(),
 * which sets m_saving during the post and rebuilds from what the data service holds afterwards.
 * Switching off receipt syncing and changing the PIN length ask a yes/no question first. The
 * coroutines can outlive the page, so they hold a QPointer to it and check it before they touch
 * the page again after a wait.
 */
#include "ui/widgets/settings/general_settings.h"

#include "core/localization/locales.h"
#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/settings_choices.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/widgets/settings/invoice_types_form.h"
#include "ui/widgets/settings/payment_types_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Takes the result of a preference write and speaks up only on a failure; a successful write stays
// silent.
void kept(bool stored)
{
    if (!stored)
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
}

QString currentLanguageName()
{
    // A locale key that is not in the table is shown as it is, so the language row is not left
    // blank by an unknown key.
    const std::optional<LocaleId> locale = locales::localeForKey(Localization::instance()->localeKey());
    return locale ? locales::languageName(*locale) : Localization::instance()->localeKey();
}

} // namespace

GeneralSettings::GeneralSettings(DataService *data, std::function<void(bool)> autologin, QWidget *parent)
    : RowsPage(data, parent), m_autologin(std::move(autologin))
{
    build();
}

void GeneralSettings::setScreenWidth(int width)
{
    // The same width again changes no row, so the rebuild is spared.
    if (width == m_screenWidth)
        return;
    m_screenWidth = width;
    refresh();
}

int GeneralSettings::screenWidth() const
{
    // Without a set width the whole window is measured, not this page, which may be only a part of
    // it.
    return m_screenWidth > 0 ? m_screenWidth : window()->width();
}

void GeneralSettings::resizeEvent(QResizeEvent *event)
{
    RowsPage::resizeEvent(event);
    // The "input" start tab exists only on narrow screens.
    if ((screenWidth() >= pref::kHomeTilesMinWidth) != m_builtWide)
        refresh();
}

std::optional<std::pair<QString, QString>> GeneralSettings::requiredRight() const
{
    return std::pair{QStringLiteral("settings"), QStringLiteral("generalSettings")};
}

void GeneralSettings::setPreference(const pref::Switch &key, bool on)
{
    if (Preferences *prefs = state()->prefs())
        kept(key.set(*prefs, on));
    // Runs after a failed write too, so that the switch returns to the stored value.
    refresh();
}

void GeneralSettings::buildRows(SettingsRows &rows)
{
    DataService *data = state();
    Preferences *prefs = data->prefs();
    // Nearly every row reads a preference, so without a store the page stays empty.
    if (!prefs)
        return;
    // The bill panel's readers take these two as on while absent; the rows show them as
    // stored, so they are stored as on first.
    for (const pref::Switch &key : {pref::kLongPressPrint, pref::kVatChangeOnInvoiceAllowed})
        if (!key.isStored(*prefs))
            key.set(*prefs, true);
    const std::optional<Json> &settings = data->deviceSettings();
    // No cashier, or one without the flag, counts as no admin, and the two PIN rows are left out.
    const bool admin = data->cashier() && data->cashier()->isAdmin.value_or(false);
    const bool autologin = pref::kPrefAutologinEnabled.isOn(*prefs);

    rows.addAction(QStringLiteral("language"), [this] {
        async::startDetached(pickLanguage(), QStringLiteral("settings: language"));
    }, currentLanguageName());

    // Autologin and logout after a receipt exclude each other. Switching autologin on first turns
    // the logout off, both in the preference and in the data service's running state, and only
    // then calls m_autologin, which signs in again and should find the logout already off.
    rows.addSwitch(QStringLiteral("autologin"), autologin, [this](bool on) {
        Preferences *store = state()->prefs();
        if (on && store && pref::kPostPrintLogout.isOn(*store)) {
            kept(pref::kPostPrintLogout.set(*store, false));
            state()->setPostPrintLogout(false);
        }
        if (m_autologin)
            m_autologin(on);
        refresh();
    });
    // The data service has its own copy of this flag, so it is told as well as the preference. The
    // row is locked while autologin is on, the other half of the exclusion above.
    rows.addSwitch(QStringLiteral("postPrintLogout"), pref::kPostPrintLogout.isOn(*prefs), [this](bool on) {
        state()->setPostPrintLogout(on);
        setPreference(pref::kPostPrintLogout, on);
    }, !autologin);
    rows.addSwitch(QStringLiteral("showQuantityOnArticleCard"), pref::kShowQuantityOnArticleCard.isOn(*prefs),
                   [this](bool on) { setPreference(pref::kShowQuantityOnArticleCard, on); });
    // The post carries only this one setting. While a save runs, m_saving locks this row and the
    // other switches and drop-downs over the middleware's settings, so none of them can start a
    // second post meanwhile.
    rows.addSwitch(QStringLiteral("refundCopy"), mw_settings::kIssueCopyOnRefund.isOn(settings), [this](bool on) {
        async::startDetached(saveSetting(mw_settings::kIssueCopyOnRefund.partial(on), QStringLiteral("refundCopyError")),
                             QStringLiteral("settings: refund copy"));
    }, !m_saving);
    rows.addSwitch(QStringLiteral("autoResetTotalsAndCash"), mw_settings::kAutoResetTotalsAndCash.isOn(settings),
                   [this](bool on) {
                       async::startDetached(saveSetting(mw_settings::kAutoResetTotalsAndCash.partial(on),
                                                        QStringLiteral("refundCopyError")),
                                            QStringLiteral("settings: auto reset"));
                   }, !m_saving);
    // The row for sending receipts online is left out in cloud mode.
    if (!DataService::isCloud()) {
        rows.addSwitch(QStringLiteral("onlineTransaction"), mw_settings::kSyncReceipts.isOn(settings), [this](bool on) {
            async::startDetached(changeSyncReceipts(on), QStringLiteral("settings: online transactions"));
        }, !m_saving);
    }
    rows.addSwitch(QStringLiteral("openAccounts"), pref::kOpenAccounts.isOn(*prefs), [this](bool on) {
        if (Preferences *store = state()->prefs())
            kept(pref::kOpenAccounts.set(*store, on));
        // Switching on also has the data service select the default position. That runs detached,
        // so refresh() does not wait for it; switching off leaves the position alone.
        if (on)
            async::startDetached(state()->selectDefaultPosition(), QStringLiteral("settings: default position"));
        refresh();
    });
    rows.addSwitch(QStringLiteral("autoPrintOrderAfterFiscal"), pref::kAutoPrintOrderAfterFiscal.isOn(*prefs),
                   [this](bool on) { setPreference(pref::kAutoPrintOrderAfterFiscal, on); });
    // Keeping the payment types is offered only where the data service reports limited ones.
    if (data->hasLimitedPaymentTypes()) {
        rows.addSwitch(QStringLiteral("persistPaymentTypes"), pref::kPersistPaymentTypes.isOn(*prefs),
                       [this](bool on) { setPreference(pref::kPersistPaymentTypes, on); });
    }
    rows.addAction(QStringLiteral("invoiceTypes"), [this] {
        async::startDetached(myModal(this, new InvoiceTypesForm(state())), QStringLiteral("invoice types"));
    });
    rows.addAction(QStringLiteral("paymentTypes"), [this] {
        async::startDetached(myModal(this, new PaymentTypesForm(state())), QStringLiteral("payment types"));
    });
    if (admin) {
        QStringList lengths;
        // Both limits are offered: a minimum of 4 and a maximum of 6 would give "4", "5" and "6".
        // The items are plain numbers, so toInt() in the handler reads them back exactly.
        for (int n = mw_settings::kMinPinLength; n <= mw_settings::kMaxPinLength; ++n)
            lengths.append(QString::number(n));
        // With no stored length the default is shown as selected, but it is not written.
        const qint64 length = mw_settings::kPinLength.get(settings).value_or(mw_settings::kDefaultPinLength);
        QComboBox *choice = rows.addChoice(QStringLiteral("selectPinLength"), lengths, QString(),
                                           QString::number(length), [this](const QString &value) {
                                               async::startDetached(changePinLength(value.toInt()),
                                                                    QStringLiteral("settings: PIN length"));
                                           });
        choice->setEnabled(!m_saving);
        rows.addSwitch(QStringLiteral("pinOnlyLogin"), pref::kPinOnlyLogin.isOn(*prefs),
                       [this](bool on) { setPreference(pref::kPinOnlyLogin, on); });
    }
    // Each layout preference is passed with its own image format preference, because the two are
    // written together.
    addLayoutChoice(rows, QStringLiteral("selectReceiptLayoutEmail"), pref::kReceiptLayoutEmail,
                    pref::kImageFormatEmail);
    addLayoutChoice(rows, QStringLiteral("selectReceiptLayoutPreview"), pref::kReceiptLayoutPreview,
                    pref::kImageFormatPreview);
    // With no stored position the selection is an empty text, which is none of the five values, so
    // the row does not claim a choice that was never made.
    QComboBox *gtin = rows.addChoice(
        QStringLiteral("receiptGtinPosition"),
        {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Down"),
         QStringLiteral("None")},
        QStringLiteral("receiptGtinPosition_"), mw_settings::kReceiptGtinPosition.get(settings).value_or(QString()),
        [this](const QString &value) {
            async::startDetached(saveSetting(mw_settings::kReceiptGtinPosition.partial(rec::out(value)),
                                             QStringLiteral("error")),
                                 QStringLiteral("settings: article code position"));
        });
    gtin->setEnabled(!m_saving);
    addHomeTabs(rows);
}

void GeneralSettings::addLayoutChoice(SettingsRows &rows, const QString &key, const pref::TextOr &layout,
                                      const pref::Key<QString> &format)
{
    // Both layout rows share the labels of the e-mail row; the A4 invoice comes as a PDF.
    rows.addChoice(key, {QStringLiteral("Slip"), QStringLiteral("Invoice")}, QStringLiteral("selectReceiptLayoutEmail_"),
                   layout.value(*state()->prefs()), [this, layout, format](const QString &value) {
                       if (Preferences *store = state()->prefs()) {
                           // The format follows from the layout: "Invoice" stores "Pdf" and "Slip"
                           // stores "Png". It is written only after the layout was stored, and a
                           // failure of either write is told.
                           const QString image = value == u"Invoice" ? QStringLiteral("Pdf") : QStringLiteral("Png");
                           kept(layout.set(*store, value) && format.set(*store, image));
                       }
                       refresh();
                   });
}

void GeneralSettings::addHomeTabs(SettingsRows &rows)
{
    Preferences *prefs = state()->prefs();
    rows.addHeading(QStringLiteral("pocetnaSetup"));
    const int width = screenWidth();
    // Noted at build time for resizeEvent(), which compares it with the current width.
    m_builtWide = width >= pref::kHomeTilesMinWidth;
    const qint64 stored = pref::homeTabIndex(*prefs, width);
    auto *tabs = new QWidget;
    auto *layout = new QHBoxLayout(tabs);
    layout->setContentsMargins(0, 0, 0, 0);
    const QStringList names{QStringLiteral("input"), QStringLiteral("mostCommon"), QStringLiteral("list")};
    for (int index = 0; index < names.size(); ++index) {
        // On wide screens index 0 is skipped, not renumbered: "mostCommon" stays 1 and "list"
        // stays 2, so a stored index means the same tab at every width.
        if (index == 0 && width >= pref::kHomeTilesMinWidth)
            continue;
        auto *button = new QPushButton(l10n::tr(names.at(index)), tabs);
        button->setObjectName(QStringLiteral("homeTab_%1").arg(index));
        button->setCheckable(true);
        button->setChecked(index == stored);
        button->setMinimumHeight(44);
        layout->addWidget(button);
        // A checkable button toggles itself on a click and these share no button group. The
        // rebuild is what unchecks the former tab, and what keeps a second click on the current
        // tab from leaving it unchecked.
        connect(button, &QPushButton::clicked, this, [this, index] {
            if (Preferences *store = state()->prefs())
                kept(pref::kHomeTabIndex.set(*store, index));
            refresh();
        });
    }
    layout->addStretch(1);
    rows.addWidget(tabs);
    // The theme of the start screen can be chosen only in the large layout.
    if (AdaptiveLayoutRoute::isLarge()) {
        rows.addChoice(QStringLiteral("homeThemeName"), {QStringLiteral("expandableOnLarge"), QStringLiteral("standard")},
                       QStringLiteral("homeTheme_"), pref::kHomeThemeName.value(*prefs), [this](const QString &value) {
                           if (Preferences *store = state()->prefs())
                               kept(pref::kHomeThemeName.set(*store, value));
                           refresh();
                       });
    }
}

// True only when the middleware confirmed the save. m_saving is set before the first refresh() so
// that the rows are built locked, and cleared before the second so that they open again.
QCoro::Task<bool> GeneralSettings::saveSetting(Json partial, QString errorKey)
{
    QPointer<GeneralSettings> self(this);
    m_saving = true;
    refresh();
    const MwResult<bool> result = co_await state()->saveDeviceSettings(std::move(partial));
    // If the page was closed meanwhile the result is still returned, but no member is touched and
    // no signal sent.
    if (!self)
        co_return result.ok();
    m_saving = false;
    if (!result.ok())
        settings_rows::alertError(errorKey, result.error().message);
    // After a refusal this puts the old value back in the row, since the control already shows
    // what the user chose.
    refresh();
    Q_EMIT saveFinished(result.ok());
    co_return result.ok();
}

QCoro::Task<bool> GeneralSettings::askFirst(QString text)
{
    QPointer<GeneralSettings> self(this);
    UiBridge *ui = UiBridge::instance();
    UiBridge::Question question;
    question.text = std::move(text);
    // Stays false without a UI bridge, so a question that cannot be asked counts as a no.
    bool confirmed = false;
    if (ui)
        confirmed = co_await ui->askYesNo(question);
    if (!self)
        co_return false;
    if (!confirmed)
        refresh(); // the row shows the stored value again
    co_return confirmed;
}

QCoro::Task<> GeneralSettings::changeSyncReceipts(bool on)
{
    QPointer<GeneralSettings> self(this);
    // Only switching off needs consent; switching on is posted directly. After a no, askFirst()
    // has already reset the row, so there is nothing left to do here.
    if (!on) {
        const bool confirmed = co_await askFirst(l10n::tr(QStringLiteral("transactionAgreementDisable")));
        if (!self || !confirmed)
            co_return;
    }
    co_await saveSetting(mw_settings::kSyncReceipts.partial(on), QStringLiteral("syncReceiptsError"));
}

QCoro::Task<> GeneralSettings::changePinLength(int length)
{
    QPointer<GeneralSettings> self(this);
    // The question contains a sample PIN for the new length, so that the user sees what will be
    // asked for at sign-in.
    QString text = l10n::tr(QStringLiteral("pinLengthChangeMessage"),
                            {{QStringLiteral("p"), settings_choices::samplePin(length)}});
    const bool confirmed = co_await askFirst(std::move(text));
    if (!self || !confirmed)
        co_return;
    co_await saveSetting(mw_settings::kPinLength.partial(length), QStringLiteral("setPinError"));
}

QCoro::Task<> GeneralSettings::pickLanguage()
{
    QPointer<GeneralSettings> self(this);
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return;
    UiBridge::Picker picker;
    picker.title = l10n::tr(QStringLiteral("language"));
    const QList<QPair<QString, LocaleId>> &supported = locales::kSupportedLocales();
    // The options are appended in the order of the supported list, so the picked index leads
    // straight back to its entry. If the current key is not in the list, the picker's own
    // preselection stays.
    for (qsizetype i = 0; i < supported.size(); ++i) {
        picker.options.append(locales::languageName(supported.at(i).second));
        if (supported.at(i).first == Localization::instance()->localeKey())
            picker.selected = int(i);
    }
    const std::optional<int> chosen = co_await ui->pick(picker);
    // No value means the picker was cancelled; the range check keeps at() from being called with a
    // bad index.
    if (!self || !chosen || *chosen < 0 || *chosen >= supported.size())
        co_return;
    const LocaleId locale = supported.at(*chosen).second;
    // The interface takes the language at once and keeps it, whatever the middleware says.
    Localization::instance()->setLocale(supported.at(*chosen).first);
    const QString language = locales::getApplicationLanguage(locale);
    // The two language settings are merged into one map, so a single request changes both and they
    // cannot be confirmed separately.
    Json body = mw_settings::kApplicationLanguage.partial(rec::out(language));
    body.update(mw_settings::kLpfrApplicationLanguage.partial(rec::out(language)));
    const bool saved = co_await saveSetting(std::move(body), QStringLiteral("setLanguageError"));
    if (!self || !saved)
        co_return;
    // Reached only after a confirmed save, so the device data do not name a language the
    // middleware refused. A key can be set only on an object, so anything else is replaced by an
    // empty one first; the other fields are kept.
    Json device = state()->deviceData().is_object() ? state()->deviceData() : Json::object();
    device[mw_settings::kApplicationLanguage.name()] = rec::out(language);
    state()->setDeviceData(std::move(device));
}
