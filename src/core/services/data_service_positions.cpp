// HoReCa table positions: the selected position, its stored bill, closing it after a
// receipt and the default position.
#include "core/services/data_service.h"
#include "core/services/position_store.h"

#include "core/localization/localization.h"
#include "core/models/article.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/ui_bridge.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"

#include <qcoro/qcorosignal.h>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <exception>

namespace {

const QString kNewPositionColor = QLatin1String("ffaaaaaa");

// Outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
QStringList invoiceOnly()
{
    return {QLatin1String("invoice")};
}

void toastKey(const QString &key)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key));
}

} // namespace

void DataService::forgetPosition()
{
    m_currentPosition.reset();
}

void DataService::setCurrentPosition(std::optional<Position> position,
                                     std::optional<qint64> savedId,
                                     std::optional<QString> savedInvoice)
{
    m_currentPosition = std::move(position);
    m_savedPositionId = savedId;
    m_savedPositionInvoice = std::move(savedInvoice);
}

QCoro::Task<> DataService::selectDefaultPosition()
{
    if (!isHorecaEnabled())
        co_return;
    std::optional<qint64> chosen;
    if (const std::optional<qint64> stored = pref::kDefaultHorecaPosition.get(*m_prefs)) {
        if (const std::optional<Position> position = co_await PosMwUtils::getPosition(*stored))
            chosen = position->id;
    }
    if (!chosen) {
        const QList<Position> positions = co_await PosMwUtils::getPositions();
        if (!positions.isEmpty()) {
            chosen = positions.first().id;
        } else {
            Position fresh;
            fresh.position = 1;
            fresh.color = kNewPositionColor;
            if (const std::optional<Position> created = co_await PosMwUtils::addPosition(fresh))
                chosen = created->id;
        }
        if (m_prefs)
            pref::kDefaultHorecaPosition.set(*m_prefs, chosen.value_or(-1));
        if (!chosen)
            co_return;
    }
    co_await selectPosition(chosen);
}

QCoro::Task<> DataService::selectPosition(std::optional<qint64> id)
{
    // Another table's bill would replace the one whose receipt may have been signed.
    if (refusedWhileUnconfirmed())
        co_return;
    // The bill being rung up reaches its table before another bill is loaded, so that a
    // table's newer lines are never overwritten by what it held before.
    co_await m_positionStore->flush();
    std::optional<Position> position;
    if (id)
        position = co_await PosMwUtils::getPosition(*id);
    m_currentPosition = position;
    m_savedPositionId = position ? position->id : std::nullopt;
    m_savedPositionInvoice = position ? position->invoice : std::nullopt;
    if (!position || !position->invoice || position->invoice->isEmpty()) {
        clearInvoice();
    } else {
        initInvoice();
        try {
            m_bill->replace(invoiceFromJson(position->invoice->toUtf8()));
            co_await restoreLineDetails();
        } catch (const std::exception &) {
            // An unreadable stored bill is left at the middleware as it is; the cashier
            // starts from an empty bill and is told.
            toastKey(QLatin1String("positionInvoiceUnreadable"));
        }
    }
    notifyListeners();
}

QCoro::Task<> DataService::restoreLineDetails()
{
    QStringList uuids;
    for (const Item &line : m_bill->lines()) {
        if (line.articleUuid && !uuids.contains(*line.articleUuid))
            uuids.append(*line.articleUuid);
    }
    QHash<QString, Article> articles;
    for (const QString &uuid : std::as_const(uuids)) {
        try {
            if (std::optional<Article> article = co_await PosMwUtils::getArticleByUuid(uuid))
                articles.insert(uuid, std::move(*article));
        } catch (const std::exception &) {
            // The line keeps what it has.
        }
    }
    // Applied to the bill as it is now: it may have changed during the look-ups.
    for (qsizetype row = 0; row < m_bill->lines().size(); ++row) {
        const Item &current = m_bill->lines().at(row);
        if (!current.articleUuid)
            continue;
        const auto found = articles.constFind(*current.articleUuid);
        if (found == articles.constEnd())
            continue;
        Item line = current;
        line.priceLocked = found->priceLocked;
        line.sellable = found->sellable;
        if (!line.taxCategory)
            line.taxCategory = found->taxCategory;
        if (!line.taxReason)
            line.taxReason = found->taxReason;
        if (!line.uom)
            line.uom = found->uom;
        // Only a line that gained something is reported as changed.
        if (line.priceLocked != current.priceLocked || line.sellable != current.sellable
            || line.taxCategory != current.taxCategory || line.taxReason != current.taxReason
            || line.uom != current.uom)
            m_bill->setLine(row, std::move(line));
    }
}

