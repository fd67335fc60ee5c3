# Streams refill on the sound engine's one refill thread while the owner
# plays, pauses, stops, rewinds and unloads them.
q47_label_cases(thread test_sound "^SoundEngineTest\\.")
q47_label_cases(thread test_sound_capture "^PlaybackCaptureTest\\.")
# A script thread joins the device the main script state opened and lets go
# of it again while the main state's sound plays.
q47_label_tests(thread q47host "^sound/sound_process_wide$")
# Streams played to their end: play asks the stream's refill, which the
# refill thread ran, whether its file has ended.
q47_label_tests(thread q47host "^sound/played_to_end$")
