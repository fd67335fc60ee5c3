# The reader of scenario data files.
q47_fuzz_target(scenario_fuzz q47program)
