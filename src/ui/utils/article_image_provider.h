// Article pictures kept by the middleware, loaded only when they changed: a picture is
// known by the article's uuid and its modification stamp, so one decoded picture is kept
// per (uuid, stamp) and a new stamp means one new download.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

struct ArticleImageProvider
{
    QString uuid;
    QString modified;

    bool operator==(const ArticleImageProvider &) const = default;
    // "ArticleImageProvider(uuid: …, modified: …)"
    QString toString() const;
};

size_t qHash(const ArticleImageProvider &key, size_t seed = 0);

// The process's cache of decoded article pictures.
class ArticleImageCache : public QObject
{
    Q_OBJECT
public:
    // GET articles/<uuid>/image as bytes: the bytes on a 2xx status other than 204, else
    // nothing. The middleware's unless replaced.
    using Fetcher = std::function<QCoro::Task<std::optional<QByteArray>>(QString uuid)>;

    enum class State { Unknown, Loading, Ready, Failed };

    static ArticleImageCache *instance();
    static void setFetcher(Fetcher fetcher);

    State state(const ArticleImageProvider &key) const;
    // The decoded picture once it is ready.
    std::optional<QImage> image(const ArticleImageProvider &key) const;
    // Starts loading unless the picture is ready, loading, or failed a short while ago.
    void request(const ArticleImageProvider &key);
    // Loads (or takes from the cache) and decodes; throws when there is no picture or it
    // cannot be decoded.
    QCoro::Task<QImage> load(ArticleImageProvider key);

    // The article's picture was stored anew or removed: every picture kept for it goes, so
    // what shows it loads the new one (its stamp changes too, but a list may still hold the
    // old one).
    void forget(const QString &uuid);

    // Tests only.
    void clear();

Q_SIGNALS:
    // A picture became ready or failed; controls showing it repaint.
    void imageChanged(const QString &uuid, const QString &modified);

private:
    ArticleImageCache() = default;
    QCoro::Task<> loadDetached(ArticleImageProvider key);

    QCache<ArticleImageProvider, QImage> m_images{64 * 1024}; // in KiB
    QSet<ArticleImageProvider> m_loading;
    QHash<ArticleImageProvider, qint64> m_failedAt; // msecs since epoch
};
