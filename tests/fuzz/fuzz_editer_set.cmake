set(FUZZ_LIBS tesma_entry tesma_common)
