# The scenario read by script threads while another thread loads it, and
# entities moved by physics steps on one thread while another reads them, or
# made, turned or dropped on one thread while frames start on another; a
# frame waiting for the world lock while a step waits behind it; a world
# loaded while another thread steps.
q47_label_cases(thread test_world
                "^ScenarioTest\\.ScenarioThreads"
                "^EntityEnginesTest\\.ThreadedSteps" "^EntityEnginesTest\\.AFrameWaitingForTheWorld"
                "^EntityEnginesTest\\.StepsGoOn" "^EntityEnginesTest\\.FramesFollow"
                "^EntityEnginesTest\\.RunEventsReachOnlyEntitiesMadeWhole"
                "^EntityEnginesTest\\.RunEventsRefreshTheFacing" "^EntityEnginesTest\\.RunEventsReachNoEntityBeingDestroyed"
                "^WorldManagerEnginesTest\\.NoStepComesBetweenALoadsBodiesAndItsJoints")
# A route search on one thread and a thread waiting for the world lock.
q47_label_cases(thread test_world "^WaypointSearchThreadTest\\.")
# Saves on one thread beside loads and frames on another.
q47_label_cases(thread test_world "^SaveBesideLoadTest\\.")
