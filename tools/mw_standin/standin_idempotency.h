// The RequestIds of the requests that create money or a document, as the middleware keeps
// them: a repeat of a RequestId on the same path is not handled again but answered with the
// first one's answer, at once when that is known, else when the first one ends.
#pragma once

#include "standin_delivery.h"
#include "standin_http.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class StandinIdempotency
{
public:
    // Per path; the oldest finished ones are forgotten first.
    static constexpr qsizetype kKeptPerPath = 1000;

    struct Key
    {
        QString path;
        QByteArray requestId;
    };

    // The key of a POST to one of the covered paths that carries a RequestId; nothing for
    // any other request, which is handled as it comes.
    static std::optional<Key> keyOf(const StandinRequest &request);

    enum class Seen { New, Pending, Finished };
    // What is known of the key; a new key is registered as pending.
    Seen start(const Key &key);
    // The answer of a finished key, or null.
    const StandinReply *answerOf(const Key &key) const;
    // A repeat that waits for the pending first one.
    void wait(const Key &key, const StandinDelivery &repeat);
    // Keeps the first one's answer; the repeats that waited for it, to be answered.
    QList<StandinDelivery> finish(const Key &key, const StandinReply &reply);

    void countReplay(const QString &path);
    // {"replayed": n, "byPath": {path: n}}
    Json countsJson() const;
    void clear();

private:
    struct Entry
    {
        QByteArray requestId;
        std::optional<StandinReply> reply; // none while pending
        QList<StandinDelivery> waiting;
    };
    Entry *find(const Key &key);
    const Entry *find(const Key &key) const;

    QHash<QString, QList<Entry>> m_byPath;
    QHash<QString, qint64> m_replays;
    QList<QString> m_replayOrder; // paths in the order of their first replay
};
