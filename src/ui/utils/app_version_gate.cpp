/*
 * Asks the middleware about this device, stores the version limits it reports, and shows a dialog
 * when the client is below one of them. A failed call or a reply that is not an object lets the
 * action go on. The hard limit is tested before the recommended one, so a client below both sees
 * only the blocking dialog.
 */
#include "ui/utils/app_version_gate.h"

#include "core/localization/localization.h"
#include "core/models/json_rules.h"
#include "core/services/data_service.h"
#include "ui/dialogs/modal_layer.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/dialogs/yes_no_dialog.h"

#include <QPointer>
#include <QWidget>


namespace {

// Only a JSON boolean true counts: a missing key, 1 or "true" reads as false, so an odd reply does
// not block anybody.
bool exactlyTrue(const Json &reply, const char *key)
{
    const auto it = reply.find(key);
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// Any value as the dialog shows it: a text as it is, a number as written, absent as "".
QString shownText(const Json &reply, const char *key)
{
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return rec::dumpText(*it);
}

void copyVersion(const Json &reply, const char *key)
{
    DataService::instance()->device()->mergeDeviceData(reply, {key});
}

} // namespace

QCoro::Task<bool> checkAppVersionGate(QWidget *context, bool startup)
{
    // The widget may be destroyed while the middleware is asked, so it is watched from before the
    // first wait.
    QPointer<QWidget> asking(context);
    Json reply;
    try {
        reply = co_await PosMwUtils::getDevice();
    } catch (...) {
        co_return true; // the middleware could not be asked: go on
    }
    if (!reply.is_object())
        co_return true;
    // Stored before the early return below, so the device data takes the limits even when the
    // version is fine.
    copyVersion(reply, "minAllowedVersion");
    copyVersion(reply, "minRecommendedVersion");

    const bool belowAllowed = exactlyTrue(reply, "belowMinAllowed");
    const bool belowRecommended = exactlyTrue(reply, "belowMinRecommended");
    if (!belowAllowed && !belowRecommended)
        co_return true;
    // With the widget gone or hidden there is nobody to ask, and the answer is false without a
    // dialog.
    if (!asking || !asking->isVisible())
        co_return false;

    // The answer is the dialog's result: only "continue" accepts it.
    YesNoDialog::Options options;
    const QString versionCode = shownText(reply, "versionCode");
    if (belowAllowed) {
        options.text = l10n::tr(QStringLiteral("appVersionBelowMinAllowed"),
                                {{QStringLiteral("versionCode"), versionCode},
                                 {QStringLiteral("minVersion"), shownText(reply, "minAllowedVersion")}});
        // One button: it only closes, and the action stays blocked.
        options.confirmText = l10n::tr(QStringLiteral("appVersionCancel"));
        options.confirmIcon = QStringLiteral("close");
        options.hideCancel = true;
    } else {
        options.text = l10n::tr(QStringLiteral("appVersionBelowMinRecommended"),
                                {{QStringLiteral("versionCode"), versionCode},
                                 {QStringLiteral("minVersion"), shownText(reply, "minRecommendedVersion")}});
        options.confirmText = l10n::tr(QStringLiteral("appVersionContinue"));
        options.cancelText = l10n::tr(QStringLiteral("appVersionCancel"));
    }
    auto *dialog = new YesNoDialog(std::move(options));
    dialog->setObjectName(QStringLiteral("appVersionGate"));
    const int result = co_await kit::openDialog(asking, dialog, {.barrierDismissible = false});
    // Below the allowed version the result is ignored, since the dialog's only button is its
    // confirm button and pressing it must not let the action through.
    const bool goOn = !belowAllowed && result == QDialog::Accepted;
    co_return startup ? true : goOn;
}
