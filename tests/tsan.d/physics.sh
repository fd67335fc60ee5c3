# The physics thread, and bodies made and dropped by other threads while it steps.
targets+=(test_physics)
pattern+='|PhysicsEngineTest.PhysicsThread|PhysicsEngineTest.ThreadedScripts|PhysicsEngineTest.Listeners'
