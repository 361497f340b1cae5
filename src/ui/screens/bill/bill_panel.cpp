/*
 * Builds the bill panel as one column of widgets and keeps it in step with the shared state, while
 * the user's presses go back to that state, to the payment dialog or to the panel's actions
 * object. The constructor settles the panel's modes first, then builds and connects the widgets,
 * and ends with a first follow(). From then on each notification runs follow(), which reads the
 * state afresh, sets what is visible and finishes with applyWidths(), because the bottom row's
 * positions depend on that visibility. Printing and e-mailing pass through guards that drop a
 * request while the actions are missing or already running.
 */
#include "ui/screens/bill/bill_panel.h"

#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/screens/bill/bill_actions.h"
#include "ui/screens/bill/bill_lines_table.h"
#include "ui/screens/bill/e_invoice_button.h"
#include "ui/screens/bill/invoice_top_info.h"
#include "ui/screens/bill/payment_info.h"
#include "ui/screens/bill/payment_shortcuts.h"
#include "ui/screens/bill/print_button.h"
#include "ui/layouts/shell_state.h"
#include "ui/screens/bill_header/invoice_top.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QEasingCurve>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetAction>

using bill_panel_rules::Shortcut;

namespace {

// The bottom row's height is the sum of these: 6 above, 42 for the buttons and 8 below make 56.
constexpr int kButtonHeight = 42;
constexpr int kRowTop = 6;
constexpr int kRowBottom = 8;
constexpr int kRowStart = 8;
constexpr int kSendEntryHeight = 48;
constexpr int kScrollMs = 200;
// Where the send menu opens, from the arrow's top-left corner.
constexpr QPoint kSendMenuOffset{-120, -65};

// The line between the bill's lines and its totals, in the primary colour.
class PrimaryDivider : public QWidget
{
public:
    explicit PrimaryDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is asked for at every paint, so a changed primary colour shows at the next
    // repaint.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), theme::primary()); }
};

// Without preferences the switch's own default decides, so a caller gets an answer even when
// prefs() is null.
bool switchOn(const DataService *state, const pref::Switch &key)
{
    const Preferences *prefs = state->prefs();
    return prefs ? key.isOn(*prefs) : key.absent() == pref::Switch::Absent::On;
}

} // namespace

