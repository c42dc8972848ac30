set(BENCH_LIBS_scale tesma_store)
