set(BENCH_LIBS_painted tesma_main Qt6::Test)