// The bottom row is initialised before the buttons that take it as parent, which relies on the
// members' order in the class. The table starts without a discount column; follow() at the end of
// the constructor decides on it.
BillPanel::BillPanel(Parts parts, Options options, QWidget *parent)
    : QWidget(parent)
    , m_state(parts.state)
    , m_embedded(options.embedded)
    , m_temporaryLogout(new KitButton(QString(), this))
    , m_topInfo(new InvoiceTopInfo(this))
    , m_table(new BillLinesTable(false, this))
    , m_paymentInfo(new PaymentInfo(this))
    , m_shortcuts(new PaymentShortcuts(this))
    , m_bottomRow(new QWidget(this))
    , m_printButton(new PrintButton(m_bottomRow))
    , m_sendMenuButton(new KitButton(QString(), m_bottomRow))
    , m_billTypeButton(new KitButton(l10n::tr(QStringLiteral("billType")), m_bottomRow))
    , m_eInvoiceButton(new EInvoiceButton(m_bottomRow))
    , m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("billPanel"));
    // Comes before the widgets are set up: the main button's icon and text below depend on
    // m_printMode, and the header is created after a possible switch to e-invoice mode.
    decideModes();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The type choices and the bill's actions above its facts.
    m_header = new InvoiceTop(m_state, this);
    column->addWidget(m_header);

    m_temporaryLogout->setObjectName(QStringLiteral("temporaryCashierLogout"));
    m_temporaryLogout->setKind(KitButton::Kind::Text);
    m_temporaryLogout->setIconName(QStringLiteral("logout"));
    m_temporaryLogout->setToolTip(l10n::tr(QStringLiteral("temporaryCashierLogout")));
    // The button is not hidden here; follow() hides it once the state has no temporary cashier.
    connect(m_temporaryLogout, &QPushButton::clicked, this,
            [this] { m_state->setTemporaryCashier(std::nullopt); });
    column->addWidget(m_temporaryLogout, 0, Qt::AlignRight);

    column->addWidget(m_topInfo);
    // Said for as long as the bill waits for the outcome of its receipt.
    m_unconfirmedNotice = new QLabel(l10n::tr(QStringLiteral("issuingBillLockedNotice")), this);
    m_unconfirmedNotice->setObjectName(QStringLiteral("billUnconfirmedNotice"));
    m_unconfirmedNotice->setWordWrap(true);
    m_unconfirmedNotice->setContentsMargins(10, 6, 10, 6);
    QPalette noticeColours = m_unconfirmedNotice->palette();
    noticeColours.setColor(QPalette::WindowText, theme::errorColor());
    m_unconfirmedNotice->setPalette(noticeColours);
    m_unconfirmedNotice->hide();
    column->addWidget(m_unconfirmedNotice);
    // The stretch of 1 gives the spare height to the lines; the other widgets in the column have
    // none.
    column->addWidget(m_table, 1);
    column->addWidget(new PrimaryDivider(this));
    column->addWidget(m_paymentInfo);
    connect(m_shortcuts, &PaymentShortcuts::pressed, this, &BillPanel::shortcutPressed);
    column->addWidget(m_shortcuts);

    // The bottom row: the main button with its send arrow and, with the shortcuts switched
    // off, the payment button; in e-invoice mode only the e-invoice button, at the start.
    // Its buttons are placed by hand from the panel's width, so they never hold the panel
    // wider than its slot.
    m_bottomRow->setFixedHeight(kRowTop + kButtonHeight + kRowBottom);
    m_printButton->setFixedHeight(kButtonHeight);
    m_printButton->setIconName(m_printMode ? QStringLiteral("print") : QStringLiteral("email"));
    m_printButton->setText(l10n::tr(m_printMode ? QStringLiteral("print") : QStringLiteral("email")));
    connect(m_printButton, &PrintButton::tapped, this, &BillPanel::tapped);
    connect(m_printButton, &PrintButton::held, this, &BillPanel::press);
    m_sendMenuButton->setObjectName(QStringLiteral("sendMenuButton"));
    m_sendMenuButton->setKind(KitButton::Kind::Text);
    m_sendMenuButton->setIconName(QStringLiteral("arrow_drop_down"));
    // The fixed width matters beyond looks: applyWidths() reads it back to place what follows the
    // arrow.
    m_sendMenuButton->setFixedSize(theme::kTouchTarget, kButtonHeight);
    connect(m_sendMenuButton, &QPushButton::clicked, this, &BillPanel::openSendMenu);

    m_billTypeButton->setObjectName(QStringLiteral("billTypeButton"));
    m_billTypeButton->setIconName(QStringLiteral("payments"));
    m_billTypeButton->setFixedHeight(kButtonHeight);
    connect(m_billTypeButton, &QPushButton::clicked, this, [this] {
        QTimer::singleShot(0, this, &BillPanel::openPaymentDialog);
    });
    column->addWidget(m_bottomRow);

    m_scroll->setObjectName(QStringLiteral("billScrollToEnd"));
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation runs over a share of the way, not over pixels, so scrollToEnd() can apply it
    // to an end that still moves.
    m_scroll->setStartValue(0.0);
    m_scroll->setEndValue(1.0);

    // A supplied maker wins over the print flow. With neither a maker nor an issuing routine
    // m_actions stays null, and updateMainButton() leaves the main button and its arrow disabled.
    if (parts.actions)
        m_actions = parts.actions(this, m_embedded);
    else if (parts.printing.issuing)
        m_actions = new PrintFlow(this, m_embedded, parts.printing);
    if (m_actions)
        connect(m_actions, &BillActions::runningChanged, this, &BillPanel::updateMainButton);
    // Called once by hand because runningChanged reports only later changes, and with no actions
    // there is no signal at all.
    updateMainButton();

    connect(m_state, &DataService::changed, this, &BillPanel::follow);
    // A refund or a copy of a journal entry replaces the bill without a notice.
    connect(m_state->bill(), &CurrentBill::billReset, this, &BillPanel::follow);
    connect(m_state->unconfirmed(), &UnconfirmedIssuing::changed, this, &BillPanel::follow);
    connect(ShellState::instance(), &ShellState::printKeyReleasedInShell, this, &BillPanel::printKeyReleased);
    // The signals above tell of later changes only, so the state as it is now has to be applied
    // here.
    follow();
}

// The zero timer lets the key's signal finish before the flow starts; press() then checks for
// itself that the actions are idle.
void BillPanel::printKeyReleased()
{
    // A press nobody sees is dropped: it must never issue a receipt later.
    if (isVisible())
        QTimer::singleShot(0, this, &BillPanel::press);
}

void BillPanel::decideModes()
{
    DataService *data = m_state;
    const bool switchToEInvoice = bill_panel_rules::switchesToEInvoiceMode(
        data->device()->hasEfakturaAndApi(), mw_settings::kAllowedPaymentTypes.get(data->deviceSettings()),
        data->cashier().has_value(),
        data->cashierHasRights(QStringLiteral("invoice"), QStringLiteral("invoiceCreate")));
    // A false answer leaves the bill's mode as it is; nothing here switches back.
    if (switchToEInvoice)
        data->switchToEInvoiceMode();
    // Read here only, so a later change of this preference does not reach an existing panel,
    // unlike the shortcuts switch, which follow() reads each time.
    m_printMode = switchOn(m_state, pref::kPrefPrintEnabled);
}

