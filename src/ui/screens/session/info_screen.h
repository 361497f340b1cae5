// The info screen (menu 3): who is signed in, the action buttons, the alerts pushed over
// the WebSocket and the general information about the fiscal processor, the ESIR client
// and the device. On large windows the general information goes to the secondary pane.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/lpfr/internal_status.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class GeneralInfo;
class InfoSidePanel;
class QGridLayout;
class DataService;
class QLabel;
class QPushButton;
class QVBoxLayout;

class Info : public QWidget
{
    Q_OBJECT

public:
    // data: the state whose signed-in cashier "changePin" edits (none: the button opens
    // nothing).
    explicit Info(bool showNavigation, DataService *data = nullptr, QWidget *parent = nullptr);

    // Starts the page's requests without awaiting them; with reload after a device refresh.
    void getInternalStatus(bool reload = false);
    // Leaves the session for the login screen when the bill may be discarded.
    void logout();

    bool loaded() const { return m_loaded; }
    std::optional<QString> errorText() const { return m_errorText; }
    const std::optional<Json> &device() const { return m_device; }
    const std::optional<Json> &settings() const { return m_settings; }
    const std::optional<InternalStatus> &internalStatus() const { return m_internalStatus; }

private:
    static bool hasInfoRight();
    QCoro::Task<> loadDevice();
    QCoro::Task<> loadDebugInfo();
    QCoro::Task<> loadStatus();
    void updateSidePanel();
    // The widgets are built once; a change of the state or a WebSocket message updates
    // their texts and visibility.
    void buildActions();
    void buildAlerts();
    void refresh();
    void refreshActions();
    void refreshAlerts();
    void refreshGeneral();
    void openSupportReport();
    void refreshDevice();

    bool m_showNavigation = false;
    QPointer<DataService> m_data;
    std::optional<InternalStatus> m_internalStatus;
    std::optional<Json> m_settings;
    std::optional<Json> m_device;
    std::optional<Json> m_debugInfo;
    bool m_loaded = false;
    std::optional<QString> m_errorText;
    QPointer<InfoSidePanel> m_sidePanel;

    QLabel *m_name = nullptr;
    QGridLayout *m_actions = nullptr;
    QWidget *m_actionsBox = nullptr;
    QVBoxLayout *m_alerts = nullptr;
    QVBoxLayout *m_generalBox = nullptr;
    QLabel *m_generalError = nullptr;
    QPointer<GeneralInfo> m_general;
    QPointer<GeneralInfo> m_sideGeneral;
    struct AlertCard
    {
        QWidget *frame = nullptr;
        QLabel *title = nullptr;
        QVBoxLayout *lines = nullptr;
        QList<QLabel *> items;
    };
    QList<AlertCard> m_alertCards;
    QList<QPair<QString, QPushButton *>> m_buttons; // every action, built once
    QStringList m_shownActions;
};
