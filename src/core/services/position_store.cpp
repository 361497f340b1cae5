/*
 * Delays the storing of the selected table's bill: signals of the bill and the state start a
 * single-shot timer, whose timeout runs DataService::updatePositionInvoice detached. flush takes
 * the same road at once, and positions goes through flush before it asks for the list.
 */
#include "core/services/position_store.h"

#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/time_outs.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"

#include <QTimer>

PositionStore::PositionStore(DataService *state)
    : QObject(state)
    , m_state(state)
    , m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    connect(m_quiet, &QTimer::timeout, this,
            [this] { async::startDetached(m_state->updatePositionInvoice(), QStringLiteral("Store the table's bill")); });
    CurrentBill *bill = state->bill();
    connect(bill, &CurrentBill::lineInserted, this, &PositionStore::billChanged);
    connect(bill, &CurrentBill::lineChanged, this, &PositionStore::billChanged);
    connect(bill, &CurrentBill::lineRemoved, this, &PositionStore::billChanged);
    connect(bill, &CurrentBill::billReset, this, &PositionStore::billChanged);
    connect(bill, &CurrentBill::paymentsChanged, this, &PositionStore::billChanged);
    // The header's choices (type, buyer, note) have no signal of their own; a store whose
    // bill text did not change sends nothing.
    connect(state, &DataService::changed, this, &PositionStore::billChanged);
}

void PositionStore::retire()
{
    // The signals stay connected, so stopping the timer is not enough: without the flag the next
    // change would start it again.
    m_retired = true;
    m_quiet->stop();
}

void PositionStore::billChanged()
{
    // Starting a running timer begins its period anew, so a burst of changes ends in one store
    // after the last of them.
    if (!m_retired && m_state->isHorecaEnabled() && m_state->currentPosition())
        m_quiet->start(timeouts::scaled(timeouts::kPositionStoreQuiet));
}

bool PositionStore::pending() const
{
    return m_quiet->isActive();
}

QCoro::Task<> PositionStore::flush()
{
    // Drops the waiting timeout, which would otherwise start a second store beside this one.
    m_quiet->stop();
    co_await m_state->updatePositionInvoice();
}

QCoro::Task<QList<Position>> PositionStore::positions()
{
    co_await flush();
    QCoro::Task<QList<Position>> listing = PosMwUtils::getPositions();
    QList<Position> positions = co_await std::move(listing);
    co_return positions;
}
