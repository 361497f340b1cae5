/*
 * Two list models for picking a buyer, one over stored clients and one over company search hits,
 * answering the same buyer_rows roles so that one view can draw either. Each set call replaces the
 * whole list, and data() then builds the texts from the record through the static line helpers.
 * The client model first compares ids to choose between a reset and an in-place change; the
 * company model resets each time. BadgeRole has a value for clients only.
 */
#include "ui/models/client_list_model.h"

#include "core/localization/localization.h"
#include "core/text/number_texts.h"

namespace {

// Compares the uuids position by position and no other field, so true means the same rows in the
// same order, not equal content.
bool sameClients(const QList<Client> &a, const QList<Client> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].uuid != b[i].uuid)
            return false;
    }
    return true;
}

} // namespace

ClientListModel::ClientListModel(QObject *parent) : QAbstractListModel(parent) {}

int ClientListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_clients.size());
}

QString ClientListModel::addressLine(const Client &client)
{
    const QString street = client.street.value_or(QString());
    const QString city = client.city.value_or(QString());
    if (street.isEmpty() && city.isEmpty())
        return {};
    // The comma belongs to the street: "Main 1" and "Bar" give "address: Main 1, Bar" with the
    // label translated, while a lone city gets no comma.
    return l10n::tr(QStringLiteral("address")) + QStringLiteral(": ") + street
           + (street.isEmpty() ? QString() : QStringLiteral(",")) + u' ' + city;
}

QStringList ClientListModel::detailLines(const Client &client)
{
    QStringList lines;
    // A missing value reads as empty here, so the dereference below happens only when there is
    // one.
    if (!client.clientNumber.value_or(QString()).isEmpty())
        lines << l10n::tr(QStringLiteral("clientNumber")) + QStringLiteral(": ") + *client.clientNumber;
    if (!client.email.value_or(QString()).isEmpty())
        lines << l10n::tr(QStringLiteral("email")) + QStringLiteral(": ") + *client.email;
    return lines;
}

QVariant ClientListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_clients.size())
        return {};
    const Client &client = m_clients.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return client.clientName;
    case buyer_rows::RecordRole:
        return QVariant::fromValue(client);
    case buyer_rows::AddressRole:
        return addressLine(client);
    case buyer_rows::DetailsRole:
        return detailLines(client);
    case buyer_rows::BadgeRole: {
        const double discount = client.defaultDiscount.value_or(0);
        // A missing, zero or negative discount leaves the badge text empty.
        return discount > 0 ? getDoubleInPercentFormat(discount) : QString();
    }
    default:
        return {};
    }
}

void ClientListModel::setClients(QList<Client> clients)
{
    if (sameClients(m_clients, clients)) {
        // The ids match but names, addresses or discounts may have changed, so the new records are
        // taken over and the rows repainted.
        m_clients = std::move(clients);
        // An empty list has no last row to name in the signal.
        if (!m_clients.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_clients.size()) - 1));
        return;
    }
    beginResetModel();
    m_clients = std::move(clients);
    endResetModel();
}

CompanyListModel::CompanyListModel(QObject *parent) : QAbstractListModel(parent) {}

int CompanyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_companies.size());
}

QString CompanyListModel::addressLine(const CompanySearch &company)
{
    // Absence counts here, not emptiness: one present field is enough for a line.
    if (!company.address && !company.city)
        return {};
    return company.address.value_or(QString()) + u' ' + company.city.value_or(QString());
}

QStringList CompanyListModel::detailLines(const CompanySearch &company)
{
    QStringList lines;
    // Both ids share this first line, which is there even when they are missing; the lines after
    // it appear only with a value.
    lines << l10n::tr(QStringLiteral("clientPib")) + QStringLiteral(": ") + company.taxId.value_or(QString()) + u' '
                 + l10n::tr(QStringLiteral("clientRegistrationId")) + QStringLiteral(": ")
                 + company.registrationId.value_or(QString());
    if (!company.budgetId.value_or(QString()).isEmpty())
        lines << l10n::tr(QStringLiteral("clientBudgetId")) + QStringLiteral(": ") + *company.budgetId;
    if (!company.bankAccount.value_or(QString()).isEmpty())
        lines << l10n::tr(QStringLiteral("accountNumber")) + QStringLiteral(": ") + *company.bankAccount;
    return lines;
}

QVariant CompanyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_companies.size())
        return {};
    const CompanySearch &company = m_companies.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return company.name.value_or(QString());
    case buyer_rows::RecordRole:
        return QVariant::fromValue(company);
    case buyer_rows::AddressRole:
        return addressLine(company);
    case buyer_rows::DetailsRole:
        return detailLines(company);
    default:
        return {};
    }
}

void CompanyListModel::setCompanies(QList<CompanySearch> companies)
{
    beginResetModel();
    m_companies = std::move(companies);
    endResetModel();
}
