set(FUZZ_LIBS tesma_alarms_core)
