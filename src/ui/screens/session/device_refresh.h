// The device refresh: after the cashier confirms, the middleware fetches the device data,
// categories, articles and clients from its server again, the device settings are reloaded
// and the caller reloads its own data; the outcome is reported either way.
#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace device_refresh {

using Reload = std::function<QCoro::Task<>()>;

QCoro::Task<> refreshDeviceConfiguration(QPointer<QWidget> context, Reload onDone);

} // namespace device_refresh
