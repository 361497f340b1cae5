// The five navigation items of the shell, in menu order, shared by the bottom bar and the
// rails: label, icon, colour by the cashier's rights and the badges fed by the WebSocket.
#pragma once

#include "ui/layouts/shell_state.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct NavBadge
{
    QColor color;
    QString text;
    int textPixelSize = 0; // 0: the default size

    bool operator==(const NavBadge &) const = default;
};

struct NavItem
{
    int index = 0;
    QString key;      // translation key of the label and the tooltip
    QString iconName; // one of the shell's line icons
    // None for the selected item (the bar colours it as selected).
    std::optional<QColor> color;
    // An item drawn in the disabled colour may not be chosen.
    bool enabled = true;
    std::optional<NavBadge> badge;

    bool operator==(const NavItem &) const = default;
};

namespace navigation {

inline constexpr int kMenuCount = 5;

QList<NavItem> navigationItems(const ShellFacts &facts, int selected);
// The colour of the settings badge, from the fiscal processor's state; none: no badge.
std::optional<QColor> lpfrStatusColor(const ShellFacts &facts);
// A count as a badge shows it: the number below 10, else the cap text.
QString countText(int count, const QString &capText);

} // namespace navigation
