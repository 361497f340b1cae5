/*
 * Shows the bill's total and, once there are payments, a row for each beside the sums paid and
 * left over. The constructor builds the fixed labels and subscribes to changes of the data
 * service, of the payments and of the bill as a whole. Each of these signals runs the same
 * refresh, which reads everything anew from the current bill. Payment rows are reused between
 * refreshes, so their number is matched to the payments before any text is set.
 */
#include "ui/screens/bill/payment_info.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/rules/bill_totals.h"
#include "core/text/number_texts.h"
#include "core/rules/sale_rules.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PaymentInfo::PaymentInfo(QWidget *parent)
    : SizeFence(parent)
    , m_left(new QWidget(body()))
    , m_payments(new QVBoxLayout(m_left))
    , m_right(new QWidget(body()))
    , m_total(new WrappingLabel(body()))
    , m_paid(new WrappingLabel(m_right))
    , m_rest(new WrappingLabel(m_right))
{
    setObjectName(QStringLiteral("paymentInfo"));
    m_payments->setContentsMargins(0, 0, 0, 0);
    m_payments->setSpacing(2);
    m_total->setObjectName(QStringLiteral("paymentInfoTotal"));
    m_paid->setObjectName(QStringLiteral("paymentInfoPaid"));
    m_rest->setObjectName(QStringLiteral("paymentInfoRest"));
    m_total->setFont(kit::font(this, 16, QFont::Bold));
    for (QLabel *label : {m_total, m_paid, m_rest}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_paid->setFont(kit::font(this, 14));
    m_rest->setFont(kit::font(this, 14));
    auto *rightColumn = new QVBoxLayout(m_right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(2);
    rightColumn->addWidget(m_paid);
    rightColumn->addWidget(m_rest);

    // The total on a line of its own across the panel, so a discount note beside it keeps it
    // on one line; under it the payments and the paid and change sums side by side.
    auto *column = new QVBoxLayout(body());
    // 20 at each side: two columns of W / 2 - 20, or the right one alone at W - 40.
    column->setContentsMargins(20, 6, 20, 6);
    column->setSpacing(2);
    // The width of the total's text is ignored, so a long discount note does not widen the panel.
    m_total->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_total);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row);
    // The halves are equal whatever their texts need; a payment line too long for its half
    // goes on over a second line instead of being cut.
    m_left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Only the vertical alignment is given: each half still fills its width, while the shorter one
    // sits at the bottom.
    row->addWidget(m_left, 1, Qt::AlignBottom);
    row->addWidget(m_right, 1, Qt::AlignBottom);

    // One direct refresh fills the block at the start, as the signals tell only of what changes
    // afterwards.
    DataService::followInstalled(this, [this](DataService *state) {
        connect(state, &DataService::changed, this, &PaymentInfo::refresh);
        connect(state->bill(), &CurrentBill::paymentsChanged, this, &PaymentInfo::refresh);
        connect(state->bill(), &CurrentBill::billReset, this, &PaymentInfo::refresh);
        refresh();
    });
}

// The names stand in the order of the payment type's numeric values, so a change of that order
// must be made here too. Index 1 gives the card icon; an index outside the list, such as -1 or 7,
// gives the "other" icon.
QString PaymentInfo::iconPath(int paymentTypeIndex)
{
    static const QStringList names = {QStringLiteral("cash"),          QStringLiteral("card"),
                                      QStringLiteral("check"),         QStringLiteral("voucher"),
                                      QStringLiteral("wire_transfer"), QStringLiteral("mobile_money"),
                                      QStringLiteral("other")};
    return QStringLiteral(":/assets/images/bill/%1.svg")
        .arg(names.value(paymentTypeIndex, QStringLiteral("other")));
}

