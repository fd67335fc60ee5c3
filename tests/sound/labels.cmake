# Streams refill on the sound engine's one refill thread while the owner
# plays, pauses, stops, rewinds and unloads them.
q47_label_cases(thread test_sound "^SoundEngineTest\\.")
q47_label_cases(thread test_sound_capture "^PlaybackCaptureTest\\.")
