/*
 * Turns the shell's facts and the selected index into the list of menu items that the bar and the
 * rail show. It first builds every item with its colour and right, then sets badges on fixed
 * positions: the queue on 0, unread documents on 1, alerts on 3 and the processor state on 4. It
 * keeps no state, so equal facts under the same theme give equal items.
 */
#include "ui/widgets/shell/navigation_items.h"

#include "ui/utils/theme.h"

namespace navigation {

// 9 gives "9" and 10 already gives the cap text. Zero and negative counts are printed as they are,
// so callers test for them first.
QString countText(int count, const QString &capText)
{
    return count < 10 ? QString::number(count) : capText;
}

std::optional<QColor> lpfrStatusColor(const ShellFacts &facts)
{
    if (facts.isCloud || facts.vpfrEnabled || !facts.lpfrState)
        return std::nullopt;
    const QString &state = *facts.lpfrState;
    if (state == QLatin1String("Stopped"))
        return QColor::fromRgba(theme::kGrey);
    if (state == QLatin1String("Failed"))
        return QColor::fromRgba(theme::kBlack);
    if (state == QLatin1String("SmartCardNotPresent"))
        return QColor::fromRgba(theme::kRed);
    if (state == QLatin1String("PinRequired"))
        return QColor::fromRgba(theme::kOrangeAccent);
    if (state == QLatin1String("RunningOffline"))
        return QColor::fromRgba(theme::kBlueAccent);
    // The state is matched exactly, upper and lower case included; any other value gives no colour
    // and thus no badge.
    return std::nullopt;
}

QList<NavItem> navigationItems(const ShellFacts &facts, int selected)
{
    struct Base
    {
        const char *key;
        const char *icon;
    };
    static const Base bases[kMenuCount] = {{"homepage", "home"},
                                           {"transactions", "transactions"},
                                           {"reports", "reports"},
                                           {"info", "info"},
                                           {"settings", "settings"}};
    // In the same order as bases: the loop below uses one index for both.
    const bool rights[kMenuCount] = {facts.holdsInvoice, facts.holdsTransactions,
                                     facts.holdsReports, true, true};

    QList<NavItem> items;
    for (int i = 0; i < kMenuCount; ++i) {
        NavItem item;
        item.index = i;
        item.key = QString::fromLatin1(bases[i].key);
        item.iconName = QString::fromLatin1(bases[i].icon);
        // The selected item keeps no colour and stays enabled, even when its right is missing.
        if (i != selected) {
            item.color = rights[i] ? theme::iconColor() : theme::disabledColor();
            item.enabled = rights[i];
        }
        items.append(item);
    }

    if (facts.holdsInvoice && facts.taxCoreQueueSize >= 1) {
        const int n = facts.taxCoreQueueSize;
        items[0].badge = NavBadge{QColor::fromRgba(theme::kRed), countText(n, QStringLiteral("10+")),
                                  n < 10 ? 14 : 10};
    }
    // Each count is added only when its own two flags hold. With both allowed, 3 and 8 unread make
    // 11, shown as "10+" in the smaller size.
    const int unread =
        (facts.hasEfakturaAndApi && facts.holdsEInvoiceOverview ? facts.purchaseInvoicesUnreadCount : 0)
        + (facts.hasEOtpremnicaAndApi && facts.hasEDespatchOverviewRight ? facts.despatchAdvicesUnreadCount
                                                                         : 0);
    if (unread > 0)
        items[1].badge = NavBadge{QColor::fromRgba(theme::kGreen), countText(unread, QStringLiteral("10+")),
                                  unread < 10 ? 14 : 10};
    const int alerts = facts.criticalsCount + facts.warningsCount + facts.informationsCount;
    if (alerts > 0) {
        // The worst kind present sets the colour, while the number covers all three: one warning
        // and four informations give an orange 5.
        const QColor color = facts.criticalsCount >= 1 ? theme::errorColor()
                             : facts.warningsCount >= 1 ? QColor::fromRgba(theme::kOrangeAccent)
                                                        : QColor::fromRgba(theme::kLightBlue);
        items[3].badge = NavBadge{color, countText(alerts, QStringLiteral("9+")), 0};
    }
    if (const auto color = lpfrStatusColor(facts))
        items[4].badge = NavBadge{*color, QStringLiteral(" "), 0};
    return items;
}

} // namespace navigation
