set(BENCH_LIBS_main tesma_main Qt6::Test)
