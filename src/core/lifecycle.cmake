# Preferences store, fiscal-processor records, validators, validation of the bill.
target_sources(esir_core PRIVATE
    services/file_preferences.h services/file_preferences.cpp
    models/lpfr/status.h models/lpfr/status.cpp
    models/lpfr/internal_status.h models/lpfr/internal_status.cpp
    utils/lpfr_utils.h utils/lpfr_utils.cpp
    utils/retry.h
    utils/share_utils.h utils/share_utils.cpp
    utils/invoice_validation.h utils/invoice_validation.cpp
    services/data_service_bill.cpp
    services/data_service_device.cpp
)
