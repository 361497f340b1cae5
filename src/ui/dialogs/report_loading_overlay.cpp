/*
 * Ties one report request to a progress dialog by owning both the HTTP client and the progress id
 * the request must use. show() opens the dialog and feeds it from WsUtils; abort() and hide()
 * close the client and dismiss the dialog, with m_shown keeping it from being dismissed twice.
 */
#include "ui/dialogs/report_loading_overlay.h"

#include "core/middleware/http_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "core/middleware/ws_utils.h"
#include "ui/dialogs/report_progress_dialog.h"

#include <QUuid>

ReportLoadingOverlay::ReportLoadingOverlay()
    : m_client(std::make_unique<HttpClient>())
    , m_progressId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

ReportLoadingOverlay::~ReportLoadingOverlay()
{
    // Dropped without hide(): the dialog must not stay over the screen.
    hide();
}

std::shared_ptr<ReportLoadingOverlay> ReportLoadingOverlay::show(QWidget *context)
{
    std::shared_ptr<ReportLoadingOverlay> overlay(new ReportLoadingOverlay);
    ReportLoadingOverlay *self = overlay.get();
    self->m_dialog = new ReportProgressDialog(self->m_progressId, [self] { self->abort(); });
    WsUtils *ws = WsUtils::instance();
    // Starts from the current value, because the signal below reports only later changes.
    self->m_dialog->setProgress(ws->progress());
    QObject::connect(ws, &WsUtils::progressChanged, self->m_dialog, [dialog = self->m_dialog] {
        if (dialog)
            dialog->setProgress(WsUtils::instance()->progress());
    });
    self->m_shown = true;
    self->m_layer = ModalLayer::open(context, self->m_dialog, {});
    return overlay;
}

void ReportLoadingOverlay::abort()
{
    if (m_aborted)
        return;
    // Set before the client closes, so a nested call returns at once and a later hide() does not
    // close the client again.
    m_aborted = true;
    m_client->close();
    if (m_shown && m_layer) {
        m_shown = false;
        m_layer->dismiss(0);
    }
}

void ReportLoadingOverlay::hide()
{
    if (!m_aborted)
        m_client->close();
    // Its own dialog, not whatever is on top.
    if (m_shown && m_layer) {
        m_shown = false;
        m_layer->dismiss(0);
    }
}
