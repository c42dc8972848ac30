set(FUZZ_LIBS tesma_setup_core)
