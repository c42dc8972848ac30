set(FUZZ_LIBS tesma_backup_core)
