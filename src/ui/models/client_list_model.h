// The rows of the buyer list and of the company registry's hits: one record per row with
// the texts a row shows. A new answer resets the model; an answer of the same records in
// the same order changes the rows in place, so the view keeps its scroll position.
#pragma once

#include "core/models/client.h"
#include "core/models/company_search.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace buyer_rows {

enum Role {
    RecordRole = Qt::UserRole + 1, // the Client or the CompanySearch
    AddressRole,                   // text; empty: no address line
    DetailsRole,                   // the small lines under it (QStringList)
    BadgeRole,                     // the default discount ("12,5%"); empty: no badge
};

} // namespace buyer_rows

class ClientListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ClientListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setClients(QList<Client> clients);
    const QList<Client> &clients() const { return m_clients; }

    // The address line: "address: street, city"; empty when both are empty.
    static QString addressLine(const Client &client);
    static QStringList detailLines(const Client &client);

private:
    QList<Client> m_clients;
};

class CompanyListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit CompanyListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setCompanies(QList<CompanySearch> companies);
    const QList<CompanySearch> &companies() const { return m_companies; }

    static QString addressLine(const CompanySearch &company);
    static QStringList detailLines(const CompanySearch &company);

private:
    QList<CompanySearch> m_companies;
};

Q_DECLARE_METATYPE(Client)
Q_DECLARE_METATYPE(CompanySearch)
