# The physics thread, and bodies made and dropped by other threads while it steps.
q47_label_cases(thread test_physics
                "^PhysicsEngineTest\\.PhysicsThread" "^PhysicsEngineTest\\.ThreadedScripts"
                "^PhysicsEngineTest\\.Listeners")
