// The page of the shell route "": the adaptive layout on the surface colour, and the print
// key. Releasing F10 or F12 anywhere in the shell, when no control takes the key, runs the
// bill panel's print action.
#pragma once

#include <QWidget>

#include <optional>

class FlexibleLayout;

class HomeLayout : public QWidget
{
    Q_OBJECT
public:
    explicit HomeLayout(std::optional<int> selectedIndex, QWidget *parent = nullptr);
    // Its layout is "flexibleLayout".

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    FlexibleLayout *m_layout;
};
