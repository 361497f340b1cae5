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
    // The window itself gets the key when nothing in it has the focus (after a sheet closed,
    // say): that release counts too, unless a layer is open over the shell.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static bool isPrintKeyRelease(const QKeyEvent *event);

    FlexibleLayout *m_layout;
    QWidget *m_watchedWindow = nullptr;
};
