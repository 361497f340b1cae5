// The bill panel's main button: a raised button that tells a tap from a press held for
// kHoldMs, so a shop can ask for the longer press before a receipt goes out.
#pragma once

#include "ui/widgets/primitives/kit_button.h"

class QTimer;

class PrintButton : public KitButton
{
    Q_OBJECT
public:
    static constexpr int kHoldMs = 500;

    explicit PrintButton(QWidget *parent = nullptr);

Q_SIGNALS:
    // Released inside before the hold fired (or activated from the keyboard).
    void tapped();
    // Held for kHoldMs; the release that follows is no tap.
    void held();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QTimer *m_hold;
    bool m_heldFired = false;
};
