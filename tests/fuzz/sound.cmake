# The sound engine's file readers: the WAVE reader, and the Ogg Vorbis path
# through the real library (loaded at run time, as the engine does).
q47_fuzz_target(wave_fuzz q47program)
q47_fuzz_target(ogg_fuzz q47program)
