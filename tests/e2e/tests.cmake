# The program itself, started as a process against an in-process stand-in.
esir_add_test(tst_startup_e2e SOURCES e2e/tst_startup_e2e.cpp TIMEOUT 120)
target_compile_definitions(tst_startup_e2e PRIVATE ESIR_BINARY="$<TARGET_FILE:esir>")
add_dependencies(tst_startup_e2e esir)
