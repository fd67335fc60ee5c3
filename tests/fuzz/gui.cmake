q47_fuzz_target(keymap_fuzz q47core)
