/*
 * Lets the user tick bill lines, choose kitchen or bar for each, and send them as one order. The
 * selection object holds the state: taps on a row call back into it, and refresh() then writes it
 * out to the rows. printOrder() fills a request from the selection, waits for the reply and,
 * depending on the device, prints over USB, takes a PDF from the reply or leaves the printing to
 * the middleware. After a failure the form stays open for another press; after success it closes
 * itself, whether it stands on a sheet or in the pane.
 */
#include "ui/dialogs/order_dialog.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/services/order_utils.h"
#include "core/ui_bridge.h"
#include "core/platform/async_utils.h"
#include "core/middleware/http_utils.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/pdf_print.h"
#include "ui/utils/platform_stubs.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using order_selection::kBar;
using order_selection::kKitchen;

namespace {

// Without a UiBridge instance the message is dropped, so the callers keep their outcome in their
// own flags and not in the toast.
void toast(const char *key)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(QLatin1String(key)), UiBridge::ToastKind::Error);
}

// The layer is tried first, then the pane. A page that stands in neither, such as a bare window,
// is left as it is.
void closeOwnPage(QWidget *page)
{
    if (ModalLayer *layer = ModalLayer::enclosing(page))
        layer->dismiss();
    else if (AdaptiveLayoutRoute::isInsidePane(page))
        AdaptiveLayoutRoute::pop(page);
}

// Both buttons of a row share one parent, and Qt's auto-exclusive grouping would refuse to uncheck
// the chosen one, so an unticked row could not be shown blank.
QRadioButton *choice(const QString &objectName, const QString &key, QWidget *parent)
{
    auto *button = new QRadioButton(l10n::tr(key), parent);
    button->setObjectName(objectName);
    // The row decides what shows as chosen: an unticked row shows neither.
    button->setAutoExclusive(false);
    button->setMinimumHeight(kit::kMinTouch);
    return button;
}

} // namespace

// ---- OrderItem ----

OrderItem::OrderItem(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_tick(new QCheckBox(this)),
      m_title(new QLabel(m_options.title, this)),
      m_kitchen(choice(QStringLiteral("orderItemKitchen"), kKitchen, this)),
      m_bar(choice(QStringLiteral("orderItemBar"), kBar, this))
{
    m_tick->setObjectName(QStringLiteral("orderItemTick"));
    m_tick->setMinimumSize(kit::kMinTouch, kit::kMinTouch);
    m_title->setObjectName(QStringLiteral("orderItemTitle"));
    m_title->setWordWrap(true);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 12, 4);
    row->addWidget(m_tick, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_title);
    auto *choices = new QHBoxLayout;
    choices->addStretch();
    choices->addWidget(m_kitchen);
    choices->addSpacing(12);
    choices->addWidget(m_bar);
    column->addLayout(choices);
    row->addLayout(column, 1);

    // clicked, not toggled: the row sets the marks itself when it shows its state.
    connect(m_tick, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_options.onTicked)
            m_options.onTicked(checked);
    });
    // Without auto-exclusion a click flips the button's own mark, so a second click on the chosen
    // printer unchecks it until the owner answers with setState().
    connect(m_kitchen, &QRadioButton::clicked, this, [this] {
        if (m_options.onPrinter)
            m_options.onPrinter(kKitchen);
    });
    connect(m_bar, &QRadioButton::clicked, this, [this] {
        if (m_options.onPrinter)
            m_options.onPrinter(kBar);
    });
}

// The owner calls this after a change. With ticked true and kBar only the bar choice is marked;
// with ticked false and kBar neither is. setChecked() does not emit clicked, so the callbacks do
// not run again from here.
void OrderItem::setState(bool ticked, const QString &printer)
{
    m_ticked = ticked;
    m_tick->setChecked(ticked);
    m_kitchen->setChecked(ticked && printer == kKitchen);
    m_bar->setChecked(ticked && printer == kBar);
}

void OrderItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row does nothing, so a press can be cancelled by dragging off it. The
    // check box and the two choices handle clicks on themselves.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_options.onTicked) {
        // Only the wish is reported. m_ticked changes in setState(), so an owner that does not
        // answer gets the same value again on the next tap.
        m_options.onTicked(!m_ticked);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void OrderItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The inset keeps the one-pixel outline, which straddles the path, inside the widget: a row of
    // 100 by 60 gets a card of 98 by 58 at (1, 1).
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    painter.fillPath(card, palette().color(QPalette::Base));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(card);
}

// ---- OrderDialog ----

