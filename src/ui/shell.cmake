target_sources(esir_ui PRIVATE
    # The locale table lives with the lookup in core; it is compiled here because only the
    # screens use it.
    utils/theme.h utils/theme.cpp
    utils/app_version_gate.h utils/app_version_gate.cpp
    layouts/navigator.h layouts/navigator.cpp
    layouts/shell_state.h layouts/shell_state.cpp
    layouts/secondary_pane.h layouts/secondary_pane.cpp
    layouts/flexible_layout.h layouts/flexible_layout.cpp
    layouts/home_layout.h layouts/home_layout.cpp
    layouts/app_ui_bridge.h layouts/app_ui_bridge.cpp
    widgets/shell/navigation_items.h widgets/shell/navigation_items.cpp
    widgets/shell/nav_item_button.h widgets/shell/nav_item_button.cpp
    widgets/shell/navigation_rail.h widgets/shell/navigation_rail.cpp
    widgets/shell/my_navigation.h widgets/shell/my_navigation.cpp
    widgets/shell/app_bar.h widgets/shell/app_bar.cpp
    screens/screen_factories.h screens/screen_factories.cpp
    screens/placeholder_page.h screens/placeholder_page.cpp
    screens/document_view_options.h
    screens/document_view_page.h screens/document_view_page.cpp
    screens/pdf_view_page.h screens/pdf_view_page.cpp
    screens/html_view_page.h screens/html_view_page.cpp
    screens/help_page.h screens/help_page.cpp
)
