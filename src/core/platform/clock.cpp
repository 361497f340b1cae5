/*
 * Gives the time from a replaceable function, else from the system clock; today() goes through
 * now(), so one replacement covers both.
 */
#include "core/platform/clock.h"

namespace {
std::function<QDateTime()> &override()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

namespace Clock {

QDateTime now()
{
    return override() ? override()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setNowForTests(std::function<QDateTime()> fn)
{
    override() = std::move(fn);
}

} // namespace Clock
