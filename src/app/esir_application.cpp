/*
 * Wraps Qt's event dispatch in a catch for every exception and hands its text to
 * error_capture::handle.
 */
#include "app/esir_application.h"

#include "app/error_capture.h"

#include <exception>

EsirApplication::EsirApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool EsirApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        error_capture::handle(error_capture::kGuardedPrefix, QString::fromUtf8(e.what()));
    } catch (...) {
        error_capture::handle(error_capture::kGuardedPrefix, QStringLiteral("unknown exception"));
    }
    // Reached only after a catch; otherwise Qt's own result is returned.
    return false;
}
