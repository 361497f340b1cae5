/*
 * Shows a payment form over a PaymentModel, which holds the amounts and decides what a press does.
 * Typed text goes into the model, while the check and denomination buttons let the model change
 * amounts that are then copied back into the fields. When the model answers a press with a
 * confirmation, the form ignores further such presses for a short pause and then stores the
 * payments. Storing first tests the refund rule, then hands the list to DataService and closes the
 * form.
 */
#include "ui/dialogs/payment_dialog.h"

#include "core/localization/localization.h"
#include "core/rules/payment_type_icons.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/main_input.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kConfirmPause{500};

// Both arguments are taken by value, because the caller returns at the first suspension and the
// coroutine must keep its own copies.
QCoro::Task<> pauseThenConfirm(QPointer<PaymentDialog> dialog, LoadingOverlay overlay)
{
    co_await overlay.during(QCoro::sleepFor(kConfirmPause));
    // The form may have been closed during the pause, and then nothing is stored. confirmNow is
    // private but invokable, so this free function reaches it by name through the meta-object.
    if (dialog)
        QMetaObject::invokeMethod(dialog, "confirmNow");
}

} // namespace

PaymentDialog::PaymentDialog(double billTotal, QWidget *parent)
    : QWidget(parent)
    , m_totalLabel(new QLabel)
    , m_paidLabel(new QLabel)
    , m_switch(new QCheckBox)
    , m_fieldsColumn(new QVBoxLayout)
{
    setObjectName(QStringLiteral("paymentDialog"));
    DataService *state = DataService::instance();
    // A bill without the map, or a map without this value, leaves the advance at 0. The amount is
    // kept in a member because setPayments() needs it again for the refund check.
    if (const auto &map = state->bill()->advancePaidMap())
        m_advancePaid = map->value(QStringLiteral("advancePaid")).value_or(0);
    PaymentModel::Setup setup;
    setup.billTotal = billTotal;
    setup.advancePaid = m_advancePaid;
    setup.offered = PaymentModel::offeredTypes(state->deviceSettings(), state->includeAllPaymentMethods());
    setup.activeCodes = PaymentModel::activeTypeCodes(state->prefs(), state->deviceSettings());
    setup.payments = state->currentInvoice().payment;
    // The model and the input mode must both be in place before buildFields(), which reads the
    // shown types and their texts and chooses the layout by the mode.
    m_model = std::make_unique<PaymentModel>(std::move(setup));
    if (const Preferences *prefs = state->prefs())
        m_denominations = pref::kDenominationsPaymentInput.value(*prefs);

    m_totalLabel->setObjectName(QStringLiteral("paymentTotal"));
    m_paidLabel->setObjectName(QStringLiteral("paymentPaid"));
    m_switch->setObjectName(QStringLiteral("denominationsSwitch"));
    m_switch->setText(l10n::tr(QStringLiteral("denomPaymentInput")));
    m_switch->setLayoutDirection(Qt::RightToLeft);
    // Set before the connection is made; otherwise restoring the saved mode would run
    // setDenominationsMode(), writing the preference back and building the fields early.
    m_switch->setChecked(m_denominations);
    connect(m_switch, &QCheckBox::toggled, this, &PaymentDialog::setDenominationsMode);

    auto *header = new QHBoxLayout;
    auto *sums = new QVBoxLayout;
    sums->addWidget(m_totalLabel);
    sums->addWidget(m_paidLabel);
    header->addLayout(sums, 1);
    header->addWidget(m_switch);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    // The labels and the switch were created without a parent; adding the header to the dialog's
    // own layout gives them one.
    column->addLayout(header);
    column->addLayout(m_fieldsColumn);
    column->addStretch(1);
    buildFields();
    refreshHeader();
}

PaymentDialog::~PaymentDialog() = default;

QCoro::Task<> PaymentDialog::open(QWidget *context, double billTotal, bool withHelp)
{
    MyModalOptions options;
    if (withHelp)
        options.anchor = QStringLiteral("tip-plaćanja");
    co_await myModal(context, new PaymentDialog(billTotal), std::move(options));
}

