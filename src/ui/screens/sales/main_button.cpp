/*
 * Shows the bill's total and turns each change of the sales state into a new label and a colour
 * flash. The flash runs in two legs on one animation, whose values feed the colour that painting
 * reads. A press starts a timer, and either the timer or the release decides what the gesture
 * means: a hold asks to discard the bill, while a shorter press released inside opens it as a
 * sheet. Both actions run as detached coroutines, so the event handlers return at once.
 */
#include "ui/screens/sales/main_button.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/my_modal.h"
#include "ui/screens/bill/bill_panel.h"
#include "ui/utils/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace {

QColor flashColor()
{
    const QColor tertiary = theme::tertiary();
    return tertiary.isValid() ? tertiary : theme::secondary();
}

// The guarded pointer is checked again after the wait: if the button was destroyed while the
// question was open, even a yes discards nothing.
QCoro::Task<> confirmDiscard(QPointer<QWidget> button, DataService *data)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return;
    // A bill whose receipt may have been signed is not offered for discarding at all.
    if (data->refusedWhileUnconfirmed())
        co_return;
    UiBridge::Question question;
    question.text = l10n::tr(QStringLiteral("clearInvoice"));
    const bool confirmed = co_await ui->askYesNo(std::move(question));
    if (!confirmed || !button)
        co_return;
    data->clearInvoice();
    data->cleanExternal();
}

} // namespace

MainButton::MainButton(sales::Parts parts, QWidget *parent)
    : QPushButton(parent)
    , m_parts(std::move(parts))
    , m_flash(new QVariantAnimation(this))
    , m_longPress(new QTimer(this))
    , m_color(theme::primary())
{
    setObjectName(QStringLiteral("mainButton"));
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(20);
    setFont(f);
    m_flash->setDuration(kFlashMs);
    m_flash->setStartValue(theme::primary());
    m_flash->setEndValue(flashColor());
    connect(m_flash, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_color = value.value<QColor>();
        update();
    });
    connect(m_flash, &QVariantAnimation::finished, this, &MainButton::flashEnded);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // Set before the bill is checked, so a hold that is refused or finds a zero total still
        // keeps the release from counting as a tap.
        m_longPressFired = true;
        longPressed();
    });
    connect(m_parts.state, &DataService::changed, this, &MainButton::stateChanged);
    setText(labelFor(m_parts.state->currentSum()));
}

QString MainButton::labelFor(double total)
{
    return l10n::tr(QStringLiteral("total")) + QStringLiteral(" (") + getDoubleInPriceFormat(total)
           + QStringLiteral(" RSD)");
}

void MainButton::stateChanged()
{
    setText(labelFor(m_parts.state->currentSum()));
    // A new change restarts the flash from the colour shown now.
    m_returning = false;
    // Stopping does not emit finished, so flashEnded runs only for a leg that reached its end.
    m_flash->stop();
    m_flash->setDirection(QAbstractAnimation::Forward);
    m_flash->setStartValue(m_color);
    m_flash->setEndValue(flashColor());
    m_flash->start();
}

// Runs after each leg. The first end starts the way back: played backward, the animation goes from
// its end value, the flash colour, to primary. The second end only clears the flag, so an
// undisturbed flash takes 300 + 300 = 600 ms.
void MainButton::flashEnded()
{
    if (m_returning) {
        m_returning = false;
        return;
    }
    m_returning = true;
    m_flash->setStartValue(theme::primary());
    m_flash->setEndValue(flashColor());
    m_flash->setDirection(QAbstractAnimation::Backward);
    m_flash->start();
}

void MainButton::tapped()
{
    // Written as a negation so that NaN is refused along with zero and negative totals.
    if (!(m_parts.state->currentSum() > 0))
        return;
    MyModalOptions options;
    options.anchor = QStringLiteral("pregled-i-detalji-računa");
    options.isScrollable = false;
    QWidget *page = new BillPanel(m_parts.billPanel(), BillPanel::Options{false});
    async::startDetached(myModal(this, page, options), QStringLiteral("Open the bill"));
}

void MainButton::longPressed()
{
    DataService *data = m_parts.state;
    if (data->currentSum() == 0)
        return;
    if (!data->checkCanDiscardInvoice())
        return;
    async::startDetached(confirmDiscard(QPointer<QWidget>(this), data), QStringLiteral("Discard the bill"));
}

void MainButton::mousePressEvent(QMouseEvent *event)
{
    m_longPressFired = false;
    m_longPress->start();
    QPushButton::mousePressEvent(event);
}

void MainButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Stopped first, so a release after 200 ms can no longer become a long press. After 700 ms the
    // timer has already fired, and the flag blocks the tap.
    m_longPress->stop();
    const bool inside = rect().contains(event->position().toPoint());
    QPushButton::mouseReleaseEvent(event);
    if (inside && !m_longPressFired && event->button() == Qt::LeftButton)
        tapped();
}

void MainButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? m_color.darker(110) : m_color);
    // The one-pixel inset keeps the smoothed edge inside the widget.
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 10, 10);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect().adjusted(8, 2, -8, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
}
