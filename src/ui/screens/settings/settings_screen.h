// The settings page of menu 4: for now a plain list of the settings forms, each listed
// for the cashiers whose rights allow it. It reads the middleware's settings again each
// time it opens, so the forms start from what the middleware holds.
#pragma once

#include <QPointer>
#include <QWidget>

class DataService;
class QVBoxLayout;

class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    // Objects: the entries "settingsEntry_<key>" ("generalSettings", "invoiceInput",
    // "cashier").
    explicit SettingsScreen(DataService *data, bool showNavigation = false, QWidget *parent = nullptr);

    // The settings screen's own step of the autologin switch: stores it, then signs in
    // again, automatically or with a PIN.
    static void setAutologin(DataService *data, bool on);

Q_SIGNALS:
    void settingsLoaded();

private:
    void buildEntries();

    QPointer<DataService> m_data;
    QWidget *m_entries = nullptr;
    QVBoxLayout *m_column = nullptr;
};
