/*
 * Runs the refresh in a strict order: question, overlay, the middleware fetches one after another,
 * the local reloads, then the caller's onDone. A "no" ends it before the overlay appears or
 * anything is fetched. The first exception skips the steps that are left, but does not undo the
 * earlier ones, and its text is kept until the overlay is gone. A confirmed run ends with either
 * the error dialog or the success dialog.
 */
#include "ui/screens/session/device_refresh.h"

#include "core/localization/localization.h"
#include "core/models/api_request/error_response.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"

namespace device_refresh {

namespace {

UiBridge::Question confirmation()
{
    UiBridge::Question question;
    question.text = l10n::tr(DataService::isCloud() ? QStringLiteral("getDeviceConfiguration_ConfirmCloud")
                                                    : QStringLiteral("getDeviceConfiguration_Confirm"));
    return question;
}

} // namespace

QCoro::Task<> refreshDeviceConfiguration(QPointer<QWidget> context, Reload onDone)
{
    UiBridge::Question question = confirmation();
    const bool confirmed = co_await UiBridge::instance()->askYesNo(question);
    if (!confirmed)
        co_return;
    LoadingOverlay overlay = LoadingOverlay::of(context);
    overlay.show();
    // Carries the error out of the catch blocks, where C++ allows no co_await, to the dialog
    // below.
    std::optional<QString> failure;
    try {
        co_await PosMwUtils::fetchDeviceDataFromServer();
        co_await PosMwUtils::fetchAllCategories(false);
        co_await PosMwUtils::fetchAllArticles(false);
        co_await PosMwUtils::fetchAllClients(false);
        // The clients and the device settings are reloaded only after the fetches, and onDone
        // comes last so that the caller works with the new data.
        DataService::instance()->updateClients();
        co_await DataService::instance()->loadDeviceSettings();
        if (onDone)
            co_await onDone();
    } catch (const ErrorException &e) {
        failure = e.errorResponse().message;
    } catch (const std::exception &e) {
        // Any other failure is reported too, never left behind an overlay.
        failure = QString::fromUtf8(e.what());
    }
    overlay.hide();
    if (failure) {
        // A blank error text falls back to the general message, so the dialog is not empty.
        const QString message = failure->isEmpty() ? l10n::tr(QStringLiteral("genericError")) : *failure;
        QCoro::Task<> alert = showMyDialog(context, message, l10n::tr(QStringLiteral("error")));
        co_await std::move(alert);
        co_return;
    }
    AlertOptions options;
    options.context = context;
    options.title = l10n::tr(QStringLiteral("success"));
    QCoro::Task<bool> alert = showAlertDialog(
        l10n::tr(DataService::isCloud() ? QStringLiteral("getDeviceConfiguration_SuccessCloud")
                                        : QStringLiteral("getDeviceConfiguration_Success")),
        options);
    co_await std::move(alert);
}

} // namespace device_refresh
