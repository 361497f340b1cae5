# Preferences store, fiscal-processor records, validators, validation of the bill.
esir_add_test(tst_file_preferences SOURCES core/tst_file_preferences.cpp)
esir_add_test(tst_lpfr_records SOURCES core/tst_lpfr_records.cpp)
esir_add_test(tst_validators SOURCES core/tst_validators.cpp)
esir_add_test(tst_retry_share SOURCES core/tst_retry_share.cpp)
esir_add_test(tst_invoice_validation SOURCES core/tst_invoice_validation.cpp)
esir_add_test(tst_data_service_bill SOURCES core/tst_data_service_bill.cpp TIMEOUT 30)
esir_add_test(tst_lifecycle_standin SOURCES core/tst_lifecycle_standin.cpp core/pos_mw_test_support.h TIMEOUT 60)
esir_add_test(tst_data_service_device SOURCES core/tst_data_service_device.cpp TIMEOUT 30)
