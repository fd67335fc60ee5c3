# Streams refill on their own timer threads while the owner plays, pauses,
# stops, rewinds and unloads them.
targets+=(test_sound test_sound_capture)
pattern+='|SoundEngineTest|PlaybackCaptureTest'
