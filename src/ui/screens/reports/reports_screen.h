// The reports menu: the cash summary (with the right to it) and the reports the signed-in
// cashier may run. A report asks for its parameters where it has any, runs under the
// abortable progress overlay and shows as a PDF page on large windows, as an image on the
// others; the transactions report is saved or e-mailed by the middleware.
#pragma once

#include "core/rules/report_rules.h"
#include "ui/screens/screen_factories.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class DataService;
class QStandardItemModel;
class QTreeView;

class Reports : public QWidget
{
    Q_OBJECT
public:
    // Parts: "reportList" (a tree: kinds carry their number in Qt::UserRole, groups none; on
    // large windows the first row, -1, opens the cash summary), the card "cashDataCard"
    // (other windows).
    Reports(DataService *state, bool showBottomNavigation,
            std::weak_ptr<const ScreenCatalog> screens = {}, QWidget *parent = nullptr);

    // Starts a kind as a tap on its row does.
    void getReportParams(int kind, const QString &title);
    // Runs a kind; form: the parameter form it came from (none: started at once).
    QCoro::Task<> getReport(int kind, report_rules::ReportParams params, QPointer<QWidget> form);

Q_SIGNALS:
    // A run has ended, shown or not (tests wait for it).
    void reportFinished(int kind);

private:
    void buildList();
    void closeParams(const QPointer<QWidget> &form);

    DataService *m_state;
    std::weak_ptr<const ScreenCatalog> m_screens;
    QStandardItemModel *m_model;
    QTreeView *m_list;
};
