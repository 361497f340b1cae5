# esir_add_test(<name> SOURCES <dir>/<file>.cpp)