OrderDialog::OrderDialog(DataService *data, QWidget *parent)
    : QWidget(parent), m_data(data), m_orders(new OrderUtils(data, nullptr, this))
{
    setObjectName(QStringLiteral("orderDialog"));
    // The lambda captures nothing and takes the bytes by value, so the suspended coroutine does
    // not depend on the lambda object or on the caller's buffer.
    m_orders->setRawPrinter([](QByteArray bytes) -> QCoro::Task<bool> {
        co_return co_await UsbPrinterUtils::instance().printData(std::move(bytes));
    });

    // The rows below are created from these lines in this order, and refresh() pairs the two by
    // index.
    m_selection = order_selection::Selection(
        m_orders->getOrderItems(), order_selection::defaultPrinter(data ? data->prefs() : nullptr));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);

    auto *title = new QLabel(l10n::tr(QStringLiteral("order")), this);
    title->setObjectName(QStringLiteral("orderTitle"));
    QFont titleFont = title->font();
    titleFont = theme::scaledFont(titleFont, 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    OrderItem::Options all;
    all.title = l10n::tr(QStringLiteral("selectAll"));
    all.onTicked = [this](bool ticked) {
        m_selection.setAllTicked(ticked);
        refresh();
    };
    all.onPrinter = [this](QString printer) {
        m_selection.setAllPrinter(printer);
        refresh();
    };
    m_selectAll = new OrderItem(std::move(all), this);
    m_selectAll->setObjectName(QStringLiteral("orderSelectAll"));
    column->addWidget(m_selectAll);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("orderLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    kit::enableKineticScroll(scroll);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const QList<Item> &lines = m_selection.lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The callbacks keep a copy of the id, not an index or a reference into lines().
        const QString id = lines[i].uniqueId();
        OrderItem::Options line;
        line.title = order_selection::lineTitle(lines[i]);
        line.onTicked = [this, id](bool ticked) {
            m_selection.setTicked(id, ticked);
            refresh();
        };
        line.onPrinter = [this, id](QString printer) {
            m_selection.setPrinter(id, printer);
            refresh();
        };
        auto *row = new OrderItem(std::move(line), list);
        row->setObjectName(QStringLiteral("orderLine%1").arg(i));
        rows->addWidget(row);
        m_rows.append(row);
    }
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    ActionButtons::Options actions;
    actions.confirmText = l10n::tr(QStringLiteral("print"));
    actions.confirmIcon = QStringLiteral("print");
    actions.onConfirm = [this] {
        async::startDetached(printOrder(), QStringLiteral("work order"));
    };
    actions.cancelText = l10n::tr(QStringLiteral("close"));
    actions.onCancel = [this] { closeForm(); };
    auto *buttons = new ActionButtons(std::move(actions), this);
    m_print = buttons->confirmButton();
    m_print->setObjectName(QStringLiteral("orderPrint"));
    buttons->cancelButton()->setObjectName(QStringLiteral("orderClose"));
    column->addWidget(buttons);

    // Rows start with nothing marked; this first pass shows the initial selection.
    refresh();
}

// All rows are rewritten after a change, because one line can alter the select-all row and the
// select-all row alters the lines. m_rows[2] shows lines[2], so the selection must not drop or
// reorder lines while the dialog lives.
void OrderDialog::refresh()
{
    m_selectAll->setState(m_selection.allTicked(), m_selection.allPrinter());
    const QList<Item> &lines = m_selection.lines();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QString id = lines[i].uniqueId();
        m_rows[i]->setState(m_selection.isTicked(id), m_selection.printerOf(id));
    }
}

QCoro::Task<> OrderDialog::printOrder()
{
    // One request per press: the button stays disabled until the reply.
    if (m_sending || !m_data)
        co_return;
    // The dialog can be destroyed during a wait. self is therefore tested after each co_await,
    // before a member is touched again.
    const QPointer<OrderDialog> self(this);
    m_sending = true;
    m_print->setEnabled(false);
    // The request is built once and kept in the frame through the wait, so it reflects the ticks
    // at the moment of the press.
    const OrderRequest request = m_selection.fill(m_orders->newOrderRequest());
    // The overlay is held apart from the dialog's members, so it can be hidden even when the
    // dialog has gone; each return after show() has a hide() before it.
    LoadingOverlay overlay = LoadingOverlay::of(this);
    overlay.show();

    // sent means that a reply came, done that the form may close. If the reply arrives but USB
    // printing returns false, sent is true and done false: printError is shown,
    // printFinished(true) is emitted and the form stays.
    bool sent = false;
    bool done = false;
    std::optional<QByteArray> pdf;
    try {
        const std::optional<OrderResponse> reply = co_await m_orders->sendOrder(request);
        if (!self) {
            overlay.hide();
            co_return;
        }
        sent = reply.has_value();
        if (!reply) {
            toast("error");
        } else if (m_data && m_data->device()->isCloudUsbPrinter()) {
            const bool printed = co_await m_orders->printOrderOnCloudUsb(*reply);
            if (!self) {
                overlay.hide();
                co_return;
            }
            done = printed;
            if (!printed)
                toast("printError");
        } else if (m_data && m_data->device()->isCloudPdfPrinter()) {
            // The document is only extracted here; a reply without one counts as sent but not
            // done.
            pdf = OrderUtils::getOrderPdf(*reply);
            done = pdf.has_value();
            if (!pdf)
                toast("printError");
        } else {
            done = true; // the middleware prints it
        }
    } catch (const std::exception &error) {
        HttpUtils::debugLog(QStringLiteral("work order: ") + QString::fromUtf8(error.what()));
        // sent tells where the exception arose: before a reply it is still false and gives
        // "error", during local printing it is true and gives "printError".
        if (self)
            toast(sent ? "printError" : "error");
    }
    overlay.hide();
    // The catch block also falls through to here, possibly with the dialog already gone.
    if (!self)
        co_return;
    // The state is restored before the signal, so a listener finds the button ready for another
    // press.
    m_sending = false;
    m_print->setEnabled(true);
    Q_EMIT printFinished(sent);
    if (!done)
        co_return;
    // Looked up before closing, while the dialog still stands in its layer, and held weakly
    // because printing goes on detached.
    const QPointer<QWidget> window = ModalLayer::windowFor(this);
    closeForm();
    // The system print dialog comes after the work-order dialog has gone.
    if (pdf)
        async::startDetached(pdf_print::printPdfOrWarn(window, std::move(*pdf)),
                             QStringLiteral("work order print"));
}

void OrderDialog::closeForm()
{
    closeOwnPage(this);
}

void openOrderDialog(QWidget *context, DataService *data)
{
    MyModalOptions options;
    options.anchor = QStringLiteral("nalog");
    // The line list has its own scroll area, so the title and the buttons stay in view while the
    // lines move.
    options.isScrollable = false;
    async::startDetached(myModal(context, new OrderDialog(data), std::move(options)),
                         QStringLiteral("work order"));
}
