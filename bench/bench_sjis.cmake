set(BENCH_LIBS_sjis tesma_common)
