set(BENCH_LIBS_calendar_window tesma_calendars Qt6::Test)
