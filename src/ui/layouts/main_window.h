#pragma once

#include <QMainWindow>

class QStackedWidget;

// The program's one window. Its central stack is the root navigator: screens are pushed on
// it as routes.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    QStackedWidget *rootStack() const { return m_stack; }

private:
    QStackedWidget *m_stack;
};
