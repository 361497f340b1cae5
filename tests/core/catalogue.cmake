# Catalogue records, endpoints and look-ups.
esir_add_test(tst_catalogue_records SOURCES core/tst_catalogue_records.cpp)
esir_add_test(tst_categories SOURCES core/tst_categories.cpp)
esir_add_test(tst_standin_catalogue SOURCES core/tst_standin_catalogue.cpp)
esir_add_test(tst_pos_mw_catalogue SOURCES core/tst_pos_mw_catalogue.cpp TIMEOUT 90)
esir_add_test(tst_catalogue_lookups SOURCES core/tst_catalogue_lookups.cpp TIMEOUT 90)
# Bill editing in the application state.
esir_add_test(tst_bill_lines SOURCES core/tst_bill_lines.cpp TIMEOUT 120)
esir_add_test(tst_toasts SOURCES ui/tst_toasts.cpp TIMEOUT 60)
