// The settings page of menu 4 and of the route "settings": the sections of the settings
// tree that the signed-in cashier may use, in their fixed order, then the manual and, on
// two device models, the warranty card. Small and medium windows show each section as an
// expandable block of its rows; large ones as one row that opens the section's rows as a
// page. It reads the middleware's settings again each time it opens, without waiting, so
// the forms start from what the middleware holds.
#pragma once

#include "ui/screens/settings/settings_tree.h"

#include <QPointer>
#include <QWidget>

class DataService;
class QVBoxLayout;

class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    // Objects: the sections "settingsSection_<key>", the rows "settingsRow_<key>", the
    // large layout's "settingsSection_others", "settingsRow_manual",
    // "settingsRow_warrantyCard".
    explicit SettingsScreen(DataService *data, bool showNavigation = false, QWidget *parent = nullptr);

    // The settings screen's own step of the autologin switch: stores it, then signs in
    // again, automatically or with a PIN.
    static void setAutologin(DataService *data, bool on);
    // Builds the list anew (once the running event is over).
    void refresh();

Q_SIGNALS:
    void settingsLoaded();
    void rebuilt();

protected:
    // The shell keeps this page when the window changes its width class.
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    settings_tree::Context context() const;
    QWidget *sectionBlock(const settings_tree::Section &section, const settings_tree::Context &context);
    QWidget *sectionRow(const settings_tree::Section &section, const settings_tree::Context &context);
    QWidget *othersRow(const QList<settings_tree::Row> &rows);
    QWidget *rowButton(const settings_tree::Row &row, const QString &key, QWidget *parent);
    // A page of a section's rows, as the large layout opens it.
    QWidget *rowsPage(const QString &titleKey, const QList<settings_tree::Row> &rows, bool largeKeys);

    QPointer<DataService> m_data;
    QList<settings_tree::Section> m_sections;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    bool m_pending = false;
    bool m_builtLarge = false;
};
