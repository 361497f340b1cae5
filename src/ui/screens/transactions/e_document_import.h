// Taking the goods of a received e-invoice or e-despatch advice into stock: a dry run lists
// what each article would get (new to stock, raised, or failed), then, when anything can
// be imported, a confirmed import runs it for real. Every answer ends in a view: the rows,
// "nothing to import", or the error; the dialog never spins on after an answer.
#pragma once

#include "core/middleware/pos_mw_e_documents.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class CircularProgress;
class ImportResultModel;
class KitButton;
class QLabel;
class QListView;
class QStackedWidget;

class EInvoiceImport : public QWidget
{
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<PosMwUtils::ImportAnswer>(bool dryRun)>;

    struct Keys
    {
        QString confirm; // "importEInvoiceData", "importEDespatchData"
        QString success; // "importSuccess", "importDespatchSuccess"
        QString failed;  // "importFailed", "importDespatchFailed"
    };

    EInvoiceImport(Fetch fetch, std::function<void()> onImported, Keys keys, QWidget *parent = nullptr);

    // Objects: "importBusy", "importError" (its text) with "importClose", "importNothing",
    // "importRows" (the list), "importResultsButton".
Q_SIGNALS:
    // The dry run's answer (or failure) is shown.
    void dryRunShown();
    // A confirmed import ended, well or not.
    void importEnded(bool imported);

private:
    QCoro::Task<> getData();
    QCoro::Task<> runImport();
    void showError(const QString &text);

    Fetch m_fetch;
    std::function<void()> m_onImported;
    Keys m_keys;
    QStackedWidget *m_views;
    CircularProgress *m_busy;
    QLabel *m_error;
    QLabel *m_nothing;
    QWidget *m_rowsPage;
    KitButton *m_importButton;
    ImportResultModel *m_model;
    bool m_importing = false;
};
