# The single-entity file readers of every kind, and the reader of world files,
# both through the auto-detecting archive.
q47_fuzz_target(entity_fuzz q47program)
q47_fuzz_target(world_fuzz q47program)
