set(BENCH_LIBS_keys tesma_main Qt6::Test)
