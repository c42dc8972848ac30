set(FUZZ_LIBS tesma_help_core)
