esir_add_test(tst_session SOURCES ui/tst_session.cpp LIBS esir_app TIMEOUT 120)
# Pictures of the session screens (not a test): session_gallery <folder>
add_executable(session_gallery ui/session_gallery.cpp)
esir_target_defaults(session_gallery)
target_link_libraries(session_gallery PRIVATE esir_app esir_assets mw_standin_lib Qt6::Test)
esir_add_test(tst_info_screen SOURCES ui/tst_info_screen.cpp LIBS esir_app TIMEOUT 120)
