// The common ground of the bill dialogs' tests: a stand-in, a fresh state with a new bill,
// a scripted UI bridge and a shown window that the dialogs' layers open on. A test class
// derives from it and calls setUpDialogs() in init() and tearDownDialogs() in cleanup().
#pragma once

#include "core/pos_mw_test_support.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "support/scripted_ui_bridge.h"
#include "ui/dialogs/modal_layer.h"

#include <QObject>
#include <QTest>
#include <QWidget>

#include <memory>

class DialogTestCase : public QObject
{
protected:
    std::unique_ptr<pos_mw_testing::StandinSession> m_session;
    std::unique_ptr<MemoryPreferences> m_prefs;
    std::unique_ptr<ScriptedUiBridge> m_ui;
    std::unique_ptr<QWidget> m_window;
    DataService *ds = nullptr;

    void setUpDialogs()
    {
        m_session = std::make_unique<pos_mw_testing::StandinSession>();
        m_prefs = std::make_unique<MemoryPreferences>();
        ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        ds->initInvoice();
        m_ui = std::make_unique<ScriptedUiBridge>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
    }

    void tearDownDialogs()
    {
        m_window.reset();
        m_ui.reset();
        m_session.reset();
    }
};
