set(FUZZ_LIBS tesma_store tesma_common)
