target_sources(esir_core PRIVATE
)
