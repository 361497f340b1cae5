/*
 * Searches the two alert lists of a message for one code and stops at the first match, testing the
 * shape at each level before going deeper.
 */
#include "core/rules/date_time_alert.h"

namespace date_time_alert {

namespace {

bool lists(const Json &entries, std::string_view code)
{
    if (!entries.is_array())
        return false;
    for (const Json &entry : entries) {
        // Entries that are not text are skipped, so one odd entry does not hide a match after it.
        // The comparison is exact, including case.
        if (entry.is_string() && entry.get_ref<const std::string &>() == code)
            return true;
    }
    return false;
}

} // namespace

bool isActive(const Json &alertsMessage)
{
    if (!alertsMessage.is_object())
        return false;
    const auto data = alertsMessage.find("data");
    if (data == alertsMessage.end() || !data->is_object())
        return false;
    constexpr std::string_view kCode = "DateTimeIncorrect";
    for (const char *list : {"criticals", "warnings"}) {
        const auto entries = data->find(list);
        if (entries != data->end() && lists(*entries, kCode))
            return true;
    }
    return false;
}

} // namespace date_time_alert
