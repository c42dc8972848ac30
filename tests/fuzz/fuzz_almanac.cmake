set(FUZZ_LIBS tesma_calendars_core)
