# The physics thread, and bodies made and dropped by other threads while it steps.
q47_label_cases(thread test_physics
                "^PhysicsEngineTest\\.PhysicsThread" "^PhysicsEngineTest\\.ThreadedScripts"
                "^PhysicsEngineTest\\.Listeners")
# Fast bodies swept by the physics thread while a script thread changes
# them and a listener deletes them.
q47_label_tests(thread q47host "^physics/fast_bodies_threads$")
