# Toasts and alert dialogs.
target_sources(esir_ui PRIVATE
    utils/toasts.h utils/toasts.cpp
    utils/alert_dialog.h utils/alert_dialog.cpp
)
