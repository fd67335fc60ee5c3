# The lock order checked on every lock taken, input delivered after the
# device's run while the physics thread steps, and the device destroyed from
# a script thread while frames run.
targets+=(test_host)
pattern+='|LockOrderTest|xvfb_input_adds_units|destroy_in_handlers'
