# Threads of the platform layer, run under ThreadSanitizer.
q47_label_cases(thread test_platform "^PlatformThread\\.")