// Builds the rows anew for the current mode. Deleting the host destroys the fields and buttons
// inside it, so the pointers to them and the active type are reset too. The amounts survive
// because they live in the model, and the switch survives its own toggle because it sits outside
// the host.
void PaymentDialog::buildFields()
{
    delete m_fieldsHost;
    m_fields.clear();
    m_restButton = nullptr;
    m_active.reset();
    m_fieldsHost = new QWidget(this);
    m_fieldsColumn->addWidget(m_fieldsHost);
    auto *column = new QVBoxLayout(m_fieldsHost);
    column->setContentsMargins(0, 8, 0, 0);

    const Invoice &bill = DataService::instance()->currentInvoice();
    const std::optional<Json> &settings = DataService::instance()->deviceSettings();
    for (PaymentType type : m_model->shown()) {
        const QString label = PaymentModel::labelKey(type);
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(m_fieldsHost);
        icon->setPixmap(theme::svgPixmap(getIcons(type), theme::primary(), 24, devicePixelRatioF()));
        row->addWidget(icon);
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("payment_") + label);
        field->setText(m_model->text(type));
        MainInput::Options options;
        options.hint = l10n::tr(label);
        options.numericKeyboard = true;
        options.width = 360;
        options.inputFormatters.append(std::make_shared<DecimalTextInputFormatter>(2));
        // Qt emits textEdited for the user's edits, not for text set by code, so clearing reports
        // to the model through its own callback.
        options.onClear = [this, type] {
            m_model->clearField(type);
            refreshHeader();
        };
        row->addWidget(new MainInput(field, std::move(options)));
        if (const std::optional<QString> suffix = getSuffixImage(type, bill, settings)) {
            auto *image = new QLabel(m_fieldsHost);
            image->setPixmap(QPixmap(*suffix).scaledToHeight(24, Qt::SmoothTransformation));
            row->addWidget(image);
        }
        // The formatter has rewritten the text by now; the signal's argument is the raw edit.
        connect(field, &QLineEdit::textEdited, this, [this, type, field] {
            m_model->setText(type, field->text());
            refreshHeader();
        });
        if (m_denominations) {
            // The filter records which field had the focus last, since a denomination key needs a
            // target. In the other mode each row's check button names its type itself.
            field->installEventFilter(this);
        } else {
            auto *check = new KitButton;
            check->setObjectName(QStringLiteral("paymentCheck_") + label);
            check->setIconName(QStringLiteral("check"));
            check->setFixedSize(theme::kTouchTarget, theme::kTouchTarget);
            connect(check, &QPushButton::clicked, this, [this, type] { checkPressed(type); });
            row->addWidget(check);
        }
        row->addStretch(1);
        m_fields.insert(type, field);
        column->addLayout(row);
    }

    if (m_denominations) {
        auto *grid = new QGridLayout;
        QStringList labels = PaymentModel::denominationLabels();
        for (int i = 0; i < labels.size(); ++i) {
            auto *key = new KitButton(labels.at(i));
            key->setObjectName(QStringLiteral("denomination_") + labels.at(i));
            key->setKind(KitButton::Kind::Outlined);
            // The keys refuse the focus so that pressing one does not take it from the field being
            // filled.
            key->setFocusPolicy(Qt::NoFocus);
            const QString value = labels.at(i);
            connect(key, &QPushButton::clicked, this, [this, value] { denominationPressed(value); });
            // Four keys to a row: index 5 lands in row 1, column 1.
            grid->addWidget(key, i / 4, i % 4);
        }
        m_restButton = new KitButton(m_model->restButtonText());
        m_restButton->setObjectName(QStringLiteral("denominationRest"));
        m_restButton->setFillColor(theme::tertiary());
        m_restButton->setFocusPolicy(Qt::NoFocus);
        // The caption is read at the moment of the press, because refreshHeader() rewrites it as
        // the remainder changes.
        connect(m_restButton, &QPushButton::clicked, this,
                [this] { denominationPressed(m_restButton->text()); });
        // This is the twelfth cell, so it stays free for the rest key while there are at most
        // eleven denominations.
        grid->addWidget(m_restButton, 2, 3);
        column->addLayout(grid);
        // The cash field takes the focus first and so becomes the active one.
        if (QLineEdit *cash = m_fields.value(PaymentType::Cash)) {
            // A form that is not yet visible gets no FocusIn at once, so the active type is also
            // set by hand. Without a cash field it stays empty until another field is focused.
            cash->setFocus();
            m_active = PaymentType::Cash;
        }
    } else {
        // Only this mode has the button pair; with denominations, confirmation comes from the
        // model's answer to a key. Cancel here resets the model and the fields and leaves the form
        // open.
        ActionButtons::Options buttons;
        buttons.onConfirm = [this] { setPayments(); };
        buttons.onCancel = [this] {
            m_model->cleanForm();
            writeFields();
        };
        column->addWidget(new ActionButtons(std::move(buttons)));
    }
}

