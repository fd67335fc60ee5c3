# Streams refill on the sound engine's one refill thread while the owner
# plays, pauses, stops, rewinds and unloads them.
targets+=(test_sound test_sound_capture)
pattern+='|SoundEngineTest|PlaybackCaptureTest'
# A script thread joins the device the main script state opened and lets go
# of it again while the main state's sound plays.
pattern+='|sound/sound_process_wide'
