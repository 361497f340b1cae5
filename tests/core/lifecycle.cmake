# Preferences store, fiscal-processor records, validators, validation of the bill.
esir_add_test(tst_file_preferences SOURCES core/tst_file_preferences.cpp)
esir_add_test(tst_lpfr_records SOURCES core/tst_lpfr_records.cpp)
esir_add_test(tst_validators SOURCES core/tst_validators.cpp)
esir_add_test(tst_retry_share SOURCES core/tst_retry_share.cpp)
esir_add_test(tst_invoice_validation SOURCES core/tst_invoice_validation.cpp)
