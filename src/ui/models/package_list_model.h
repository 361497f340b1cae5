// The packages of the fiscal processor's queues (outgoing or failed), one row per package in
// list order: "n. Invoice <objectName>" over the time of issue.
#pragma once

#include "core/models/json_rules.h"

#include <QAbstractListModel>
#include <QList>

class PackageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1 };

    explicit PackageListModel(QList<Json> packages, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The heading of the package at the 1-based position: n + ". " + the translation of
    // "invoice" + " " + its objectName.
    static QString heading(int position, const Json &package);
    // The translation of "timeOfIssue" + ": " + lastModified as "dd.MM.yyyy HH:mm:ss" in local
    // time, or "-" when lastModified is not a date-time.
    static QString timeOfIssue(const Json &package);

private:
    QList<Json> m_packages;
};
