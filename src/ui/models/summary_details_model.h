// The cash summary's details as one list: a heading row for each of the four sections
// (by article, tax label, payment type and cashier), then one row per entry with its title
// and subtitle.
#pragma once

#include "core/models/internal/summary_status.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class SummaryDetailsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, HeadingRole };

    explicit SummaryDetailsModel(const SummaryStatus &summary, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        bool heading = false;
        QString title;
        QString subtitle;
    };
    QList<Row> m_rows;
};
