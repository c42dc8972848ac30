set(BENCH_LIBS_selection tesma_main Qt6::Test)
