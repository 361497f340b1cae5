# The request routine and the middleware endpoints.
target_sources(esir_core PRIVATE
    utils/http_utils.h utils/http_utils.cpp
    utils/pos_mw_utils.h utils/pos_mw_utils.cpp
    utils/pos_mw_device.cpp
    utils/pos_mw_invoices.cpp
    utils/pos_mw_positions.cpp
    utils/pos_mw_financial.cpp
)

# Cash summary, sent e-mails, selection options.
target_sources(esir_core PRIVATE
    models/internal/summary_status.h models/internal/summary_status.cpp
    models/internal/email_log_entry.h models/internal/email_log_entry.cpp
    models/internal/select_item.h models/internal/select_item.cpp
)
