target_sources(esir_ui PRIVATE
    screens/session/pin_dots.h screens/session/pin_dots.cpp
    screens/session/intro_page.h screens/session/intro_page.cpp
    screens/session/login.h screens/session/login.cpp
    screens/session/loader.h screens/session/loader.cpp
    screens/session/card_pin.h screens/session/card_pin.cpp
    screens/session/device_refresh.h screens/session/device_refresh.cpp
    screens/session/release_notes.h screens/session/release_notes.cpp
    screens/session/general_information_panel.h screens/session/general_information_panel.cpp
    screens/session/support_report_dialog.h screens/session/support_report_dialog.cpp
    screens/session/info_screen.h screens/session/info_screen.cpp
    screens/session/session_screens.h screens/session/session_screens.cpp
)
