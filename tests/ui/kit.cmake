# esir_add_test(<name> SOURCES <dir>/<file>.cpp)
esir_add_test(tst_kit_input SOURCES ui/tst_kit_input.cpp TIMEOUT 60)
esir_add_test(tst_kit_dialogs SOURCES ui/tst_kit_dialogs.cpp TIMEOUT 60)
esir_add_test(tst_kit_dates SOURCES ui/tst_kit_dates.cpp TIMEOUT 60)
esir_add_test(tst_kit_rows SOURCES ui/tst_kit_rows.cpp TIMEOUT 60)
esir_add_test(tst_kit_standin SOURCES ui/tst_kit_standin.cpp TIMEOUT 60)

# A window of the shared controls to look at (not run by CTest).
add_executable(kit_gallery ui/kit_gallery.cpp)
esir_target_defaults(kit_gallery)
target_link_libraries(kit_gallery PRIVATE esir_ui esir_assets)