void BillPanel::follow()
{
    DataService *data = m_state;
    const Invoice &bill = data->currentInvoice();
    const bool eInvoice = data->bill()->eInvoiceMode();
    const bool shortcutsOn = switchOn(m_state, pref::kPaymentTypeShortcuts);

    // New lines go to the end unless they go to the top: keep the newest in view.
    if (!data->reverseReceiptItems())
        QTimer::singleShot(0, this, &BillPanel::scrollToEnd);

    if (const std::optional<Cashier> &temporary = data->temporaryCashier()) {
        m_temporaryLogout->setText(temporary->name.value_or(QString()));
        m_temporaryLogout->show();
    } else {
        m_temporaryLogout->hide();
    }

    // Permission alone does not bring the column in: BillTableMetrics gives it a width of 60 only
    // when some line also has a discount.
    m_table->setDiscountColumnAllowed(bill_panel_rules::discountColumnAllowed(
        data->bill()->defaultDiscount(), switchOn(m_state, pref::kDiscountOnItemAllowed),
        data->cashierHasRights(QStringLiteral("invoice"), QStringLiteral("discount"))));

    m_unconfirmedNotice->setVisible(data->unconfirmed()->isHeld());
    m_paymentInfo->setVisible(!eInvoice);
    const bool rowShown = bill_panel_rules::shortcutRowShown(eInvoice, shortcutsOn, bill.invoiceType);
    m_shortcuts->setVisible(rowShown);
    // A hidden row is not updated. It cannot come back stale, since the same pass that shows it
    // also sets its state.
    if (rowShown)
        m_shortcuts->setState(
            bill_panel_rules::ipsShortcutShown(bill.invoiceType, bill.transactionType, data->device()->isZelpEnabled()),
            bill_panel_rules::highlightedShortcut(bill.payment));

    // For an ordinary bill in print mode with the shortcuts on, the main button and the arrow
    // show; with them off, the payment button joins them. An e-invoice leaves only its own button.
    m_printButton->setVisible(!eInvoice);
    // E-mail mode has no send menu.
    m_sendMenuButton->setVisible(!eInvoice && m_printMode);
    m_billTypeButton->setVisible(!eInvoice && !shortcutsOn);
    m_eInvoiceButton->setVisible(eInvoice);
    // Must stay after the visibility calls, which decide how the row's width is shared out.
    applyWidths();
}

void BillPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidths();
}

void BillPanel::applyWidths()
{
    const int w = width();
    const bool shortcutsOn = switchOn(m_state, pref::kPaymentTypeShortcuts);
    m_temporaryLogout->setMaximumWidth(std::max(0, w - 80));

    // Placed even while hidden, so it needs no further step when it appears. The lower bound of 0
    // here and below keeps a very narrow panel from giving negative widths.
    m_eInvoiceButton->setGeometry(kRowStart, kRowTop, std::max(0, w - 40), kButtonHeight);
    const int printWidth = std::max(0, shortcutsOn ? w - 80 : w / 2 - 62);
    // isVisibleTo() asks whether the button would show together with the panel. isVisible() would
    // be false until the panel itself is on screen, and the first layout in the constructor would
    // count no arrow.
    const int arrowWidth = m_sendMenuButton->isVisibleTo(this) ? m_sendMenuButton->width() : 0;
    const int billTypeWidth = m_billTypeButton->isVisibleTo(this) ? std::max(0, w / 2 - 32) : 0;
    // Spaced evenly: the same gap before, between and after the groups.
    const int groups = billTypeWidth > 0 ? 2 : 1;
    // With a width of 400, shortcuts off and no arrow, the main button gets 138 and the payment
    // button 168. The remaining 94 makes three gaps of 31, so the buttons start at 31 and 200.
    const int gap = std::max(0, (w - printWidth - arrowWidth - billTypeWidth) / (groups + 1));
    int x = gap;
    m_printButton->setGeometry(x, kRowTop, printWidth, kButtonHeight);
    x += printWidth;
    m_sendMenuButton->move(x, kRowTop);
    x += arrowWidth + gap;
    if (billTypeWidth > 0)
        m_billTypeButton->setGeometry(x, kRowTop, billTypeWidth, kButtonHeight);
}

