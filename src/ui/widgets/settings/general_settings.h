// The general behaviour of the register: the interface language, sign-in (autologin,
// logout after each receipt, PIN length, PIN-only login), a few sales behaviours, receipt
// layouts, where the article code is printed and the sales screen's start tab. Switches
// over preferences are written at once; a row over the middleware's settings posts its
// partial map and shows the new value only once the middleware confirmed it.
#pragma once

#include "core/models/json_rules.h"
#include "core/prefs/preference_keys.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class QCheckBox;

class GeneralSettings : public RowsPage
{
    Q_OBJECT
public:
    // autologin: writes "prefAutologinEnabled" and signs in again (the settings screen's
    // own step). Objects: "row_language", the switches "switch_<key>", the drop-downs
    // "choice_<key>", the rows "row_invoiceTypes", "row_paymentTypes" and the start tabs
    // "homeTab_<n>".
    GeneralSettings(DataService *data, std::function<void(bool)> autologin, QWidget *parent = nullptr);

    // The screen width the start tabs are chosen for (0: the window's).
    void setScreenWidth(int width);

Q_SIGNALS:
    // A middleware save ended (confirmed or not).
    void saveFinished(bool confirmed);

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    void buildRows(SettingsRows &rows) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int screenWidth() const;
    QCoro::Task<> pickLanguage();
    QCoro::Task<> changePinLength(int length);
    QCoro::Task<> changeSyncReceipts(bool on);
    // Yes or no; a no shows the stored value again.
    QCoro::Task<bool> askFirst(QString text);
    // Posts the partial map; a refusal shows errorKey titled "error".
    QCoro::Task<bool> saveSetting(Json partial, QString errorKey);
    void setPreference(const pref::Switch &key, bool on);
    void addHomeTabs(SettingsRows &rows);
    void addLayoutChoice(SettingsRows &rows, const QString &key, const pref::TextOr &layout,
                         const pref::Key<QString> &format);

    std::function<void(bool)> m_autologin;
    int m_screenWidth = 0;
    bool m_saving = false;
    bool m_builtWide = false;
};
