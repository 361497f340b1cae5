# The request routine and the middleware endpoints.
esir_add_test(tst_http_utils SOURCES core/tst_http_utils.cpp TIMEOUT 60)
esir_add_test(tst_summary_records SOURCES core/tst_summary_records.cpp)
esir_add_test(tst_pos_mw_conventions SOURCES core/tst_pos_mw_conventions.cpp core/pos_mw_test_support.h)
esir_add_test(tst_pos_mw_device SOURCES core/tst_pos_mw_device.cpp core/pos_mw_test_support.h)
esir_add_test(tst_pos_mw_invoices SOURCES core/tst_pos_mw_invoices.cpp core/pos_mw_test_support.h)
esir_add_test(tst_pos_mw_operations SOURCES core/tst_pos_mw_operations.cpp core/pos_mw_test_support.h)