void BillPanel::scrollToEnd()
{
    QListView *view = m_table->view();
    QScrollBar *bar = view->verticalScrollBar();
    m_scroll->stop();
    // Each run connects new lambdas holding their own start value. Without dropping the old ones,
    // several would move the bar at once from different starts.
    m_scroll->disconnect(this);
    const int from = bar->value();
    // Laid out first, so the end is known: already there or a row away, the view jumps and
    // nothing is animated (an animation would repaint the bar on every frame for nothing).
    view->scrollToBottom();
    // The jump stands when it covered no more than one page step; only a longer way is animated.
    if (bar->value() - from <= bar->pageStep())
        return;
    // Back to the start within the same call, so the jump is not painted before the animation
    // begins.
    bar->setValue(from);
    // The end is read at every step: the view may still be laying out the newest row.
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [bar, from](const QVariant &t) {
        // From 100 with a maximum of 500, a halfway value of 0.5 gives 300. If the maximum has
        // grown to 600 by then, it gives 350.
        bar->setValue(from + qRound((bar->maximum() - from) * t.toDouble()));
    });
    // Lands on the end as it is at that moment, even if the maximum grew after the last step.
    connect(m_scroll, &QVariantAnimation::finished, this, [bar] { bar->setValue(bar->maximum()); });
    m_scroll->start();
}

void BillPanel::updateMainButton()
{
    const bool idle = m_actions && !m_actions->isRunning();
    m_printButton->setEnabled(idle);
    m_sendMenuButton->setEnabled(idle);
}

void BillPanel::press()
{
    // Checked again although the button is disabled while running, because the key release arrives
    // here without passing through the button.
    if (m_actions && !m_actions->isRunning())
        m_actions->printPressed(m_printMode);
}

void BillPanel::sendAsEmail()
{
    if (m_actions && !m_actions->isRunning())
        m_actions->sendAsEmail();
}

void BillPanel::tapped()
{
    // Unless switched off, a receipt needs the long press; a tap only says so.
    if (!switchOn(m_state, pref::kLongPressPrint)) {
        press();
        return;
    }
    ToastOptions options;
    options.context = this;
    options.type = ToastType::Warning;
    showToast(l10n::tr(QStringLiteral("longPresAlert")), options);
}

void BillPanel::shortcutPressed(Shortcut shortcut)
{
    // A shortcut with a payment type of its own sets it at once, and the highlight follows from
    // the bill's payment in follow(). One without a type opens the dialog.
    if (const std::optional<PaymentType> type = bill_panel_rules::shortcutPaymentType(shortcut)) {
        m_state->setPaymentType(*type);
        return;
    }
    QTimer::singleShot(0, this, &BillPanel::openPaymentDialog);
}

void BillPanel::openPaymentDialog()
{
    DataService *data = m_state;
    // A Proforma takes no payment.
    if (data->currentInvoice().invoiceType == InvoiceType::Proforma)
        return;
    // The dialog belongs to the modal layer's root window when there is one, otherwise to the
    // panel.
    QWidget *context = ModalLayer::rootWindow() ? ModalLayer::rootWindow() : this;
    async::startDetached(PaymentDialog::open(context, data->currentSum(), true),
                         QStringLiteral("Open the payment dialog"));
}

void BillPanel::openSendMenu()
{
    // Built at the first opening and kept for later ones, so its connections are made once.
    if (!m_sendMenu) {
        m_sendMenu = new QMenu(this);
        m_sendMenu->setObjectName(QStringLiteral("sendMenu"));
        auto *entry = new QWidgetAction(m_sendMenu);
        entry->setObjectName(QStringLiteral("invoiceToEmail"));
        auto *button = new KitButton(l10n::tr(QStringLiteral("invoiceToEmail")));
        button->setObjectName(QStringLiteral("invoiceToEmail"));
        button->setKind(KitButton::Kind::Text);
        button->setIconName(QStringLiteral("email"));
        button->setFixedHeight(kSendEntryHeight);
        // A click on an embedded widget does not trigger its action by itself, so the button has
        // to pass it on.
        connect(button, &QPushButton::clicked, entry, &QAction::trigger);
        entry->setDefaultWidget(button);
        // The menu is closed by hand because the click went to the embedded button, not to a menu
        // item, and it is gone before the e-mail flow starts.
        connect(entry, &QAction::triggered, this, [this] {
            m_sendMenu->hide();
            sendAsEmail();
        });
        m_sendMenu->addAction(entry);
    }
    // With the arrow's corner at 500, 700 on the screen, the menu is asked to open at 380, 635.
    // popup() returns at once, and the choice arrives later through the action's signal.
    m_sendMenu->popup(m_sendMenuButton->mapToGlobal(kSendMenuOffset));
}
