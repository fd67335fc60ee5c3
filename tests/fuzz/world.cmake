# The reader of world files, through the auto-detecting archive.
q47_fuzz_target(world_fuzz q47core)
