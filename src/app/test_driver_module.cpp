// The driver module (libesir_driver): the test driver with Qt Test, loaded by esir_testable
// under ESIR_DRIVER=1.
#include "app/test_driver.h"

extern "C" Q_DECL_EXPORT QObject *esir_startTestDriver(QObject *parent)
{
    return new TestDriver(parent);
}
