// The bill panel's row of payment-type shortcuts: Cash, Card, instant payment, wire transfer
// and Others, square buttons spread over the width. Each shows its state; the panel decides
// what is shown and highlighted (bill_panel_rules) and what a press does.
#pragma once

#include "core/rules/bill_panel_rules.h"

#include <QAbstractButton>
#include <QMap>
#include <QWidget>

class PaymentShortcutButton : public QAbstractButton
{
    Q_OBJECT
    // Filled in the accent colour: the bill's payment is this shortcut's.
    Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted)
public:
    static constexpr int kSide = 42;

    // iconPath: a monochrome SVG tinted by state; an image (tint false) is drawn as it is.
    PaymentShortcutButton(QString iconPath, bool tint, QWidget *parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconPath;
    bool m_tint;
    bool m_highlighted = false;
};

class PaymentShortcuts : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentShortcuts(QWidget *parent = nullptr);

    // Shows the instant-payment button or not and highlights the one shortcut.
    void setState(bool ipsShown, bill_panel_rules::Shortcut highlighted);

    PaymentShortcutButton *button(bill_panel_rules::Shortcut shortcut) const { return m_buttons.value(shortcut); }

    // Buttons "shortcutCash", "shortcutCard", "shortcutIps", "shortcutWireTransfer",
    // "shortcutOthers".

Q_SIGNALS:
    void pressed(bill_panel_rules::Shortcut shortcut);

private:
    QMap<bill_panel_rules::Shortcut, PaymentShortcutButton *> m_buttons;
};
