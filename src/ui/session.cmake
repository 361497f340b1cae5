target_sources(esir_ui PRIVATE
)
