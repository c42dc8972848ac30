set(FUZZ_LIBS tesma_store)
