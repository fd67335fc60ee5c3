# The scenario read by script threads while another thread loads it.
targets+=(test_world)
pattern+='|ScenarioThreads'
