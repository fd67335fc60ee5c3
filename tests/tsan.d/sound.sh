# Streams refill on the sound engine's one refill thread while the owner
# plays, pauses, stops, rewinds and unloads them.
targets+=(test_sound test_sound_capture)
pattern+='|SoundEngineTest|PlaybackCaptureTest'
