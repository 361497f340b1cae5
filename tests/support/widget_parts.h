// Parts of shared widgets, found by their object names as a test drives them.
#pragma once

#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/flexible_layout.h"
#include "ui/layouts/secondary_pane.h"
#include "ui/widgets/primitives/keyboard_button.h"
#include "ui/widgets/shell/my_navigation.h"
#include "ui/widgets/shell/navigation_rail.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace dialog_parts {

inline KitButton *confirmButton(const QWidget *dialog)
{
    return dialog->findChild<KitButton *>(QStringLiteral("yesNoConfirm"));
}

inline KitButton *cancelButton(const QWidget *dialog)
{
    return dialog->findChild<KitButton *>(QStringLiteral("yesNoCancel"));
}

inline QList<KitButton *> extraButtons(const QWidget *dialog)
{
    return dialog->findChildren<KitButton *>(QStringLiteral("yesNoExtra"));
}

// Confirm, the extra choices, cancel: their order on screen.
inline QList<KitButton *> buttons(const QWidget *dialog)
{
    QList<KitButton *> out;
    if (KitButton *confirm = confirmButton(dialog))
        out.append(confirm);
    out += extraButtons(dialog);
    if (KitButton *cancel = cancelButton(dialog))
        out.append(cancel);
    return out;
}

inline QString text(const QWidget *dialog)
{
    const auto *label = dialog->findChild<QLabel *>(QStringLiteral("yesNoText"));
    return label ? label->text() : QString();
}

} // namespace dialog_parts

namespace keypad_parts {

// A digit key, "left" or "right" of the keypad's own keys.
inline KeyboardButton *key(const QWidget *keypad, const QString &which)
{
    return keypad->findChild<KeyboardButton *>(QStringLiteral("numericKey_") + which);
}

inline KeyboardButton *digit(const QWidget *keypad, int digit)
{
    return key(keypad, QString::number(digit));
}

} // namespace keypad_parts

namespace screen_parts {

// The texts a cashier reads in a widget: labels and buttons that show, in their order.
inline QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

} // namespace screen_parts

namespace shell_parts {

inline FlexibleLayout *layout(const QWidget *shell)
{
    return shell->findChild<FlexibleLayout *>(QStringLiteral("flexibleLayout"));
}

inline NavigationRail *rail(const QWidget *shell)
{
    return shell->findChild<NavigationRail *>(QStringLiteral("navigationRail"));
}

inline MyNavigation *bottomBar(const QWidget *shell)
{
    return shell->findChild<MyNavigation *>(QStringLiteral("bottomBar"));
}

inline SecondaryPane *pane(const QWidget *shell)
{
    return shell->findChild<SecondaryPane *>(AdaptiveLayoutRoute::kPaneObjectName);
}

inline QToolButton *extendButton(const QWidget *rail)
{
    return rail->findChild<QToolButton *>(QStringLiteral("railExtend"));
}

} // namespace shell_parts
