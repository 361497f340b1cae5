// The overlay of a report request: it shows the progress that the middleware pushes for
// this report and lets the cashier abort. The request must go through the overlay's own
// client and carry its progress id; aborting closes the client, which ends the request.
//
//   auto overlay = ReportLoadingOverlay::show(this);
//   auto report = co_await PosMwUtils::getReport(name, params, overlay->client(), overlay->progressId());
//   overlay->hide();
//   if (overlay->aborted()) co_return;   // the cashier gave up: say nothing
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class HttpClient;
class ModalLayer;
class ReportProgressDialog;
class QWidget;

class ReportLoadingOverlay : public QObject
{
    Q_OBJECT
public:
    // Makes the overlay and opens its dialog at once.
    static std::shared_ptr<ReportLoadingOverlay> show(QWidget *context);
    ~ReportLoadingOverlay() override;

    HttpClient *client() const { return m_client.get(); }
    // A version-4 UUID; the middleware's progress messages carry it as "id".
    QString progressId() const { return m_progressId; }
    bool aborted() const { return m_aborted; }
    bool isShown() const { return m_shown; }
    ReportProgressDialog *dialog() const { return m_dialog; }

    // Ends the overlay once the request has returned or failed.
    void hide();
    // What the abort button does.
    void abort();

private:
    ReportLoadingOverlay();

    std::unique_ptr<HttpClient> m_client;
    QString m_progressId;
    QPointer<ReportProgressDialog> m_dialog;
    QPointer<ModalLayer> m_layer;
    bool m_aborted = false;
    bool m_shown = false;
};
