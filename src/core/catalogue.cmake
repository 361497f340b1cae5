# Catalogue records: tiles, search requests, categories, clients, payment-type icons.
target_sources(esir_core PRIVATE
    models/shortcut.h models/shortcut.cpp
    models/api_request/search_request.h models/api_request/search_request.cpp
    models/category.h models/category.cpp
    models/client.h models/client.cpp
    models/company_search.h models/company_search.cpp
    models/invoice/payment_type_icons.h models/invoice/payment_type_icons.cpp
)

# Catalogue endpoints and the look-ups that go through the catalogue search.
target_sources(esir_core PRIVATE
    utils/pos_mw_catalogue.h utils/pos_mw_catalogue.cpp
    models/catalogue_lookups.h models/catalogue_lookups.cpp
)

# Bill editing: lines, refund/copy/duplicate, whole-bill discount, table positions.
target_sources(esir_core PRIVATE
    services/data_service_lines.cpp
    services/data_service_positions.cpp
)
