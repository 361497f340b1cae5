// The rows of the fiscal journal: one receipt of the last search answer per row, in the
// order the middleware gave. The texts a row shows (types, amount, local time) are made
// when the row is painted, so a long answer is in the view at once.
#pragma once

#include "core/rules/journal_rules.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

class JournalListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        InvoiceTypeRole,     // member name, or the field as received
        TransactionTypeRole, // member name, or the field as received
        TypesTextRole,       // the two names translated, joined by a space
        AmountTextRole,      // "#,##0.00" with "," as decimal separator
        TimeTextRole,        // local "dd.MM.yyyy HH:mm"; the field itself when it is no date
    };

    explicit JournalListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A new answer replaces every row.
    void setLines(QList<journal::JournalLine> lines);
    // The search answer's lines as received.
    void setAnswer(const QStringList &answer);
    const QList<journal::JournalLine> &lines() const { return m_lines; }

    // "2026-12-01T09:15:00Z" in the device's local time as "dd.MM.yyyy HH:mm".
    static QString localTimeText(const QString &isoDateTime);

private:
    QString translated(const QString &key) const;

    QList<journal::JournalLine> m_lines;
    mutable QHash<QString, QString> m_translations;
};
