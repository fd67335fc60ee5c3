# Threads taking turns in one script universe, run under ThreadSanitizer.
q47_label_cases(thread test_script "^ScriptLock\\.ThreadsOfOneUniverseTakeTurns$")
