// Editing a table position's name, colour and cell without touching its open bill.
#include "core/services/data_service.h"

#include "core/localization/localization.h"
#include "core/ui_bridge.h"
#include "core/middleware/pos_mw_utils.h"

namespace {

// Outside the coroutine: GCC 12 cannot keep an initializer list in a coroutine frame.
QStringList detailsOnly()
{
    return {QStringLiteral("position"), QStringLiteral("name"), QStringLiteral("color")};
}

} // namespace

QCoro::Task<bool> DataService::updatePositionDetails(Position position)
{
    position.invoice.reset();
    const std::optional<Position> stored
        = co_await PosMwUtils::updatePosition(position, detailsOnly());
    if (!stored) {
        if (UiBridge *ui = UiBridge::instance())
            ui->toast(l10n::tr(QStringLiteral("positionSaveFailed")));
        co_return false;
    }
    if (m_currentPosition && m_currentPosition->id == stored->id) {
        m_currentPosition->position = position.position;
        m_currentPosition->name = position.name;
        m_currentPosition->color = position.color;
        notifyListeners();
    }
    co_return true;
}
