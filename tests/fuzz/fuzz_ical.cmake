set(FUZZ_LIBS tesma_transfer)
