#pragma once

#include <QMainWindow>

class Navigator;

// The program's one window. Its central widget is the root navigator: screens are pushed on
// it as routes.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }

private:
    Navigator *m_navigator;
};
