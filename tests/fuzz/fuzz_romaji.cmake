set(FUZZ_LIBS tesma_extraction)
