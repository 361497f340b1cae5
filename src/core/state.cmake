# Cashiers and rights, the application state, the WebSocket link.
target_sources(esir_core PRIVATE
    utils/default_access_rights.h utils/default_access_rights.cpp
    models/auth/cashier.h models/auth/cashier.cpp
)

# E-invoice records.
target_sources(esir_core PRIVATE
    models/e_invoice/stakeholder.h models/e_invoice/stakeholder.cpp
    models/e_invoice/e_invoice.h models/e_invoice/e_invoice.cpp
)

# What core may ask of the user, the application state, promotions of new lines.
target_sources(esir_core PRIVATE
    models/internal/legacy_input_data.h
    services/data_service.h services/data_service.cpp
    utils/promotion_utils.h utils/promotion_utils.cpp
)

# The WebSocket link and the state it pushes.
target_sources(esir_core PRIVATE
    utils/ws_utils.h utils/ws_utils.cpp
)
