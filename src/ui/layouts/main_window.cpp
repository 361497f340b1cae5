#include "layouts/main_window.h"

#include "utils/env_config.h"

#include <QStackedWidget>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_stack(new QStackedWidget(this))
{
    setWindowTitle(EnvConfig::valueOr(QStringLiteral("TITLE"), QStringLiteral("Dunex ESIR")));
    setCentralWidget(m_stack);
    setMinimumSize(480, 400);
    resize(1280, 800);
}
