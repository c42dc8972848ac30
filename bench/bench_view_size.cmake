set(BENCH_LIBS_view_size tesma_main Qt6::Test)
