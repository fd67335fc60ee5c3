# The physics thread, and bodies made and dropped by other threads while it steps.
q47_label_cases(thread test_physics
                "^PhysicsEngineTest\\.PhysicsThread" "^PhysicsEngineTest\\.ThreadedScripts"
                "^PhysicsEngineTest\\.Listeners")
# Runs that start and stop the physics thread while a script thread makes and
# destroys the world.
q47_label_tests(thread q47host "^physics/worker_under_threads$")
