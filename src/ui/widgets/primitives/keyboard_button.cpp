/*
 * A key of an on-screen keyboard that types its label into a line edit or just reports the tap.
 * Clicks end in press(), which picks between the two and then calls onPressed. With a long-press
 * action, the mouse press also starts a timer; if it fires while the key is still down,
 * m_longPressFired makes the release skip the click, so one touch has one effect. Painting goes
 * through a cached face, with the label shrunk, wrapped or cut to fit.
 */
#include "ui/widgets/primitives/keyboard_button.h"

#include "ui/utils/kit_style.h"
#include "core/middleware/time_outs.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace {
constexpr int kCircularSize = 80;
constexpr int kCircularLabel = 36;
constexpr int kMinLabel = 24;
constexpr int kSubLabelSize = 14;
constexpr int kSubLabelInset = 5;
} // namespace

KeyboardButton::KeyboardButton(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    // Keys never take the focus away from the field they type into.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setText(m_options.label);
    if (m_options.circular) {
        setMinimumSize(kCircularSize, kCircularSize);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setFixedSize(qRound(m_options.width), qRound(m_options.height));
    }
    connect(this, &QAbstractButton::clicked, this, &KeyboardButton::press);

    // The timer exists only when there is an action for it, so the mouse handlers test the pointer
    // first.
    if (m_options.onLongPress) {
        m_longPressTimer = new QTimer(this);
        m_longPressTimer->setSingleShot(true);
        connect(m_longPressTimer, &QTimer::timeout, this, [this] {
            // Dragging off the key releases it without a mouse release, and the long press is then
            // dropped.
            if (!isDown())
                return;
            // Set before the call, so that a release handled while the action runs, for instance
            // in the event loop of a dialog, already counts as the end of a long press.
            m_longPressFired = true;
            m_options.onLongPress();
        });
    }
}

int KeyboardButton::labelPixelSize() const
{
    if (m_options.circular)
        return kCircularLabel;
    // Half the key's height but at least 24: a height of 70 gives 35, a height of 40 gives 24.
    return std::max(kMinLabel, int(m_options.height / 2));
}

QColor KeyboardButton::background() const
{
    if (m_options.color)
        return *m_options.color;
    return isIconKey() ? kit::tertiary(this) : kit::primary(this);
}

void KeyboardButton::press()
{
    // Nothing is typed in this case, and the callback gets no text to tell it so.
    if (isIconKey() || !m_options.controller) {
        if (m_options.onPressed)
            m_options.onPressed(std::nullopt);
        return;
    }
    QLineEdit *field = m_options.controller;
    // A full field swallows the tap: the text stays and onPressed is not called.
    if (m_options.maxLength && field->text().size() >= *m_options.maxLength)
        return;
    // Appended at the end whatever the caret position.
    field->setText(field->text() + m_options.label);
    // Read back from the field, so the callback sees what the field really holds, including
    // changes made by its own limits or by slots on its signals.
    if (m_options.onPressed)
        m_options.onPressed(field->text());
}

QSize KeyboardButton::sizeHint() const
{
    if (m_options.circular)
        return {kCircularSize, kCircularSize};
    return {qRound(m_options.width), qRound(m_options.height)};
}

QSize KeyboardButton::minimumSizeHint() const
{
    return sizeHint();
}

void KeyboardButton::mousePressEvent(QMouseEvent *event)
{
    m_longPressFired = false;
    QAbstractButton::mousePressEvent(event);
    // The base class decides whether the press counts, so isDown() is meaningful only after its
    // handler; a right click, for example, starts no timer.
    if (m_longPressTimer && isDown())
        m_longPressTimer->start(timeouts::scaled(timeouts::kLongPress));
}

void KeyboardButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Stopped before the click is delivered, so a short press cannot be followed by the long-press
    // action.
    if (m_longPressTimer)
        m_longPressTimer->stop();
    if (m_longPressFired) {
        // A long press is not also a press.
        m_longPressFired = false;
        // The base handler, which would raise the key and emit the click, is skipped here, so the
        // key has to be raised by hand or it would stay drawn as pressed.
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void KeyboardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    kit::FaceKey key(QLatin1StringView("keyboard-key"));
    // An option newly used in the drawing needs an entry here too, or a face cached for another
    // value could be shown.
    key << background().rgba() << isDown() << isEnabled() << m_options.circular << labelPixelSize()
        << m_options.icon << m_options.subLabel << font() << m_options.label;
    kit::paintCachedFace(painter, this, key, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor bg = background();
        if (isDown())
            bg = bg.darker(118);
        else if (!isEnabled())
            bg.setAlpha(110);

        // A raised key: a soft shadow under the face.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, isDown() ? 0 : 30));
        // Half the shorter side turns a square key into a circle.
        const qreal radius = m_options.circular ? std::min(r.width(), r.height()) / 2 : 10;
        p.drawRoundedRect(r.translated(0, 1.5), radius, radius);
        p.setBrush(bg);
        p.drawRoundedRect(r.adjusted(0, 0, 0, -1), radius, radius);

        const int px = labelPixelSize();
        const QRectF face = r.adjusted(6, 4, -6, -5);
        if (isIconKey()) {
            const QPixmap pm = kit::iconPixmap(m_options.icon, Qt::white, px, devicePixelRatioF());
            p.drawPixmap(QPointF(face.center().x() - px / 2.0, face.center().y() - px / 2.0), pm);
        } else if (!m_options.label.isEmpty()) {
            // At most two lines; the label is scaled down as a whole to fit the key.
            QFont f = kit::font(this, px, QFont::Bold);
            const QFontMetricsF fm(f);
            // The height of 1e6 is in effect unlimited, so the result shows how tall the label
            // gets when wrapped to the face's width.
            const QRectF needed = fm.boundingRect(QRectF(0, 0, face.width(), 1e6),
                                                  Qt::AlignCenter | Qt::TextWordWrap, m_options.label);
            const qreal lineHeight = fm.height();
            const qreal textHeight = std::min(needed.height(), 2 * lineHeight);
            qreal scale = 1.0;
            // Catches a label too wide for the face that still did not wrap, such as one long
            // word: 120 wide on a face of 80 is scaled by 0.67.
            if (fm.horizontalAdvance(m_options.label) > face.width() && needed.height() <= lineHeight)
                scale = face.width() / fm.horizontalAdvance(m_options.label);
            // Up to two lines must also fit in height; the smaller of the two scales wins.
            if (textHeight > face.height())
                scale = std::min(scale, face.height() / textHeight);
            p.save();
            p.translate(face.center());
            p.scale(scale, scale);
            p.setFont(f);
            p.setPen(Qt::white);
            // The painter is scaled around the face's centre, so the width is divided by the scale
            // to cover the face again: at 0.5, a face of 80 needs a box of 160.
            const QRectF box(-face.width() / (2 * scale), -textHeight / 2, face.width() / scale, textHeight);
            QString shown = m_options.label;
            // Beyond two lines the text is cut to about two box widths, less one average character
            // because wrapping leaves some room unused. The 0.5 absorbs rounding in the measured
            // height.
            if (needed.height() > 2 * lineHeight + 0.5)
                shown = fm.elidedText(shown, Qt::ElideRight, box.width() * 2 - fm.averageCharWidth());
            p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, shown);
            // Undoes the move and the scaling, which would otherwise also apply to the sub-label.
            p.restore();
        }
        if (!m_options.subLabel.isEmpty()) {
            p.setFont(kit::font(this, kSubLabelSize));
            p.setPen(Qt::white);
            const QRectF sub = r.adjusted(0, 0, -kSubLabelInset, -kSubLabelInset);
            p.drawText(sub, Qt::AlignRight | Qt::AlignBottom, m_options.subLabel);
        }
    });
}
