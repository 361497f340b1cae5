/*
 * Remembers requests by path and RequestId so that a repeat gets the first one's answer. A caller
 * takes the key from keyOf and hands it to start: a new one is handled and ended with finish, a
 * pending one is parked with wait, a finished one is answered from answerOf. The repeats that
 * finish returns are the caller's to answer. Entries stay in order of arrival, which is how the
 * oldest is found when a path has too many.
 */
#include "standin_idempotency.h"

#include <algorithm>
#include <utility>

namespace {

// Compared with the whole path, so "invoices/search" is not covered.
const QStringList kCoveredPaths = {QStringLiteral("invoices"),
                                   QStringLiteral("invoices/final"),
                                   QStringLiteral("zelp/payment"),
                                   QStringLiteral("orders"),
                                   QStringLiteral("financial/deposit"),
                                   QStringLiteral("financial/withdraw"),
                                   QStringLiteral("efaktura/sales-invoice")};

} // namespace

std::optional<StandinIdempotency::Key> StandinIdempotency::keyOf(const StandinRequest &request)
{
    if (request.method != "POST" || !kCoveredPaths.contains(request.path))
        return std::nullopt;
    // An id of blanks counts as no id.
    const QByteArray id = request.header("RequestId").trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return Key{request.path, id};
}

StandinIdempotency::Entry *StandinIdempotency::find(const Key &key)
{
    // Looked up without operator[], which would add an empty list for an unknown path.
    const auto list = m_byPath.find(key.path);
    if (list == m_byPath.end())
        return nullptr;
    for (Entry &entry : *list)
        if (entry.requestId == key.requestId)
            return &entry;
    return nullptr;
}

const StandinIdempotency::Entry *StandinIdempotency::find(const Key &key) const
{
    return const_cast<StandinIdempotency *>(this)->find(key);
}

StandinIdempotency::Seen StandinIdempotency::start(const Key &key)
{
    if (const Entry *entry = find(key))
        return entry->reply ? Seen::Finished : Seen::Pending;
    QList<Entry> &list = m_byPath[key.path];
    list.append(Entry{key.requestId, std::nullopt, {}});
    // The entry just appended is pending and so is not the one dropped. If all 1001 are pending,
    // the list stays longer than the limit.
    if (list.size() > kKeptPerPath) {
        // A pending one still has repeats to answer, so it stays.
        const auto oldest = std::find_if(list.begin(), list.end(),
                                         [](const Entry &e) { return e.reply.has_value(); });
        if (oldest != list.end())
            list.erase(oldest);
    }
    return Seen::New;
}

const StandinReply *StandinIdempotency::answerOf(const Key &key) const
{
    // The pointer leads into the stored entry, so use it before the list changes.
    const Entry *entry = find(key);
    return entry && entry->reply ? &*entry->reply : nullptr;
}

void StandinIdempotency::wait(const Key &key, const StandinDelivery &repeat)
{
    if (Entry *entry = find(key))
        entry->waiting.append(repeat);
}

QList<StandinDelivery> StandinIdempotency::finish(const Key &key, const StandinReply &reply)
{
    // The key can be gone when clear() ran between start and finish.
    Entry *entry = find(key);
    if (!entry)
        return {};
    entry->reply = reply;
    // The exchange empties the waiting list, so a repeat is handed out once.
    return std::exchange(entry->waiting, {});
}

void StandinIdempotency::countReplay(const QString &path)
{
    // Asked before the increment, which itself adds the path to the counts.
    if (!m_replays.contains(path))
        m_replayOrder.append(path);
    ++m_replays[path];
}

Json StandinIdempotency::countsJson() const
{
    qint64 total = 0;
    Json byPath = Json::object();
    for (const QString &path : m_replayOrder) {
        byPath[path.toStdString()] = m_replays.value(path);
        total += m_replays.value(path);
    }
    return Json{{"replayed", total}, {"byPath", byPath}};
}

void StandinIdempotency::clear()
{
    m_byPath.clear();
    m_replays.clear();
    m_replayOrder.clear();
}
