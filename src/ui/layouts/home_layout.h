// The page of the shell route "": the adaptive layout on the surface colour, and the print
// key. Releasing F10 or F12 anywhere in the shell runs the bill panel's print action, whichever
// control has the focus.
#pragma once

#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/screen_factories.h"

#include <QWidget>

#include <optional>

class FlexibleLayout;

class HomeLayout : public QWidget
{
    Q_OBJECT
public:
    explicit HomeLayout(std::optional<int> selectedIndex, sales::Parts sales = {}, ScreenCatalogPtr screens = {},
                        QWidget *parent = nullptr);
    // Its layout is "flexibleLayout".

protected:
    // Releases of F10 and F12 anywhere in the shell's window (its controls, or the window
    // itself when nothing has the focus), unless a layer is open over the shell.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool isPrintKeyRelease(const QKeyEvent *event);

    FlexibleLayout *m_layout;
};
