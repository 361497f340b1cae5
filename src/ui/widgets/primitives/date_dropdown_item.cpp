/*
 * Fills a read-only text field with a date or a range picked from a drop-down menu. A click on the
 * arrow, the field or its frame opens the menu in a modal layer; the chosen key comes back to
 * choosePreset(), which either writes the preset's text at once or waits for the range dialog in a
 * detached coroutine. The field, the widget and the dialog can each disappear in the meantime, so
 * they are held through guarded pointers and tested before use.
 */
#include "ui/widgets/primitives/date_dropdown_item.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/platform/clock.h"
#include "ui/utils/date_presets.h"
#include "ui/utils/kit_style.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/date_range_picker_dialog.h"
#include "ui/widgets/primitives/field_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMenuRowHeight = 48;

// One row of the drop-down: a full-width target with its label at the start.
class MenuRow : public QAbstractButton
{
public:
    MenuRow(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setFixedHeight(kMenuRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (isDown() || hasFocus()) {
            QColor tint = kit::primary(this);
            // The pressed tint is about twice as strong as the one marking keyboard focus.
            tint.setAlpha(isDown() ? 46 : 24);
            p.fillRect(rect(), tint);
        }
        p.setFont(kit::font(this, 16));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(rect().adjusted(20, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// The drop-down card of presets; it scrolls when the window is too low for all of them.
class PresetMenu : public QWidget
{
public:
    explicit PresetMenu(std::function<void(const QString &)> onChoose)
    {
        auto *outer = new QVBoxLayout(this);
        // The 1 pixel at the sides leaves room for the painted border; the 6 above and below make
        // up the 12 that sizeHint() adds.
        outer->setContentsMargins(1, 6, 1, 6);
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *rows = new QWidget;
        rows->setAutoFillBackground(false);
        auto *column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const QString &key : datePresets::keys()) {
            auto *row = new MenuRow(l10n::tr(key), rows);
            row->setObjectName(key);
            column->addWidget(row);
            // The key and the callback are captured by value, as the loop variable and the
            // constructor's argument are gone when the click comes.
            connect(row, &QAbstractButton::clicked, this, [onChoose, key] { onChoose(key); });
        }
        scroll->setWidget(rows);
        kit::enableKineticScroll(scroll);
        outer->addWidget(scroll);
    }
    // The width is that of the widest translated label plus 48, more than the 20 and 12 by which a
    // row insets its text. Five presets would give a height of 5 * 48 + 12 = 252.
    QSize sizeHint() const override
    {
        int w = 0;
        for (const QString &key : datePresets::keys())
            w = std::max(w, QFontMetrics(kit::font(this, 16)).horizontalAdvance(l10n::tr(key)));
        return {w + 48, int(datePresets::keys().size()) * kMenuRowHeight + 12};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(kit::surface(this));
        // Half a pixel inwards puts the 1-pixel outline on whole pixels and keeps it from being
        // cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

DateDropdownItem::DateDropdownItem(QLineEdit *controller, std::function<void(const QString &)> onChanged,
                                   QWidget *parent)
    : QWidget(parent)
    , m_field(controller)
    , m_onChanged(std::move(onChanged))
    , m_frame(new FieldFrame(controller, this))
    , m_arrow(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_frame, 1);
    m_arrow->setIcon(kit::icon(QStringLiteral("arrow_drop_down"), kit::textMuted(this), 28));
    m_arrow->setIconSize(QSize(28, 28));
    m_arrow->setAutoRaise(true);
    m_arrow->setFocusPolicy(Qt::NoFocus);
    m_arrow->setFixedSize(kit::kMinTouch, kit::kMinTouch);
    m_arrow->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_arrow, 0, Qt::AlignBottom);

    m_frame->setLabel(l10n::tr(QStringLiteral("dateRangeSelect")));
    m_frame->setPrefixIcon(QStringLiteral("date_range"));
    // Read-only, and no on-screen keyboard: the text only comes from the menu.
    controller->setReadOnly(true);
    controller->setInputMethodHints(Qt::ImhNoPredictiveText);
    controller->setCursor(Qt::PointingHandCursor);
    // Both the field and, below, the frame are watched, because clicks beside the text reach the
    // frame and not the line edit.
    controller->installEventFilter(this);
    m_clear = m_frame->addTrailingButton(QStringLiteral("close"), [this] {
        // Empties the field without telling onChanged.
        if (m_field)
            m_field->clear();
    });
    connect(m_arrow, &QToolButton::clicked, this, &DateDropdownItem::openMenu);
    m_frame->installEventFilter(this);
}

void DateDropdownItem::openMenu()
{
    QPointer<DateDropdownItem> self(this);
    auto *menu = new PresetMenu([self](const QString &key) {
        if (!self)
            return;
        // The menu has to be closed before the preset is applied: "select" opens a dialog, and
        // closing the topmost layer afterwards could hit that dialog instead.
        ModalLayer::closeTopmost(self);
        self->choosePreset(key);
    });
    ModalLayer::Options options;
    options.placement = ModalLayer::Placement::Below;
    options.anchor = m_frame;
    options.barrierDismissible = true;
    options.escapeCloses = true;
    options.scrim = Qt::transparent;
    ModalLayer::open(this, menu, options);
}

// Keys with a ready text are written and reported here. Of the rest only "select" goes on to the
// dialog; an unknown key changes nothing.
void DateDropdownItem::choosePreset(const QString &key)
{
    if (!m_field)
        return;
    if (const auto text = datePresets::textFor(key, Clock::now())) {
        m_field->setText(*text);
        if (m_onChanged)
            m_onChanged(m_field->text());
        return;
    }
    if (key != QLatin1String("select"))
        return;
    const QDate today = Clock::today();
    // The lambda captures nothing on purpose: parameters are copied into the coroutine and survive
    // its suspension, while captures would die with this local lambda when choosePreset() returns.
    auto run = [](QPointer<DateDropdownItem> self, QDate today) -> QCoro::Task<> {
        auto *dialog = new DateRangePickerDialog(QDate(2020, 1, 1), today, today);
        QPointer<DateRangePickerDialog> guard(dialog);
        const int result = co_await kit::openDialog(self, dialog, {.barrierDismissible = true});
        // Everything may have changed during the wait, so the widget, the dialog and the field are
        // tested again. A cancelled dialog leaves the old text and does not call onChanged.
        if (!self || !guard || result != QDialog::Accepted || !self->m_field)
            co_return;
        const auto range = guard->range();
        if (!range)
            co_return;
        self->m_field->setText(datePresets::rangeText(range->first, range->second));
        if (self->m_onChanged)
            self->m_onChanged(self->m_field->text());
    };
    async::startDetached(run(this, today), QStringLiteral("date range picker"));
}

// Only emptiness is tested, not whether the text is a date; a field that no longer exists counts
// as empty. Passing an empty error text clears an earlier message.
bool DateDropdownItem::validate()
{
    const bool empty = !m_field || m_field->text().isEmpty();
    m_frame->setErrorText(empty ? QStringLiteral("Please enter a value") : QString());
    return !empty;
}

bool DateDropdownItem::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the field, or on its date icon, opens the menu as the arrow does.
    if ((watched == m_field || watched == m_frame) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openMenu();
        // The release is consumed, so neither the field nor the frame handles it further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
