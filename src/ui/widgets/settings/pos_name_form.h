// The name of this point of sale, which the report requests carry. Read from the
// middleware when the form opens; stored trimmed, never blank, and put into the local copy
// of the settings only once the middleware confirmed it.
#pragma once

#include "ui/widgets/settings/settings_page.h"

class ActionButtons;
class QLineEdit;

class PosNameForm : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "posName", "posNameConfirm", "posNameClean".
    explicit PosNameForm(DataService *data, QWidget *parent = nullptr);

    QCoro::Task<> load() override;
    void reset() override;

Q_SIGNALS:
    void loaded(bool ok);

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<bool> save() override;

private:
    QLineEdit *m_name;
    ActionButtons *m_actions = nullptr;
    QString m_loaded;
};
