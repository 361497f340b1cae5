/*
 * Loads article pictures, decodes them and keeps them in memory by uuid and stamp. A key moves
 * through three stores: m_loading while its bytes are fetched, then m_images on success or
 * m_failedAt on failure. Widgets call request() and read state() or image(); imageChanged tells
 * them when to look again. The stores are updated before that signal, so a slot already sees the
 * new state.
 */
#include "ui/utils/article_image_provider.h"

#include "core/platform/async_utils.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/time_outs.h"

#include <QDateTime>
#include <QPointer>

#include <stdexcept>

namespace {
// Empty until setFetcher() is called; load() then asks the middleware itself.
ArticleImageCache::Fetcher &fetcher()
{
    static ArticleImageCache::Fetcher f;
    return f;
}
} // namespace

QString ArticleImageProvider::toString() const
{
    return QStringLiteral("ArticleImageProvider(uuid: %1, modified: %2)").arg(uuid, modified);
}

// Hashes the same two fields that operator== compares; a field added to the key must be added here
// too.
size_t qHash(const ArticleImageProvider &key, size_t seed)
{
    return qHashMulti(seed, key.uuid, key.modified);
}

ArticleImageCache *ArticleImageCache::instance()
{
    static auto *cache = new ArticleImageCache; // lives for the process
    return cache;
}

void ArticleImageCache::setFetcher(Fetcher f)
{
    fetcher() = std::move(f);
}

// The order matters: a key being retried is still in m_failedAt, and must read as Loading.
ArticleImageCache::State ArticleImageCache::state(const ArticleImageProvider &key) const
{
    if (m_images.contains(key))
        return State::Ready;
    if (m_loading.contains(key))
        return State::Loading;
    if (m_failedAt.contains(key))
        return State::Failed;
    return State::Unknown;
}

std::optional<QImage> ArticleImageCache::image(const ArticleImageProvider &key) const
{
    if (const QImage *img = m_images.object(key))
        return *img;
    return std::nullopt;
}

void ArticleImageCache::request(const ArticleImageProvider &key)
{
    if (m_images.contains(key) || m_loading.contains(key))
        return;
    // A recent failure is not retried, so a widget that requests on each repaint does not flood
    // the middleware. load() itself has no such wait.
    if (const auto it = m_failedAt.constFind(key); it != m_failedAt.cend()) {
        const qint64 since = QDateTime::currentMSecsSinceEpoch() - *it;
        if (since < timeouts::scaled(timeouts::kImageRetryAfterFailure).count())
            return;
    }
    async::startDetached(loadDetached(key), QStringLiteral("article image"));
}

// The key is taken by value because the coroutine can outlive the reference request() was given.
QCoro::Task<> ArticleImageCache::loadDetached(ArticleImageProvider key)
{
    try {
        co_await load(key);
    } catch (const std::exception &) {
        // A missing picture shows the initials instead; nothing to report.
    }
}

QCoro::Task<QImage> ArticleImageCache::load(ArticleImageProvider key)
{
    if (const QImage *cached = m_images.object(key))
        co_return *cached;
    // Marked before the wait, so that request() starts no second download of the same picture.
    m_loading.insert(key);
    std::optional<QByteArray> bytes;
    if (fetcher())
        bytes = co_await fetcher()(key.uuid);
    else
        bytes = co_await PosMwUtils::getArticleImage(key.uuid);
    // The cache lives for the process, so `this` is still there.
    m_loading.remove(key);
    QImage decoded;
    if (bytes)
        decoded = QImage::fromData(*bytes);
    // No bytes and undecodable bytes both end here; only the exception text differs.
    if (decoded.isNull()) {
        m_failedAt.insert(key, QDateTime::currentMSecsSinceEpoch());
        Q_EMIT imageChanged(key.uuid, key.modified);
        if (!bytes)
            throw std::runtime_error(("Article image not found for " + key.uuid).toStdString());
        throw std::runtime_error(("Article image could not be decoded for " + key.uuid).toStdString());
    }
    m_failedAt.remove(key);
    // Cost in KiB, at least 1 so that tiny pictures count too. A 200 x 200 picture at 4 bytes a
    // pixel is 160000 bytes, cost 156 of the 65536 allowed.
    const int cost = std::max<qsizetype>(1, decoded.sizeInBytes() / 1024);
    m_images.insert(key, new QImage(decoded), int(cost));
    Q_EMIT imageChanged(key.uuid, key.modified);
    co_return decoded;
}

void ArticleImageCache::forget(const QString &uuid)
{
    QStringList stamps;
    // keys() returns a copy, so removing entries inside the loop is fine.
    for (const ArticleImageProvider &key : m_images.keys())
        if (key.uuid == uuid) {
            stamps << key.modified;
            m_images.remove(key);
        }
    for (auto it = m_failedAt.begin(); it != m_failedAt.end();) {
        if (it.key().uuid == uuid) {
            stamps << it.key().modified;
            it = m_failedAt.erase(it);
        } else {
            ++it;
        }
    }
    // Signalled only after both stores are cleaned, so a slot that calls request() at once is not
    // held back by an old failure.
    for (const QString &stamp : std::as_const(stamps))
        Q_EMIT imageChanged(uuid, stamp);
}

void ArticleImageCache::clear()
{
    m_images.clear();
    m_loading.clear();
    m_failedAt.clear();
}