QCoro::Task<> DataService::updatePositionInvoice()
{
    QPointer<DataService> self(this);
    while (m_storingPosition) {
        co_await qCoro(this, &DataService::positionStoreSettled);
        if (!self)
            co_return;
    }
    if (!isHorecaEnabled() || !m_currentPosition || !m_currentPosition->id)
        co_return;
    const qint64 id = *m_currentPosition->id;
    // A bill without lines is no bill: a table that holds none (or was just emptied) stays
    // empty.
    const bool holdsNone = m_savedPositionId.value_or(-1) != id || !m_savedPositionInvoice;
    if (currentInvoice().items.isEmpty() && holdsNone)
        co_return;
    const QString text = QString::fromUtf8(invoiceToJson(currentInvoice()));
    if (m_savedPositionId.value_or(-1) == id && m_savedPositionInvoice.value_or(QString()) == text)
        co_return;
    m_savedPositionId = id;
    m_savedPositionInvoice = text;
    m_storingPosition = true;
    struct Settled
    {
        QPointer<DataService> state;
        ~Settled()
        {
            if (state) {
                state->m_storingPosition = false;
                Q_EMIT state->positionStoreSettled();
            }
        }
    } settled{self};

    const int status = co_await PosMwUtils::storePositionInvoice(id, text);
    if (status >= 200 && status < 300)
        co_return;
    if (status == 404) {
        Position fresh;
        fresh.position = m_currentPosition ? m_currentPosition->position : std::nullopt;
        fresh.color = kNewPositionColor;
        fresh.invoice = text;
        if (const std::optional<Position> created = co_await PosMwUtils::addPosition(fresh)) {
            // Later saves go to the new position, so a table is not created again.
            if (m_currentPosition && m_currentPosition->id == id) {
                m_currentPosition = *created;
                m_savedPositionId = created->id;
            }
            co_return;
        }
    }
    // Not stored: forget what was sent, so the next change tries again.
    if (m_savedPositionId == id && m_savedPositionInvoice == text) {
        m_savedPositionId.reset();
        m_savedPositionInvoice.reset();
    }
}

QCoro::Task<> DataService::updatePosition(Position position)
{
    const std::optional<Position> stored = co_await PosMwUtils::updatePosition(position);
    if (!stored) {
        toastKey(QLatin1String("positionSaveFailed"));
        co_return;
    }
    if (m_currentPosition && stored->id == m_currentPosition->id) {
        m_currentPosition = position;
        notifyListeners();
    }
}

QCoro::Task<bool> DataService::closePosition()
{
    if (!isHorecaEnabled() || !m_currentPosition) {
        clearInvoice();
        co_return false;
    }
    const Position closing = *m_currentPosition;
    if (closing.name && !closing.name->isEmpty()) {
        Position emptied;
        emptied.id = closing.id;
        // A failure leaves the old bill stored; the cleared save state below makes the next
        // store send the new bill.
        co_await PosMwUtils::updatePosition(emptied, invoiceOnly());
    } else {
        if (closing.id)
            co_await PosMwUtils::deletePosition(*closing.id);
        if (m_currentPosition && m_currentPosition->id == closing.id)
            m_currentPosition.reset();
    }
    m_savedPositionId.reset();
    m_savedPositionInvoice.reset();
    initInvoice();
    clearLastPrintedOrder(closing.id);
    if (!m_currentPosition)
        co_await selectDefaultPosition();
    notifyListeners();
    co_return true;
}
