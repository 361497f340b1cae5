// The device data record and the list of cloud files.
#include "fuzz_support.h"

#include "core/models/internal/device_data.h"

ESIR_FUZZ_READER({
    try {
        (void)rec::dump(DeviceData::fromJson(rec::parseObject(text)).toJson());
    } catch (const std::exception &) {
    }
    (void)cloudFilesInfoListFromJson(text);
})
