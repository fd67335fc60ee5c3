# The single-entity file readers of every kind.
q47_fuzz_target(entity_fuzz q47core)
