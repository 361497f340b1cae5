/*
 * Builds the program's window around one navigator, taking its title from the loaded configuration
 * and its first size from the primary screen's free area.
 */
#include "ui/layouts/main_window.h"

#include "ui/layouts/navigator.h"
#include "core/platform/env_config.h"

#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_navigator(new Navigator(this))
{
    setWindowTitle(EnvConfig::isLoaded()
                       ? EnvConfig::valueOr(QStringLiteral("TITLE"), QStringLiteral("Dunex ESIR"))
                       : QStringLiteral("Dunex ESIR"));
    setCentralWidget(m_navigator);
    setMinimumSize(360, 400);
    // A small terminal gets its whole screen; a wide monitor a comfortable window.
    QSize size(1280, 800);
    // Each side is limited separately: a free area of 1366 by 728 gives 1280 by 728.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}
