# Cashiers and rights, the application state, the WebSocket link.
esir_add_test(tst_cashier SOURCES core/tst_cashier.cpp)
esir_add_test(tst_e_invoice SOURCES core/tst_e_invoice.cpp)
esir_add_test(tst_data_service SOURCES core/tst_data_service.cpp)
esir_add_test(tst_promotion_utils SOURCES core/tst_promotion_utils.cpp)
esir_add_test(tst_ws_utils SOURCES core/tst_ws_utils.cpp TIMEOUT 60)
