q47_fuzz_target(keymap_fuzz q47core)
q47_fuzz_target(guifile_fuzz q47core)
