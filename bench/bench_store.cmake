set(BENCH_LIBS_store tesma_store)
