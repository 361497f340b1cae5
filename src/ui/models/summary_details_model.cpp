/*
 * Flattens a cash summary into one list of ready-made rows. The constructor translates and formats
 * every text once, and rowCount() and data() then only read the stored rows. Nothing changes the
 * rows afterwards, so another summary or another language needs a new model.
 */
#include "ui/models/summary_details_model.h"

#include "core/localization/localization.h"
#include "core/rules/report_rules.h"

SummaryDetailsModel::SummaryDetailsModel(const SummaryStatus &summary, QObject *parent)
    : QAbstractListModel(parent)
{
    const report_rules::DetailLabels labels{l10n::tr(QStringLiteral("quantity")),
                                            l10n::tr(QStringLiteral("total")),
                                            l10n::tr(QStringLiteral("rate"))};
    // A heading goes in before its section is looked at, so a section without entries still shows
    // its title; an empty summary gives four rows, all headings.
    const auto heading = [this](const char *key) {
        m_rows.append({true, l10n::tr(QString::fromLatin1(key)), {}});
    };
    heading("totalByArticle");
    for (const TotalByArticle &row : summary.totalByArticle)
        m_rows.append({false, row.articleName, report_rules::articleSubtitle(row, labels)});
    heading("totalByTax");
    for (const TotalByTax &row : summary.totalByTax)
        m_rows.append({false, row.label, report_rules::taxSubtitle(row, labels)});
    heading("totalByPayment");
    // The payment type doubles as the translation key once it is in lower case.
    for (const TotalByPaymentType &row : summary.totalByPaymentType)
        m_rows.append({false, l10n::tr(row.paymentType.toLower()),
                       report_rules::totalSubtitle(row.amount, labels)});
    heading("totalByCashier");
    for (const TotalByCashier &row : summary.totalByCashier)
        m_rows.append({false, row.name, report_rules::totalSubtitle(row.amount, labels)});
}

int SummaryDetailsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: an entry has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SummaryDetailsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case HeadingRole:
        return row.heading;
    default:
        return {};
    }
}
