// The one source of "now", so tests can fix the time.
#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

namespace Clock {

QDateTime now();
QDate today();
// Tests only: a replacement for now(); an empty function restores the system clock.
void setNowForTests(std::function<QDateTime()> now);

} // namespace Clock
