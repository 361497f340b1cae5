# Included from tests/CMakeLists.txt so every test shares one build folder (and one
# precompiled header).
esir_add_test(tst_json_rules SOURCES core/tst_json_rules.cpp)
esir_add_test(tst_number_texts SOURCES core/tst_number_texts.cpp)
esir_add_test(tst_env_config SOURCES core/tst_env_config.cpp)
esir_add_test(tst_localization SOURCES core/tst_localization.cpp)
esir_add_test(tst_async_utils SOURCES core/tst_async_utils.cpp)

# Invoice request, lines, promotions, articles.
esir_add_test(tst_invoice_records SOURCES core/tst_invoice_records.cpp)
esir_add_test(tst_article SOURCES core/tst_article.cpp)

# Fiscal result, journal entry, errors, work orders, positions, device identity.
esir_add_test(tst_result_records SOURCES core/tst_result_records.cpp)
esir_add_test(tst_error_records SOURCES core/tst_error_records.cpp)
esir_add_test(tst_device_records SOURCES core/tst_device_records.cpp)

# Against the stand-in middleware.
esir_add_test(tst_standin SOURCES core/tst_standin.cpp LIBS mw_standin_lib)
esir_add_test(tst_invoice_over_http SOURCES core/tst_invoice_over_http.cpp)
