# The physics thread, and bodies made and dropped by other threads while it steps.
q47_label_cases(thread test_physics
                "^PhysicsEngineTest\\.PhysicsThread" "^PhysicsEngineTest\\.ThreadedScripts"
                "^PhysicsEngineTest\\.Listeners")
# Runs that start and stop the physics thread while a script thread makes and
# destroys the world.
q47_label_tests(thread q47host "^physics/worker_under_threads$")
# A world made again inside a frame loop, by a script thread and by the
# physics thread's own listener, steps on the physics thread.
q47_label_tests(thread q47host "^physics/world_made_in_run$")
# A world first made inside a frame loop, by a Tick listener or a script
# thread, steps on the physics thread.
q47_label_tests(thread q47host "^physics/world_first_made_by_tick$" "^physics/world_first_made_by_thread$")
# Frames beside a script thread that changes the physics world in every way,
# and step listeners that run frames and make the world again.
q47_label_tests(thread q47host "^physics/world_under_threads$")
# A script thread whose physics world finds no memory, and frames that step
# the world while memory is too full for the physics thread; the sanitizers'
# trees have no such test.
if(NOT Q47_SANITIZE AND NOT Q47_TSAN)
  q47_label_tests(thread q47host "^physics/out_of_memory$" "^physics/changes_out_of_memory$"
                  "^physics/thread_refused$")
endif()
# Fast bodies swept by the physics thread while a script thread changes
# them and a listener deletes them.
q47_label_tests(thread q47host "^physics/fast_bodies_threads$")
# A script thread saves the world while the physics thread steps a limited
# flipper that frames drive and rescale.
q47_label_tests(thread q47host "^physics/joint_limits_saved_by_thread$")
# A script thread and a frame listener save the world while the physics
# thread steps joints of every kind that frames drive, move and turn.
q47_label_tests(thread q47host "^physics/joint_saves_under_threads$")
