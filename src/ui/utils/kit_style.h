// Colours, icons, fonts and touch metrics that the shared controls draw with. Colours come
// from the application palette (the shell builds it from the configured theme), so every
// control follows the theme without a stylesheet of its own.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>
#include <type_traits>

class QAbstractScrollArea;
class QPainter;
class QRect;
class QWidget;

namespace kit {

// The smallest edge of anything a finger has to hit.
inline constexpr int kMinTouch = 44;

// The theme's primary colour (the palette's highlight).
QColor primary(const QWidget *w);
// The theme's tertiary colour: the configured palette's, or the palette's link colour when
// no palette is configured.
QColor tertiary(const QWidget *w);
// The page background ("canvas") and the background of fields and cards.
QColor canvas(const QWidget *w);
QColor surface(const QWidget *w);
QColor textMuted(const QWidget *w);

// A monochrome icon of assets/images/kit drawn in one colour; cached.
QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal dpr = 1.0);
QIcon icon(const QString &name, const QColor &color, int size = 24);

// The widget's font at a pixel size and weight.
QFont font(const QWidget *w, qreal pixelSize, int weight = QFont::Normal);

// The key of a kept face: a tag, then each part followed by ':'. Faces are looked up on
// every paint, so the key is written straight into one text, without the temporaries of
// chained QString::arg calls, and a font's own (long) key is built once per font.
class FaceKey
{
public:
    explicit FaceKey(QLatin1StringView tag);
    template<typename Integer>
        requires std::is_integral_v<Integer>
    FaceKey &operator<<(Integer number)
    {
        return addNumber(qint64(number));
    }
    FaceKey &operator<<(double number);
    FaceKey &operator<<(QStringView text);
    FaceKey &operator<<(const QString &text) { return *this << QStringView(text); }
    FaceKey &operator<<(const QFont &font);
    const QString &text() const { return m_text; }
    operator const QString &() const { return m_text; }

private:
    FaceKey &addNumber(qint64 number);
    QString m_text;
};

// Paints a control's face at (0, 0) from a pixmap kept under `key` and the widget's size, so
// repainting an unchanged control (every control on a page a closed dialog uncovers) is one
// blit. `paintFace` draws the face when nothing is kept; `key` must name everything the face
// shows: texts, colours and states.
void paintCachedFace(QPainter &painter, const QWidget *widget, const QString &key,
                     const std::function<void(QPainter &)> &paintFace);
// The same for any area: `paint` draws it with (0, 0) at the area's top left corner.
void paintCached(QPainter &painter, const QRect &area, qreal dpr, const QString &key,
                 const std::function<void(QPainter &)> &paint);

// Kinetic scrolling by finger or mouse drag, per-pixel, without overshoot.
void enableKineticScroll(QAbstractScrollArea *area);

} // namespace kit
