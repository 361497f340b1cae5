/*
 * Feeds receipt lines to a view, either ready-made through setLines() or as raw text through
 * setAnswer(), which parses and then takes the same path. Rows reset as a whole, and data()
 * formats on request, with translations cached because painting asks for the same few again and
 * again.
 */
#include "ui/models/journal_list_model.h"

#include "core/localization/localization.h"
#include "core/text/number_texts.h"

#include <QDateTime>

JournalListModel::JournalListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int JournalListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant JournalListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const journal::JournalLine &line = m_lines[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NumberRole:
        return line.number();
    case InvoiceTypeRole:
        return line.invoiceType();
    case TransactionTypeRole:
        return line.transactionType();
    case TypesTextRole:
        return translated(line.invoiceType()) + u' ' + translated(line.transactionType());
    case AmountTextRole: {
        const QString amount = line.amount();
        bool ok = false;
        const double value = amount.toDouble(&ok);
        // An amount that does not parse as a number is shown as received; "12.5" parses and
        // becomes "12,50".
        return ok ? getDoubleInPriceFormat(value) : amount;
    }
    case TimeTextRole:
        return localTimeText(line.dateTime());
    default:
        return {};
    }
}

void JournalListModel::setLines(QList<journal::JournalLine> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void JournalListModel::setAnswer(const QStringList &answer)
{
    setLines(journal::readAnswer(answer));
}

QString JournalListModel::localTimeText(const QString &isoDateTime)
{
    // A trailing Z makes the time UTC, so 09:15Z reads 10:15 at UTC+1. Text without an offset is
    // taken as local time already and does not shift.
    const QDateTime at = QDateTime::fromString(isoDateTime, Qt::ISODateWithMs);
    if (!at.isValid())
        return isoDateTime;
    return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString JournalListModel::translated(const QString &key) const
{
    // A handful of keys, asked for on every painted row.
    auto it = m_translations.constFind(key);
    // Entries are not dropped when the lines change, so a key keeps the translation it first got
    // for as long as the model lives.
    if (it == m_translations.constEnd())
        it = m_translations.insert(key, l10n::tr(key));
    return *it;
}