// Focus loss is not handled, so the last focused field stays active when the focus goes elsewhere.
// The event is only observed and still reaches the field.
bool PaymentDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            if (it.value() == watched)
                m_active = it.key();
    }
    return QWidget::eventFilter(watched, event);
}

void PaymentDialog::refreshHeader()
{
    m_totalLabel->setText(l10n::tr(QStringLiteral("total")) + QStringLiteral(": ") + m_model->totalText());
    m_paidLabel->setText(l10n::tr(QStringLiteral("payed")) + QStringLiteral(": ") + m_model->paidText());
    if (m_restButton)
        m_restButton->setText(m_model->restButtonText());
}

// Rewrites the fields from the model after a change that did not come from typing. setText() does
// not emit textEdited, so nothing is fed back into the model.
void PaymentDialog::writeFields()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        it.value()->setText(m_model->text(it.key()));
        it.value()->setCursorPosition(int(it.value()->text().size()));
    }
    refreshHeader();
}

void PaymentDialog::setDenominationsMode(bool on)
{
    m_denominations = on;
    // Without preferences the mode still changes, but it is not remembered.
    if (Preferences *prefs = DataService::instance()->prefs())
        pref::kDenominationsPaymentInput.set(*prefs, on);
    buildFields();
    refreshHeader();
}

void PaymentDialog::checkPressed(PaymentType type)
{
    if (m_busy)
        return;
    const bool confirm = m_model->check(type);
    // The fields are updated before the pause begins, so the amounts about to be stored are
    // visible while it lasts.
    writeFields();
    if (confirm)
        confirmAfterPause();
}

void PaymentDialog::denominationPressed(const QString &label)
{
    if (m_busy)
        return;
    // The model gets the active type even when it is empty. An ignored press leaves the fields
    // alone, a confirming one starts the pause, and after another outcome the focus returns to the
    // active field for the next key.
    const PaymentModel::Press press = m_model->pressDenomination(label, m_active);
    if (press == PaymentModel::Press::Ignored)
        return;
    writeFields();
    if (press == PaymentModel::Press::Confirm) {
        confirmAfterPause();
    } else if (m_active) {
        if (QLineEdit *field = m_fields.value(*m_active))
            field->setFocus();
    }
}

void PaymentDialog::confirmAfterPause()
{
    // Blocks check and denomination presses during the pause, so they can neither change the
    // amounts nor start a second confirmation; setPayments() lifts it.
    m_busy = true;
    async::startDetached(pauseThenConfirm(QPointer<PaymentDialog>(this), LoadingOverlay::of(this)),
                         QStringLiteral("payment confirm"));
}

void PaymentDialog::setPayments()
{
    // Cleared before the refund check, so that after a refusal the form accepts presses again.
    m_busy = false;
    DataService *state = DataService::instance();
    // The same list is checked and then stored.
    const QList<Payment> payments = m_model->payments();
    // Checked before anything is written: a refused refund leaves the bill as it was.
    if (PaymentModel::refundOverpaid(state->currentInvoice().transactionType, payments, m_advancePaid,
                                     state->currentSum())) {
        ToastOptions options;
        options.context = this;
        options.type = ToastType::Error;
        showToast(l10n::tr(QStringLiteral("printErr3100")), options);
        return;
    }
    state->setPayments(payments);
    close();
}

// Hides QWidget::close(), which is not virtual, so a call through a QWidget pointer does not come
// here. A form outside a modal layer is taken to be in the pane.
void PaymentDialog::close()
{
    if (ModalLayer *layer = ModalLayer::enclosing(this))
        layer->dismiss();
    else
        AdaptiveLayoutRoute::pop(this);
}
