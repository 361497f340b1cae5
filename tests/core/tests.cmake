# Included from tests/CMakeLists.txt so every test shares one build folder (and one
# precompiled header).
esir_add_test(tst_json_rules SOURCES core/tst_json_rules.cpp)
esir_add_test(tst_number_texts SOURCES core/tst_number_texts.cpp)
esir_add_test(tst_env_config SOURCES core/tst_env_config.cpp)

# Invoice request, lines, promotions, articles.

# Fiscal result, journal entry, errors, work orders, positions, device identity.

# Against the stand-in middleware.
