/*
 * Supplies the colours, icons, fonts and cached painting that controls share. A control builds a
 * FaceKey from what its face shows and passes it to paintCachedFace, which sets up font and pen
 * and leaves the lookup to paintCached. That one adds size and pixel ratio to the key, and calls
 * the paint function only when QPixmapCache holds no such picture.
 */
#include "ui/utils/kit_style.h"

#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"
#include "ui/utils/theme.h"

#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QPainter>
#include <QPixmapCache>
#include <QScroller>
#include <QScrollerProperties>
#include <QWidget>

#include <array>
#include <charconv>

namespace kit {

QColor primary(const QWidget *w)
{
    return w->palette().color(QPalette::Highlight);
}

QColor tertiary(const QWidget *w)
{
    // Checked before the palette is asked for, so a control painted without a loaded configuration
    // gets the link colour.
    if (EnvConfig::isLoaded()) {
        if (const auto palette = configuredPalette())
            return QColor::fromRgba(palette->tertiary);
    }
    return w->palette().color(QPalette::Link);
}

QColor canvas(const QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

QColor surface(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

QColor textMuted(const QWidget *w)
{
    return w->palette().color(QPalette::PlaceholderText);
}

QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal dpr)
{
    return theme::svgPixmap(QStringLiteral(":/assets/images/kit/%1.svg").arg(name), color, size, dpr);
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    // Holds one rendering for ordinary and one for double-density screens, so QIcon has a sharp
    // one to choose in either case.
    QIcon out;
    out.addPixmap(iconPixmap(name, color, size, 1.0));
    out.addPixmap(iconPixmap(name, color, size, 2.0));
    return out;
}

QFont font(const QWidget *w, qreal pixelSize, int weight)
{
    QFont f = w->font();
    // Qt accepts only pixel sizes above zero: 0.4 rounds to 0 and is raised to 1, while 13.5
    // becomes 14.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

namespace {

// The fonts whose keys were asked for last: a page's controls share a handful.
const QString &fontKey(const QFont &font)
{
    struct Known
    {
        QFont font;
        QString key;
    };
    static std::array<Known, 16> known;
    static std::size_t next = 0;
    // A null key marks a slot not yet used; without that test a default font could match an empty
    // slot and return no key.
    for (const Known &k : known)
        if (!k.key.isNull() && k.font == font)
            return k.key;
    // The slots are reused in turn: the seventeenth different font overwrites the first. The
    // returned reference therefore holds only until its slot comes round again, so copy the text
    // at once, as FaceKey does.
    Known &slot = known[next];
    next = (next + 1) % known.size();
    slot = {font, font.key()};
    return slot.key;
}

template<typename Number>
void appendNumber(QString &text, Number number)
{
    // Room enough for the longest output: 20 characters for a qint64, 24 for a double in shortest
    // form.
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    text += QLatin1StringView(digits, end.ptr - digits);
    text += u':';
}

} // namespace

FaceKey::FaceKey(QLatin1StringView tag)
{
    m_text.reserve(128);
    m_text += tag;
    m_text += u':';
}

FaceKey &FaceKey::addNumber(qint64 number)
{
    appendNumber(m_text, number);
    return *this;
}

FaceKey &FaceKey::operator<<(double number)
{
    appendNumber(m_text, number);
    return *this;
}

FaceKey &FaceKey::operator<<(QStringView text)
{
    m_text += text;
    m_text += u':';
    return *this;
}

FaceKey &FaceKey::operator<<(const QFont &font)
{
    return *this << QStringView(fontKey(font));
}

void paintCached(QPainter &painter, const QRect &area, qreal dpr, const QString &key,
                 const std::function<void(QPainter &)> &paint)
{
    FaceKey sized(QLatin1StringView("cached"));
    // An area of 100 by 44 at ratio 2 with the key "ok:" gives "cached:100:44:2:ok::". A resize or
    // a move to another screen thus gets its own picture.
    sized << area.width() << area.height() << double(dpr) << QStringView(key);
    const QString &sizedKey = sized.text();
    QPixmap picture;
    if (!QPixmapCache::find(sizedKey, &picture)) {
        // Sized in device pixels; the ratio set next lets paint keep working in logical
        // coordinates. A new pixmap's content is undefined, hence the transparent fill.
        picture = QPixmap(area.size() * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            // The block ends this painter before the pixmap is shared with the cache and drawn.
            QPainter picturePainter(&picture);
            paint(picturePainter);
        }
        QPixmapCache::insert(sizedKey, picture);
    }
    painter.drawPixmap(area.topLeft(), picture);
}

void paintCachedFace(QPainter &painter, const QWidget *widget, const QString &key,
                     const std::function<void(QPainter &)> &paintFace)
{
    paintCached(painter, widget->rect(), widget->devicePixelRatioF(), key, [&](QPainter &p) {
        // A painter on a pixmap knows nothing of the widget's font and colour. Neither is added to
        // the key here, so the caller's key has to name them.
        p.setFont(widget->font());
        p.setPen(widget->palette().color(widget->foregroundRole()));
        paintFace(p);
    });
}

void enableKineticScroll(QAbstractScrollArea *area)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
        // Item views may otherwise scroll by whole rows, and a drag would move in jumps.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(area->viewport());
    // This is a copy; the changes take effect only through setScrollerProperties below.
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                          QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                          QScrollerProperties::OvershootAlwaysOff);
    scroller->setScrollerProperties(props);
}

} // namespace kit
