/*
 * Turns a name into initials and paints them, or an article's picture, into a box. The widget
 * keeps only its options: each repaint asks the shared image cache how far the picture is and
 * chooses between picture, white box and initials. The constructor requests the picture, and the
 * cache's signal triggers the repaint once something has changed. The drawing itself is static, so
 * that it also works without a widget.
 */
#include "ui/widgets/primitives/article_avatar.h"

#include "ui/utils/kit_style.h"

#include <QPainter>
#include <QPainterPath>

QString ArticleAvatar::avatarLabel(const QString &text)
{
    static const QString kNoEntry = QString::fromUtf8("\xF0\x9F\x9A\xAB"); // U+1F6AB
    if (text.isEmpty())
        return kNoEntry;
    // "Mlin-Pek, d.o.o." becomes "MlinPek doo" here and gives "Md": a removed sign joins its
    // neighbours, it does not split a word.
    QString cleaned = text;
    for (const QChar c : {u',', u'!', u'"', u'.', u'-'})
        cleaned.remove(c);
    QStringList words;
    for (const QString &word : cleaned.split(u' ')) {
        const QString trimmed = word.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
            continue;
        words.append(trimmed);
    }
    if (words.isEmpty())
        return kNoEntry;
    QString initials;
    for (const QString &word : std::as_const(words)) {
        // The first character, a surrogate pair kept whole.
        const qsizetype len = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
        initials += word.left(len);
    }
    // One word: its first character; more: the first two.
    auto firstChars = [&initials](int count) {
        // Counts characters, not QChar units: an emoji takes two units, so a plain left(2) would
        // lose the second word's initial.
        QString out;
        qsizetype i = 0;
        for (int n = 0; n < count && i < initials.size(); ++n) {
            const qsizetype len = initials.at(i).isHighSurrogate() && i + 1 < initials.size() ? 2 : 1;
            out += initials.mid(i, len);
            i += len;
        }
        return out;
    };
    return firstChars(words.size() < 2 ? 1 : 2);
}

ArticleAvatar::ArticleAvatar(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_options.imageProvider) {
        ArticleImageCache *cache = ArticleImageCache::instance();
        // The signal speaks for the whole cache, so uuid and modified must both match before this
        // avatar repaints. Connected ahead of the request, so a change reported during that call
        // is not missed.
        connect(cache, &ArticleImageCache::imageChanged, this,
                [this](const QString &uuid, const QString &modified) {
                    if (m_options.imageProvider && m_options.imageProvider->uuid == uuid
                        && m_options.imageProvider->modified == modified)
                        update();
                });
        cache->request(*m_options.imageProvider);
    }
}

QSize ArticleAvatar::sizeHint() const
{
    return {56, 56};
}

// Worked out from the cache at each call, never stored. A failed picture falls back to the
// initials; a state that is neither ready nor failed counts as loading.
ArticleAvatar::Shows ArticleAvatar::shows() const
{
    if (!m_options.imageProvider)
        return Shows::Initials;
    switch (ArticleImageCache::instance()->state(*m_options.imageProvider)) {
    case ArticleImageCache::State::Ready:
        return Shows::Picture;
    case ArticleImageCache::State::Failed:
        return Shows::Initials;
    default:
        return Shows::Loading;
    }
}

void ArticleAvatar::paint(QPainter *p, const QRectF &rect, const QString &text, const QColor &color,
                          bool curvedCorners, const QImage *picture, const QFont &font)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal radius = curvedCorners ? 5 : 0;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    if (picture) {
        p->fillPath(shape, Qt::white);
        if (!picture->isNull()) {
            // The picture covers the box, cropped to it.
            p->setClipPath(shape);
            // A 200 x 100 picture in a 56 x 56 box becomes 112 x 56; centred, it sticks out 28 on
            // the left and right, which the clip cuts off.
            const QSizeF scaled = QSizeF(picture->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(rect.center().x() - scaled.width() / 2,
                                rect.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
            p->drawImage(target, *picture);
        }
    } else {
        p->fillPath(shape, color);
        QFont f = font;
        // A box 56 high gets 22 px text; the floor of 10 holds for boxes less than 25 high.
        f.setPixelSize(std::max(10, int(rect.height() * 0.4)));
        f.setWeight(QFont::Medium);
        p->setFont(f);
        p->setPen(QColor(255, 255, 255, 179)); // white at 70 %
        p->drawText(rect, Qt::AlignCenter, avatarLabel(text));
    }
    p->restore();
}

void ArticleAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box(0, 0, width(), height());
    const QColor color = m_options.color.value_or(kit::primary(this));
    switch (shows()) {
    case Shows::Picture: {
        // Picture is returned only when there is a provider, so it can be dereferenced. The local
        // keeps the image alive while paint() uses its address.
        const auto picture = ArticleImageCache::instance()->image(*m_options.imageProvider);
        paint(&p, box, m_options.text, color, m_options.curvedCorners, &*picture, font());
        break;
    }
    case Shows::Loading: {
        // A null image passed by address, not nullptr: paint() would draw the initials for
        // nullptr.
        const QImage none;
        paint(&p, box, m_options.text, color, m_options.curvedCorners, &none, font());
        break;
    }
    case Shows::Initials:
        paint(&p, box, m_options.text, color, m_options.curvedCorners, nullptr, font());
        break;
    }
}
