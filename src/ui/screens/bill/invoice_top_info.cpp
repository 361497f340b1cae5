/*
 * Keeps a column of label and value rows in step with the current bill. A change of the data
 * service or a reset of the bill leads to one rebuild, which gathers the facts present, compares
 * them with those on show and replaces the rows only on a difference. Each row then chooses its
 * own direction whenever it is resized.
 */
#include "ui/screens/bill/invoice_top_info.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/rules/bill_totals.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/wrapping_label.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

} // namespace

InfoItem::InfoItem(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_label(new QLabel(label, this))
    , m_value(new WrappingLabel(value, this))
{
    setObjectName(QStringLiteral("billInfoItem"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    for (QLabel *text : {m_label, m_value})
        text->setFont(kit::font(this, 12));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_layout->addWidget(m_label, 0, Qt::AlignTop);
    m_layout->addWidget(m_value, 1);
}

QString InfoItem::label() const
{
    return m_label->text();
}

QString InfoItem::value() const
{
    return m_value->text();
}

// Chooses between one line and two from the width just given. A value may hold several lines, so
// its widest one counts. With a label of 60, a value of 100 and the layout's spacing of 4, the row
// needs 164: at 164 it stays side by side, at 163 the value goes below.
void InfoItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QFontMetrics fm(m_value->font());
    int valueWidth = 0;
    for (const QString &line : m_value->text().split(u'\n'))
        valueWidth = std::max(valueWidth, fm.horizontalAdvance(line));
    const bool fits = fm.horizontalAdvance(m_label->text()) + 4 + valueWidth <= width();
    const auto direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

InvoiceTopInfo::InvoiceTopInfo(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("invoiceTopInfo"));
    m_column->setContentsMargins(10, 4, 10, 4);
    m_column->setSpacing(2);
    // The signals report later changes only, so the first rows come from the direct call.
    DataService::followInstalled(this, [this](DataService *state) {
        connect(state, &DataService::changed, this, &InvoiceTopInfo::rebuild);
        connect(state->bill(), &CurrentBill::billReset, this, &InvoiceTopInfo::rebuild);
        rebuild();
    });
}

QStringList InvoiceTopInfo::rows() const
{
    // Rows are created in the order of the facts, and the child list keeps that order.
    QStringList out;
    for (InfoItem *item : findChildren<InfoItem *>(QString(), Qt::FindDirectChildrenOnly))
        out << item->label() + u'|' + item->value();
    return out;
}

void InvoiceTopInfo::rebuild()
{
    DataService *state = DataService::instance();
    const Invoice &bill = state->currentInvoice();
    QList<QPair<QString, QString>> facts;
    // A final invoice gets this row even without a known advance number; a dash then stands for
    // it.
    if (state->bill()->finalInvoice())
        facts.append({l10n::tr(QStringLiteral("finalInvoice")) + QStringLiteral(" - ")
                          + l10n::tr(QStringLiteral("Advance")).toLower() + u':',
                      state->bill()->advanceLastInvoiceNumber().value_or(QStringLiteral("-"))});
    if (bill.dateAndTimeOfIssue)
        facts.append({l10n::tr(QStringLiteral("dateAndTimeOfIssueShort")),
                      bill.dateAndTimeOfIssue->dateTime().toString(kDateTimeFormat)});
    if (bill.buyerId)
        facts.append({l10n::tr(QStringLiteral("buyerIdLabel")), *bill.buyerId});
    if (bill.buyerCostCenterId)
        facts.append({l10n::tr(QStringLiteral("buyerCostCenterId")), *bill.buyerCostCenterId});
    if (bill.referentDocumentNumber)
        facts.append({l10n::tr(QStringLiteral("refDocNr")), *bill.referentDocumentNumber});
    if (bill.referentDocumentDT)
        facts.append({l10n::tr(QStringLiteral("referentDocumentDT")),
                      bill.referentDocumentDT->dateTime().toString(kDateTimeFormat)});
    const QStringList promotions = bill_totals::promotionNames(bill.items);
    if (!promotions.isEmpty())
        facts.append({l10n::tr(QStringLiteral("promotions")) + u':', promotions.join(u'\n')});

    // The separators keep the borders between texts in the key: "ab" with "c" differs from "a"
    // with "bc".
    QString key;
    for (const auto &[label, value] : facts)
        key += label + u'\x1f' + value + u'\x1e';
    // A bill without facts gives an empty key, equal to the initial m_shown. Without m_built the
    // first rebuild would return here and never hide the empty block.
    if (m_built && key == m_shown)
        return;
    m_built = true;
    m_shown = key;
    // Deleted at once, not later, so that rows() and the next rebuild find only the new children;
    // the layout drops a deleted widget by itself.
    for (InfoItem *item : findChildren<InfoItem *>(QString(), Qt::FindDirectChildrenOnly))
        delete item;
    for (const auto &[label, value] : facts)
        m_column->addWidget(new InfoItem(label, value, this));
    setVisible(!facts.isEmpty());
}
