#include "layouts/main_window.h"
#include "utils/env_config.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("esir"));

    try {
        EnvConfig::loadFromResources();
    } catch (const ConfigError &) {
        return 1; // without a configuration no screen is shown
    }

    MainWindow window;
    window.show();
    return QApplication::exec();
}