void PaymentInfo::refresh()
{
    DataService *state = DataService::instance();
    const Invoice &bill = state->currentInvoice();

    QString total = l10n::tr(QStringLiteral("total"));
    // Without a discount note the label stays plain; with one, the note fills the placeholder p of
    // the translated text.
    if (const std::optional<QString> p = bill_totals::discountNote(state->bill()->defaultDiscount(), bill.items))
        total += QStringLiteral(" (") + l10n::tr(QStringLiteral("hasDiscount"), {{QStringLiteral("p"), *p}}) + u')';
    m_total->setText(total + QStringLiteral(": ") + getDoubleInPriceFormat(state->currentSum()));

    // The rows are kept and given new texts: a row built anew is laid out and shown again
    // after every change of the bill.
    m_hasPayments = !bill.payment.isEmpty();
    // Surplus rows go from the end: with three rows and one payment, two are taken off. Deleting
    // the line also deletes its icon and text, which are its children.
    while (m_rows.size() > bill.payment.size())
        delete m_rows.takeLast().line;
    while (m_rows.size() < bill.payment.size()) {
        PaymentRow row;
        row.line = new QWidget(m_left);
        auto *lineRow = new QHBoxLayout(row.line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->setSpacing(0);
        row.icon = new QLabel(row.line);
        row.text = new WrappingLabel(row.line);
        row.text->setObjectName(QStringLiteral("paymentInfoPayment"));
        row.text->setFont(kit::font(this, 14));
        lineRow->addWidget(row.icon);
        lineRow->addWidget(row.text, 1);
        m_payments->addWidget(row.line);
        m_rows.append(row);
    }
    // Both lists now have the same length, so one index serves both. A row belongs to a position
    // and not to a payment: when the first payment is removed, the rows left take over the texts
    // and icons of those that moved up.
    for (int i = 0; i < bill.payment.size(); ++i) {
        const Payment &payment = bill.payment.at(i);
        PaymentRow &row = m_rows[i];
        // The icon is rendered only when the type at this position changes. A new row starts with
        // type -1, so its first pass loads one.
        if (row.type != int(payment.paymentType)) {
            row.type = int(payment.paymentType);
            row.icon->setPixmap(theme::svgPixmap(iconPath(row.type), theme::primary(), 16, devicePixelRatioF()));
        }
        // The short name in lower case is the translation key. The leading space parts the text
        // from the icon, since the row's layout has no spacing.
        row.text->setText(QStringLiteral(" ") + l10n::tr(toShortStringLast(payment.paymentType).toLower())
                          + QStringLiteral(": ") + getDoubleInPriceFormat(payment.amount));
    }
    // Without payments the labels for paid and change are hidden as well, so their texts from an
    // earlier bill do not show.
    m_left->setVisible(m_hasPayments);
    m_paid->setVisible(m_hasPayments);
    m_rest->setVisible(m_hasPayments);
    if (m_hasPayments) {
        // The change depends on the invoice type as well as on the two sums, so an advance is
        // passed on as such.
        const double paid = state->currentPaymentSum();
        const double rest = sale_rules::getRest(paid, state->currentSum(),
                                                bill.invoiceType == InvoiceType::Advance);
        m_paid->setText(l10n::tr(QStringLiteral("payed")) + QStringLiteral(": ") + getDoubleInPriceFormat(paid));
        m_rest->setText(l10n::tr(QStringLiteral("rest")) + QStringLiteral(": ") + getDoubleInPriceFormat(rest));
        // The check's result is judged by its number: below 1 the change counts as refused.
        const bool refused = int(sale_rules::validateRest(state->currentCash(), rest)) < 1;
        QPalette palette = m_rest->palette();
        // The normal colour comes from this widget's palette, not the label's, which may still
        // hold the error colour from the refresh before.
        palette.setColor(QPalette::WindowText, refused ? theme::errorColor() : this->palette().color(QPalette::WindowText));
        m_rest->setPalette(palette);
        // Lets the refusal be read from the label without comparing colours.
        m_rest->setProperty("restRefused", refused);
    }
    applyWidths();
}

// With the Ignored policy set in the constructor, a minimum of 0 lets both halves become narrower
// than their texts.
void PaymentInfo::applyWidths()
{
    // The layout shares the width out; nothing is fixed, so the block shrinks with the panel.
    m_left->setMinimumWidth(0);
    m_right->setMinimumWidth(0);
}

void PaymentInfo::resizeEvent(QResizeEvent *event)
{
    SizeFence::resizeEvent(event);
}
