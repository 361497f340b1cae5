#include "core/services/data_service.h"

#include "core/models/invoice/fiscal_enums.h"
#include "core/services/preferences.h"
#include "core/utils/enum_utils.h"

DataService::DataService() = default;

DataService *DataService::instance()
{
    // Never destroyed: screens and pending tasks may still reach it while the process ends.
    static DataService *const singleton = new DataService();
    return singleton;
}

void DataService::setCashier(std::optional<Cashier> cashier)
{
    m_cashier = std::move(cashier);
    m_temporaryCashier.reset();
}

void DataService::setTemporaryCashier(std::optional<Cashier> cashier)
{
    m_temporaryCashier = std::move(cashier);
    notifyListeners();
}

bool DataService::cashierHasRights(const QString &group, const std::optional<QString> &right) const
{
    return m_cashier && m_cashier->hasRights(group, right);
}

void DataService::updateClients()
{
    ++clientsRevision;
    notifyListeners();
}

bool DataService::prefEnabled(const QString &key) const
{
    return prefs && prefs->getString(key) == u"enabled";
}

bool DataService::isHorecaEnabled() const
{
    return prefEnabled(QStringLiteral("openAccounts"));
}

bool DataService::groupArticlesOnInvoice() const
{
    return prefEnabled(QStringLiteral("groupArticlesOnInvoice"));
}

bool DataService::inventoryCheck() const
{
    return prefEnabled(QStringLiteral("inventoryCheck"));
}

bool DataService::showArticleErrorDialog() const
{
    return prefEnabled(QStringLiteral("showArticleErrorDialog"));
}

bool DataService::showQuantityOnArticleCard() const
{
    return prefEnabled(QStringLiteral("showQuantityOnArticleCard"));
}

bool DataService::hasLimitedPaymentTypes() const
{
    // Settings without the list are not limited.
    if (!deviceSettings)
        return false;
    const Json *allowed = rec::find(*deviceSettings, "allowedPaymentTypes");
    if (!allowed || !allowed->is_array())
        return false;
    const auto count = allowed->size();
    return count >= 1 && count < enumCount<PaymentType>();
}

bool DataService::includeAllPaymentMethods() const
{
    return hasLimitedPaymentTypes() && prefEnabled(QStringLiteral("persistPaymentTypes"));
}

void DataService::notifyListeners()
{
    Q_EMIT changed();
}
