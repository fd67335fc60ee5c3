# Timer threads, script threads and named locks, and a script's waits that
# let go of its state's lock (and of the other states its thread is in),
# run under ThreadSanitizer.
q47_label_cases(thread test_host
                "^WaitableTimer\\." "^TimerThread\\." "^ThreadManagerTest\\." "^NamedLock\\."
                "^CriticalSection\\.ScopedRelease" "^CriticalSection\\.ScopedLockBehindWaiters" "^AfterEngineLocks\\."
                "^StateLocks\\." "^ScriptManagerTest\\.CallsFromOutsideTheState" "^WorkerFallback\\.")
q47_label_tests(thread q47host
                "^host/app_threads$" "^host/app_thread_files$" "^host/app_thread_pipes$" "^host/app_locks$" "^host/threads_from_top_level$" "^host/top_level_lets_threads_in$"
                "^host/shutdown_threads$"
                "^host/events_from_thread$" "^host/queue_from_thread$" "^host/queue_while_busy$"
                "^host/guide_running$" "^host/guide_time$" "^host/guide_states_threads$")
# The lock order checked on every lock taken, input delivered after the
# device's run while the physics thread steps, and the device destroyed from
# a script thread while frames run.
q47_label_cases(thread test_host "^LockOrderTest\\.")
# Singletons made on two threads at once.
q47_label_cases(thread test_host "^SingletonThreads\\.")
q47_label_tests(thread q47host "^graphics/xvfb_input_adds_units$" "^gui/destroy_in_handlers$")
# Threads started by the main state's listener while the host ends.
q47_label_tests(thread q47host "^host/shutdown_listener_threads$")
# A main-state coroutine waiting in a publication while other threads'
# listeners try to resume it.
q47_label_tests(thread q47host "^host/events_coroutine_poked$")
# A thread's state that the main state and script threads publish into in
# tight loops while the thread lets it go and takes it back.
q47_label_tests(thread q47host "^host/events_into_busy_thread_state$")
# A script thread's listeners changing the main state's data while its own
# script changes the same data between library calls.
q47_label_tests(thread q47host "^host/guide_sharing$")
# Script threads that run out of memory, the ones the host builds while none
# is left, and engines that script threads make first meanwhile; the
# sanitizers' trees have no such test.
if(NOT Q47_SANITIZE AND NOT Q47_TSAN)
  q47_label_tests(thread q47host "^host/out_of_memory$" "^host/out_of_memory_first_making$"
                "^host/threads_in_address_limit$")
endif()
