# Threads taking turns in one script universe, and racing for its coroutines,
# run under ThreadSanitizer.
q47_label_cases(thread test_script "^ScriptLock\\.ThreadsOfOneUniverseTakeTurns$" "^CoroutineThreads\\.")
