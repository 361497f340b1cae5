/*
 * Awaits one settings request and turns its either-or reply into an optional; an error is shown as
 * a toast if there is a UI bridge, with 0 for a missing status code.
 */
#include "ui/widgets/settings/fiscal_settings_read.h"

#include "core/middleware/pos_mw_utils.h"
#include "core/ui_bridge.h"

namespace fiscal_settings {

QCoro::Task<std::optional<Json>> readFresh()
{
    PosMwUtils::OrError<Json> reply = co_await PosMwUtils::getSettings();
    if (const ErrorResponse *error = std::get_if<ErrorResponse>(&reply)) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(QStringLiteral("%1 %2").arg(error->statusCode.value_or(0)).arg(error->message));
        co_return std::nullopt;
    }
    co_return std::get<Json>(std::move(reply));
}

} // namespace fiscal_settings
